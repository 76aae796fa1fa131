/* Next hops: shortest paths in links, ties to the lower node number. */
#include <gtest/gtest.h>

#include "generator/Routing.h"

#include "generator/tests/CaseName.h"

namespace fennic::gen {
namespace {


using Graph = std::vector<std::vector<int>>;

struct Route {
  int from, to, hop;
};

struct RoutingCase {
  const char *what;
  Graph neighbours;
  std::vector<Route> routes;
};

/* Undirected graph of `count` nodes from its edges. */
Graph graph(int count, const std::vector<std::pair<int, int>> &edges) {
  Graph neighbours(static_cast<std::size_t>(count));
  for (const auto &[a, b] : edges) {
    neighbours[static_cast<std::size_t>(a)].push_back(b);
    neighbours[static_cast<std::size_t>(b)].push_back(a);
  }
  return neighbours;
}

const RoutingCase ROUTING_CASES[] = {
    {"line: every packet moves one node along",
     graph(5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}),
     {{0, 4, 1}, {4, 0, 3}, {2, 0, 1}, {2, 4, 3}, {1, 0, 0}, {3, 3, NO_ROUTE}}},
    {"ring of four: opposite nodes tie, the lower neighbour wins",
     /* Edges listed so that the higher neighbour comes first in each list. */
     graph(4, {{0, 3}, {2, 3}, {0, 1}, {1, 2}}),
     {{0, 2, 1}, {2, 0, 1}, {1, 3, 0}, {3, 1, 0}, {0, 1, 1}, {0, 3, 3}}},
    {"shortcut beats the lower-numbered long way",
     graph(5, {{0, 1}, {1, 2}, {2, 3}, {0, 4}, {4, 3}}),
     {{0, 3, 4}, {3, 0, 4}, {1, 3, 2}}},
    {"two islands and a number without a node",
     graph(5, {{0, 1}, {3, 4}}),
     {{0, 1, 1}, {0, 3, NO_ROUTE}, {4, 1, NO_ROUTE}, {0, 2, NO_ROUTE}, {2, 0, NO_ROUTE}}},
};

class NextHops : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(NextHops, FollowShortestPathsWithTiesToTheLowerNode) {
  const RoutingCase &routing = GetParam();
  const auto hops = nextHops(routing.neighbours);
  for (const Route &route : routing.routes) {
    EXPECT_EQ(hops[static_cast<std::size_t>(route.from)][static_cast<std::size_t>(route.to)], route.hop)
        << routing.what << ": from " << route.from << " to " << route.to;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NextHops, ::testing::ValuesIn(ROUTING_CASES), caseName<RoutingCase>);

/* Every route, followed hop by hop, arrives in as many hops as the
 * shortest path has links: on an 8 x 8 grid, corner to corner is 14. */
TEST(NextHops, FollowedHopByHopReachTheDestinationOnAShortestPath) {
  const int side = 8;
  std::vector<std::pair<int, int>> edges;
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      const int node = row * side + column;
      if (column + 1 < side) edges.push_back({node, node + 1});
      if (row + 1 < side) edges.push_back({node, node + side});
    }
  }
  const auto hops = nextHops(graph(side * side, edges));
  for (int from = 0; from < side * side; ++from) {
    for (int to = 0; to < side * side; ++to) {
      int at = from;
      int steps = 0;
      while (at != to && steps <= side * side) {
        at = hops[static_cast<std::size_t>(at)][static_cast<std::size_t>(to)];
        ASSERT_NE(at, NO_ROUTE);
        ++steps;
      }
      const int manhattan = std::abs(from / side - to / side) + std::abs(from % side - to % side);
      EXPECT_EQ(steps, manhattan) << from << " to " << to;
    }
  }
}

}  // namespace
}  // namespace fennic::gen

/*
 * Builds the next-hop table for every pair of nodes from their neighbour lists. For each
 * destination, a breadth-first search records how many links each node lies from it. Each node
 * then picks, among its neighbours that are one link closer, the one with the lowest number.
 */
#include "generator/Routing.h"

#include <cstddef>
#include <deque>

namespace fennic::gen {

static const int UNREACHED = -1;

/* Links to cross from every node to `destination`, or UNREACHED. */
static std::vector<int> distancesTo(int destination, const std::vector<std::vector<int>> &neighbours) {
  std::vector<int> distance(neighbours.size(), UNREACHED);
  distance[static_cast<std::size_t>(destination)] = 0;
  // Breadth-first order sets each node's distance when it is first reached, and that first
  // distance is the fewest links.
  std::deque<int> frontier{destination};
  while (!frontier.empty()) {
    const int node = frontier.front();
    frontier.pop_front();
    for (const int neighbour : neighbours[static_cast<std::size_t>(node)]) {
      int &reached = distance[static_cast<std::size_t>(neighbour)];
      if (reached == UNREACHED) {
        reached = distance[static_cast<std::size_t>(node)] + 1;
        frontier.push_back(neighbour);
      }
    }
  }
  return distance;
}

std::vector<std::vector<int>> nextHops(const std::vector<std::vector<int>> &neighbours) {
  const std::size_t count = neighbours.size();
  std::vector<std::vector<int>> hops(count, std::vector<int>(count, NO_ROUTE));
  for (std::size_t to = 0; to < count; ++to) {
    const std::vector<int> distance = distancesTo(static_cast<int>(to), neighbours);
    for (std::size_t from = 0; from < count; ++from) {
      // A node paired with itself, or one the search never reached, keeps NO_ROUTE.
      if (from == to || distance[from] == UNREACHED) {
        continue;
      }
      int &hop = hops[from][to];
      for (const int neighbour : neighbours[from]) {
        // A neighbour one link closer lies on a shortest path. If `from` is 3 links away and its
        // neighbours 5 and 2 are both 2 away, hop becomes 5 first and then 2.
        const bool closer = distance[static_cast<std::size_t>(neighbour)] == distance[from] - 1;
        if (closer && (hop == NO_ROUTE || neighbour < hop)) {
          hop = neighbour;
        }
      }
    }
  }
  return hops;
}

}  // namespace fennic::gen

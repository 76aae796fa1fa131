/*
 * Routes between the nodes of a system: a packet for another node goes to
 * the neighbour on a shortest path of links towards it; among equally short
 * paths the one through the neighbour with the lower node number.
 */
#ifndef FENNIC_GEN_ROUTING_H
#define FENNIC_GEN_ROUTING_H

#include <vector>

namespace fennic::gen {

/* No next hop: the destination is the node itself, or no links lead to it. */
inline constexpr int NO_ROUTE = -1;

/* `neighbours[n]` lists the nodes linked to node n (node numbers index the
 * outer vector; a number without a node has no neighbours). Result
 * `[from][to]`: the neighbour of `from` that a packet for `to` goes to, or
 * NO_ROUTE. Breadth-first from every destination: O(nodes * (nodes + links)). */
std::vector<std::vector<int>> nextHops(const std::vector<std::vector<int>> &neighbours);

}  // namespace fennic::gen

#endif

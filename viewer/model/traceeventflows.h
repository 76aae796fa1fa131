#pragma once

#include "nodeevent.h"

#include <QtGlobal>

#include <vector>

// Packets between the nodes of one project as flows of a Trace Event file:
// each packet event is an endpoint, a departure or an arrival, and a
// departure and an arrival on two nodes that belong together are paired
// under one flow id.
namespace TraceEvent {

// Times are kept in tenths of a µs, the step of the nodes' clocks, and
// written as decimal µs from these integers, so no binary fraction shows.
using Tenths = qint64;
constexpr Tenths TenthsPerMicrosecond = NodeEvent::TenthsPerMicrosecond;

// Packets become flows between the first this many nodes of a group: the
// node's index has 14 bits in an Endpoint.
constexpr qint32 MaxFlowNodes = 1 << 14;

// One packet as it leaves or reaches a node: a flow begins at the one and
// ends at the other. A routing node's event is both. The vector of them is
// the export's largest allocation, so an endpoint is kept to 24 bytes.
struct Endpoint
{
    Tenths time = 0;      // offset applied
    quint32 key = 0;      // (source node << 16) | sequence number, as the packet index keys it
    qint32 event = 0;
    qint32 flow = 0;      // 0: no partner found
    quint16 hop = 0;      // the hop count of the packet on the link between the two ends
    quint16 node : 14;    // index of the node in its group
    quint16 answer : 1;   // 0: the request on its way; 1: the answer on its way back
    quint16 sends : 1;    // 1: the packet leaves here; 0: it arrives
};
static_assert(sizeof(Endpoint) == 24, "an endpoint per packet event: keep it small");

// The endpoints of the packet event at index of the node (its index in the
// group, below MaxFlowNodes), recorded at time (offset applied).
void addEndpoints(std::vector<Endpoint> &endpoints, qint32 node, qint32 index, const NodeEvent &event, Tenths time);

// How many endpoints addEndpoints makes of an event.
int endpointCount(const NodeEvent &event);

// Pairs each packet's departure with its arrival on another node and gives
// each pair the flow id after lastFlow, which it then advances: ids stay
// unique over every call with the same counter. Sorts the endpoints.
void pairEndpoints(std::vector<Endpoint> &endpoints, qint32 &lastFlow);

}

#include "traceeventflows.h"

#include "catalog.h"

#include <algorithm>
#include <tuple>

namespace TraceEvent {

namespace {

auto linkOf(const Endpoint &e)
{
    return std::make_tuple(e.key, quint16(e.answer), e.hop);
}

// The index in [first, last) (sorted by time) of the endpoint nearest in
// time to t, the earlier of two equally near.
std::size_t nearest(const std::vector<Endpoint> &endpoints, std::size_t first, std::size_t last, Tenths t)
{
    const auto at = std::lower_bound(endpoints.begin() + qsizetype(first), endpoints.begin() + qsizetype(last), t,
                                     [](const Endpoint &e, Tenths time) { return e.time < time; });
    std::size_t index = std::size_t(at - endpoints.begin());
    if (index == last || (index > first && t - endpoints[index - 1].time <= endpoints[index].time - t))
        --index;
    return index;
}

}

// The link a packet event belongs to (see Endpoint): a packet leaves with
// the hop count it records and arrives with the count it had when sent,
// which a routing node has raised by one before recording it.
void addEndpoints(std::vector<Endpoint> &endpoints, qint32 node, qint32 index, const NodeEvent &event, Tenths time)
{
    Endpoint endpoint{};
    endpoint.key = (quint32(event.argument3) << 16) | (quint32(event.argument2) & 0xFFFF);
    endpoint.node = quint16(node);
    endpoint.event = index;
    endpoint.time = time;
    const quint16 hop = quint16(quint32(event.argument2) >> 16);
    endpoint.answer = event.type < 0 ? 1 : 0;
    auto add = [&endpoints, &endpoint](bool sends, quint16 linkHop) {
        endpoint.sends = sends ? 1 : 0;
        endpoint.hop = linkHop;
        endpoints.push_back(endpoint);
    };
    switch (event.type) {
    case EventType::PacketSending:
    case EventType::PacketReceivingNotification:
        add(true, hop);
        break;
    case EventType::PacketReceiving:
    case EventType::PacketSendingNotification:
        add(false, hop);
        break;
    case EventType::PacketRouting:
    case EventType::PacketRoutingNotification:
        add(false, quint16(hop - 1));
        add(true, hop);
        break;
    default:
        break;
    }
}

int endpointCount(const NodeEvent &event)
{
    switch (event.type) {
    case EventType::PacketSending:
    case EventType::PacketReceivingNotification:
    case EventType::PacketReceiving:
    case EventType::PacketSendingNotification:
        return 1;
    case EventType::PacketRouting:
    case EventType::PacketRoutingNotification:
        return 2;
    default:
        return 0;
    }
}

// Pairs each packet's departure with its arrival on another node: among the
// events of one link (same key, direction and hop), a departure and an
// arrival that are each other's nearest in time. A sequence number comes
// round again only after 65,536 further packets of its node, so the same
// packet is always the nearest; an end whose partner lies outside the
// traces stays unpaired. Gives each pair the next flow id.
void pairEndpoints(std::vector<Endpoint> &endpoints, qint32 &lastFlow)
{
    std::sort(endpoints.begin(), endpoints.end(), [](const Endpoint &a, const Endpoint &b) {
        return std::make_tuple(linkOf(a), quint16(a.sends), a.time) < std::make_tuple(linkOf(b), quint16(b.sends), b.time);
    });
    for (std::size_t begin = 0; begin < endpoints.size();) {
        std::size_t end = begin;
        while (end < endpoints.size() && linkOf(endpoints[end]) == linkOf(endpoints[begin]))
            ++end;
        std::size_t senders = begin;
        while (senders < end && !endpoints[senders].sends)
            ++senders;
        if (senders != begin && senders != end) {
            for (std::size_t s = senders; s < end; ++s) {
                const std::size_t r = nearest(endpoints, begin, senders, endpoints[s].time);
                if (nearest(endpoints, senders, end, endpoints[r].time) == s
                    && endpoints[r].node != endpoints[s].node) {
                    endpoints[s].flow = endpoints[r].flow = ++lastFlow;
                }
            }
        }
        begin = end;
    }
}

}

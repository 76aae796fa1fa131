#include "traceeventlayout.h"

#include "node.h"
#include "servicetable.h"
#include "timingstats.h"
#include "traceclock.h"

#include <algorithm>
#include <tuple>

namespace TraceEvent {

namespace {

// Lays the requests, sorted by begin, into the fewest lanes in which none
// overlaps another: each goes to the first lane free at its begin.
qint32 assignLanes(std::vector<HubRequest> &requests)
{
    std::sort(requests.begin(), requests.end(), [](const HubRequest &a, const HubRequest &b) {
        return std::tie(a.begin, a.end) < std::tie(b.begin, b.end);
    });
    std::vector<Tenths> laneEnds;
    for (HubRequest &request : requests) {
        const auto free = std::find_if(laneEnds.begin(), laneEnds.end(),
                                       [&request](Tenths laneEnd) { return laneEnd <= request.begin; });
        request.lane = quint16(free - laneEnds.begin());
        if (free == laneEnds.end())
            laneEnds.push_back(request.end);
        else
            *free = request.end;
    }
    return std::max<qint32>(1, qint32(laneEnds.size()));
}

}

// Each event's time on the node's axis (TraceTime) with its own tenths,
// counted from the first event's: never earlier than the event before, as
// the axis itself never goes back.
std::vector<Tenths> eventTimes(const std::vector<NodeEvent> &events, Tenths offset)
{
    struct Collector
    {
        std::vector<Tenths> &times;
        Tenths offset;
        qint32 firstTenths = 0;

        void onEvent(qint32 index, const NodeEvent &event, TraceTime time)
        {
            if (index == 0)
                firstTenths = event.tenths;
            const Tenths fine = time * TenthsPerMicrosecond + event.tenths - firstTenths + offset;
            times.push_back(times.empty() ? std::max(offset, fine) : std::max(times.back(), fine));
        }
    };
    std::vector<Tenths> times;
    times.reserve(events.size());
    Collector collector{times, offset};
    forEachTimedEvent(events, collector);
    return times;
}

// The endpoints of a group's nodes, counted first: the vector is the
// export's largest allocation, and growing it by doubling would take up to
// three times the room it needs.
std::size_t endpointCount(const std::vector<Process> &processes)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < processes.size() && i < std::size_t(MaxFlowNodes); ++i) {
        for (const NodeEvent &event : processes[i].node->events())
            count += std::size_t(endpointCount(event));
    }
    return count;
}

// Every request for a hub, on the thread of the hub's node when that node
// is in the group, else on a thread of the requesting node's own.
void collectHubRequests(std::vector<Process> &processes)
{
    std::map<qint32, std::size_t> byNodeId;
    for (std::size_t i = 0; i < processes.size(); ++i)
        byNodeId.emplace(processes[i].node->id(), i);

    // visit(hub, owned, requester, request) for every request to a hub.
    const auto forEachHubRequest = [&processes, &byNodeId](const auto &visit) {
        for (std::size_t i = 0; i < processes.size(); ++i) {
            const Node &node = *processes[i].node;
            const ServiceTable services(node.services());
            const std::vector<ServiceRequest> &requests = node.timingStats().requests();
            for (std::size_t r = 0; r < requests.size(); ++r) {
                const RequestKind &kind = requests[r].kind;
                if (!services.targetsHub(kind.service))
                    continue;
                const auto home = byNodeId.find(kind.targetNode);
                Process &owner = processes[home == byNodeId.end() ? i : home->second];
                visit(owner.hubs[{kind.targetNode, kind.target}], home != byNodeId.end(), i, requests[r], r);
            }
        }
    };
    // Counted first, so that each hub's requests take one allocation of
    // their size: together they are one of the export's large allocations.
    forEachHubRequest([](HubThreads &hub, bool, std::size_t, const ServiceRequest &, std::size_t) { ++hub.expected; });
    for (Process &process : processes) {
        for (auto &[key, hub] : process.hubs)
            hub.requests.reserve(hub.expected);
    }
    forEachHubRequest([&processes](HubThreads &hub, bool owned, std::size_t requester, const ServiceRequest &request,
                                   std::size_t index) {
        if (hub.name.isEmpty()) {
            hub.name = owned ? QStringLiteral("[%1] hub").arg(request.kind.target)
                             : QStringLiteral("[%1] hub of node %2").arg(request.kind.target).arg(request.kind.targetNode);
        }
        // A request begun before the trace begins at its first event.
        const std::vector<Tenths> &times = processes[requester].times;
        const Tenths begin = times[std::size_t(std::max(0, request.requestEvent))];
        const Tenths end = request.endEvent >= 0 ? times[std::size_t(request.endEvent)] : begin;
        hub.requests.push_back({begin, std::max(begin, end), qint32(index), quint16(requester), 0});
    });
    for (Process &process : processes) {
        for (auto &[key, hub] : process.hubs)
            hub.lanes = assignLanes(hub.requests);
    }
}

// Tasks keep their id as thread id; hub lanes follow, the node's own hubs
// first (the map's order: its id, then the other nodes'). Only tasks that
// ran and hubs that were asked get threads: a thread without events shows
// as an empty row.
void numberThreads(Process &process)
{
    qint32 next = FirstHubThread;
    const RunTimeline &timeline = process.node->timingStats().timeline();
    for (const auto &[id, name] : process.taskNames) {
        next = std::max(next, id + 1);
        if (!timeline.slicesOf(id).empty())
            process.taskThreads.emplace(id, id);
    }
    const qint32 ownId = process.node->id();
    std::vector<HubThreads *> ordered;
    for (auto &[key, hub] : process.hubs) {
        if (key.first == ownId && !hub.requests.empty())
            ordered.push_back(&hub);
    }
    for (auto &[key, hub] : process.hubs) {
        if (key.first != ownId && !hub.requests.empty())
            ordered.push_back(&hub);
    }
    for (HubThreads *hub : ordered) {
        hub->firstTid = next;
        next += hub->lanes;
    }
}

}

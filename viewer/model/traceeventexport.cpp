#include "traceeventexport.h"

#include "jsonwriter.h"
#include "node.h"
#include "openedtraces.h"
#include "timingstats.h"
#include "traceclock.h"

#include <QIODevice>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace {

// Hub threads are numbered after the tasks', from here or from the task id
// after the highest, whichever is larger: task ids are one byte in events.
constexpr qint32 FirstHubThread = 1000;

// Times are kept in tenths of a µs, the step of the nodes' clocks, and
// written as decimal µs from these integers, so no binary fraction shows.
using Tenths = qint64;
constexpr Tenths TenthsPerMicrosecond = NodeEvent::TenthsPerMicrosecond;

QByteArray microseconds(Tenths time)
{
    QByteArray text = QByteArray::number(time / TenthsPerMicrosecond);
    const Tenths fraction = time % TenthsPerMicrosecond;
    if (fraction != 0)
        text += '.' + QByteArray::number(fraction);
    return text;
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

// The category of each kind of event the export writes.
const QLatin1StringView RunCategory("run");
const QLatin1StringView RequestCategory("request");
const QLatin1StringView MarkerCategory("marker");
const QLatin1StringView MetadataCategory("__metadata");

QString taskLabel(const Task &task)
{
    return (task.id() >= 0 ? QLatin1Char('[') + QString::number(task.id()) + QLatin1String("] ")
                           : QStringLiteral("[?] "))
        + task.name();
}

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

// How many endpoints addEndpoints makes of an event.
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

// A request a hub serves, on the requesting node's clock plus its offset.
// One per request to a hub: 24 bytes. A hub has no more lanes than the
// group has tasks with a request open at one time.
struct HubRequest
{
    Tenths begin = 0;
    Tenths end = 0;
    qint32 request = 0;   // index into that node's TimingStats::requests()
    quint16 node = 0;     // the requesting node, index in its group
    quint16 lane = 0;     // the hub's thread it goes to, 0 the first
};

// The hub a request goes to, by its node's id and its own.
using HubKey = std::pair<qint32, qint32>;

struct HubThreads
{
    QString name;           // the first lane's thread name
    std::vector<HubRequest> requests;
    std::size_t expected = 0;   // the requests counted before they are collected
    qint32 lanes = 1;
    qint32 firstTid = 0;
};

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

// One node as a process of the trace.
struct Process
{
    const Node *node = nullptr;
    std::vector<Tenths> times;              // of each event, offset applied
    qint32 pid = 0;
    std::map<qint32, qint32> taskThreads;   // task id -> tid, for the tasks that ran
    std::map<qint32, QByteArray> taskNames;   // task id -> the quoted task name
    std::map<HubKey, HubThreads> hubs;      // this node's hubs first, by key
};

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

// Whether each slice ends where the next one on its thread begins (see
// TraceEventWriter::writeSlice): fed the slices from the last to the first.
class TouchFinder
{
public:
    bool endsAtNext(qint32 thread, Tenths begin, Tenths end)
    {
        const auto later = m_laterBegin.find(thread);
        const bool touches = later != m_laterBegin.end() && later->second == end;
        m_laterBegin[thread] = begin;
        return touches;
    }

private:
    std::map<qint32, Tenths> m_laterBegin;   // by thread, the begin of the slice after
};

// The run slice in which a node recorded an event: the slices tile the
// events, in order.
const RunSlice &sliceAt(const std::vector<RunSlice> &slices, qint32 event)
{
    const auto after = std::upper_bound(slices.begin(), slices.end(), event,
                                        [](qint32 index, const RunSlice &slice) { return index < slice.firstEvent; });
    return *(after - 1);
}

class TraceEventWriter
{
public:
    explicit TraceEventWriter(StreamWriter &out) : m_json(out)
    {
        m_json.beginObject();
        m_json.key(QLatin1StringView("traceEvents"));
        m_json.beginArray();
    }

    void writeGroup(const TraceEventExport::NodeGroup &group);

    bool finish()
    {
        m_json.endArray();
        m_json.endObject();
        m_json.out().put('\n');
        return m_json.out().flush();
    }

private:
    // Where a flow event goes: the start of the run slice it binds to.
    struct FlowAnchor
    {
        qint32 tid = -1;   // -1: the slice's task has no thread
        Tenths time = 0;
    };

    qint32 allocatePid(qint32 nodeId);
    void collectHubRequests(std::vector<Process> &processes);
    void numberThreads(Process &process);
    void writeMetadata(const Process &process, qint32 sortIndex);
    void writeMetadataEvent(const char *name, qint32 pid, qint32 tid, QLatin1StringView argKey, const QString &text);
    void writeSortIndex(const char *name, qint32 pid, qint32 tid, qint32 index);
    void beginMetadataEvent(const char *name, qint32 pid, qint32 tid);
    void endMetadataEvent();
    void writeSlices(const Process &process);
    void writeEventPass(const Process &process, qint32 nodeIndex, std::vector<Endpoint> &endpoints);
    void writeMarker(const Process &process, qint32 index, const NodeEvent &event, qint32 runningTask);
    void writeHubRequests(const std::vector<Process> &processes, const Process &process);
    void writeFlows(const std::vector<Process> &processes, const std::vector<Endpoint> &endpoints, qint32 firstFlow);
    static FlowAnchor anchorOf(const Process &process, const Endpoint &endpoint);
    void writeFlowEnd(const Process &process, const Endpoint &endpoint, const FlowAnchor &anchor);
    void beginEvent(const char *phase, QLatin1StringView category, QByteArrayView quotedName, qint32 pid, qint32 tid,
                    Tenths ts);
    void writeTime(const char *key, Tenths time);
    // A slice with the args writeArgs() writes inside the open `args`
    // object; endsAtNext: the next slice on its thread begins where it ends.
    template<typename WriteArgs>
    void writeSlice(QLatin1StringView category, QByteArrayView quotedName, qint32 pid, qint32 tid, Tenths begin,
                    Tenths end, bool endsAtNext, const WriteArgs &writeArgs);

    JsonWriter m_json;
    std::set<qint32> m_usedPids;
    qint32 m_processes = 0;
    qint32 m_lastFlow = 0;
};

qint32 TraceEventWriter::allocatePid(qint32 nodeId)
{
    qint32 pid = nodeId;
    if (m_usedPids.count(pid))
        pid = std::max(0, *m_usedPids.rbegin() + 1);
    m_usedPids.insert(pid);
    return pid;
}

void TraceEventWriter::writeTime(const char *key, Tenths time)
{
    m_json.key(QLatin1StringView(key));
    m_json.raw(microseconds(time));
}

void TraceEventWriter::beginEvent(const char *phase, QLatin1StringView category, QByteArrayView quotedName,
                                  qint32 pid, qint32 tid, Tenths ts)
{
    m_json.beginObject();
    m_json.key(QLatin1StringView("ph"));
    m_json.string(QLatin1StringView(phase));
    m_json.key(QLatin1StringView("cat"));
    m_json.string(category);
    m_json.key(QLatin1StringView("name"));
    m_json.raw(quotedName);
    m_json.key(QLatin1StringView("pid"));
    m_json.integer(pid);
    m_json.key(QLatin1StringView("tid"));
    m_json.integer(tid);
    writeTime("ts", ts);
}

// A slice is a complete event ("X"), to which a browser's trace panel
// draws flows. Viewers add its duration to its start in binary floating
// point, though, which can put its end a hair after the start of a next
// slice that begins where it ends (a task switched in again at once) and
// breaks stack-based viewers; such a slice is a begin ("B") and an end
// ("E") event instead, the end's time the same number as the next start.
// Both carry the args: viewers tell slices apart by name and args.
template<typename WriteArgs>
void TraceEventWriter::writeSlice(QLatin1StringView category, QByteArrayView quotedName, qint32 pid, qint32 tid,
                                  Tenths begin, Tenths end, bool endsAtNext, const WriteArgs &writeArgs)
{
    const auto writeEvent = [&](const char *phase, Tenths ts) {
        beginEvent(phase, category, quotedName, pid, tid, ts);
        if (!endsAtNext)
            writeTime("dur", end - begin);
        m_json.key(QLatin1StringView("args"));
        m_json.beginObject();
        writeArgs();
        m_json.endObject();
        m_json.endObject();
    };
    if (!endsAtNext) {
        writeEvent("X", begin);
        return;
    }
    writeEvent("B", begin);
    writeEvent("E", end);
}

void TraceEventWriter::writeGroup(const TraceEventExport::NodeGroup &group)
{
    qint64 smallest = 0;
    for (qsizetype i = 0; i < group.size(); ++i)
        smallest = i == 0 ? group.at(i).offset : std::min(smallest, group.at(i).offset);

    std::vector<Process> processes;
    for (const TraceEventExport::NodeClock &clock : group) {
        Process process;
        process.node = clock.node;
        process.times = eventTimes(clock.node->events(), (clock.offset - smallest) * TenthsPerMicrosecond);
        process.pid = allocatePid(clock.node->id());
        for (const QSharedPointer<Task> &task : clock.node->tasks())
            process.taskNames.emplace(task->id(), JsonWriter::escapedString(task->name()));
        for (const QSharedPointer<Hub> &hub : clock.node->hubs()) {
            process.hubs[{clock.node->id(), hub->id()}].name =
                QLatin1Char('[') + QString::number(hub->id()) + QLatin1String("] ") + hub->name();
        }
        processes.push_back(std::move(process));
    }
    collectHubRequests(processes);

    std::vector<Endpoint> endpoints;
    endpoints.reserve(endpointCount(processes));
    for (std::size_t i = 0; i < processes.size(); ++i) {
        Process &process = processes[i];
        numberThreads(process);
        writeMetadata(process, m_processes++);
        writeSlices(process);
        writeEventPass(process, qint32(i), endpoints);
        writeHubRequests(processes, process);
    }
    const qint32 firstFlow = m_lastFlow + 1;
    pairEndpoints(endpoints, m_lastFlow);
    writeFlows(processes, endpoints, firstFlow);
}

// Every request for a hub, on the thread of the hub's node when that node
// is in the group, else on a thread of the requesting node's own.
void TraceEventWriter::collectHubRequests(std::vector<Process> &processes)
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
void TraceEventWriter::numberThreads(Process &process)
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

// Opens a metadata event up to its `args` object; the caller writes the one
// argument and closes both with endMetadataEvent.
void TraceEventWriter::beginMetadataEvent(const char *name, qint32 pid, qint32 tid)
{
    m_json.beginObject();
    m_json.key(QLatin1StringView("ph"));
    m_json.string(QLatin1StringView("M"));
    m_json.key(QLatin1StringView("cat"));
    m_json.string(MetadataCategory);
    m_json.key(QLatin1StringView("name"));
    m_json.string(QLatin1StringView(name));
    m_json.key(QLatin1StringView("pid"));
    m_json.integer(pid);
    if (tid >= 0) {
        m_json.key(QLatin1StringView("tid"));
        m_json.integer(tid);
    }
    m_json.key(QLatin1StringView("args"));
    m_json.beginObject();
}

void TraceEventWriter::endMetadataEvent()
{
    m_json.endObject();
    m_json.endObject();
}

void TraceEventWriter::writeMetadataEvent(const char *name, qint32 pid, qint32 tid, QLatin1StringView argKey,
                                          const QString &text)
{
    beginMetadataEvent(name, pid, tid);
    m_json.key(argKey);
    m_json.string(text);
    endMetadataEvent();
}

void TraceEventWriter::writeSortIndex(const char *name, qint32 pid, qint32 tid, qint32 index)
{
    beginMetadataEvent(name, pid, tid);
    m_json.key(QLatin1StringView("sort_index"));
    m_json.integer(index);
    endMetadataEvent();
}

void TraceEventWriter::writeMetadata(const Process &process, qint32 sortIndex)
{
    const Node &node = *process.node;
    const QLatin1StringView name("name");
    writeMetadataEvent("process_name", process.pid, -1, name, node.title());
    writeSortIndex("process_sort_index", process.pid, -1, sortIndex);
    qint32 threadIndex = 0;
    for (const auto &[id, tid] : process.taskThreads) {
        writeMetadataEvent("thread_name", process.pid, tid, name, taskLabel(*node.tasks().value(id)));
        writeSortIndex("thread_sort_index", process.pid, tid, threadIndex++);
    }
    std::vector<const HubThreads *> hubs;
    for (const auto &[key, hub] : process.hubs) {
        if (!hub.requests.empty())
            hubs.push_back(&hub);
    }
    std::sort(hubs.begin(), hubs.end(), [](const HubThreads *a, const HubThreads *b) { return a->firstTid < b->firstTid; });
    for (const HubThreads *hub : hubs) {
        for (qint32 lane = 0; lane < hub->lanes; ++lane) {
            const QString laneName = lane == 0 ? hub->name : hub->name + QStringLiteral(" (%1)").arg(lane + 1);
            writeMetadataEvent("thread_name", process.pid, hub->firstTid + lane, name, laneName);
            writeSortIndex("thread_sort_index", process.pid, hub->firstTid + lane, threadIndex++);
        }
    }
}

void TraceEventWriter::writeSlices(const Process &process)
{
    const std::vector<RunSlice> &slices = process.node->timingStats().timeline().slices();
    // Not cut at its end, a slice ends at the switch after its events.
    const auto endOf = [&process](const RunSlice &slice) {
        return process.times[std::size_t(slice.lastEvent + (slice.cut & RunSlice::CutAtEnd ? 0 : 1))];
    };
    std::vector<bool> endsAtNext(slices.size());
    TouchFinder touches;
    for (std::size_t i = slices.size(); i-- > 0;)
        endsAtNext[i] = touches.endsAtNext(slices[i].task, process.times[std::size_t(slices[i].firstEvent)], endOf(slices[i]));
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const RunSlice &slice = slices[i];
        // The loader lists every task that runs.
        const auto name = process.taskNames.find(slice.task);
        if (name == process.taskNames.end())
            continue;
        const Tenths begin = process.times[std::size_t(slice.firstEvent)];
        writeSlice(RunCategory, name->second, process.pid, process.taskThreads.at(slice.task), begin, endOf(slice),
                   endsAtNext[i], [&] {
            // Numbered as the event list numbers them.
            m_json.key(QLatin1StringView("firstEvent"));
            m_json.integer(slice.firstEvent + 1);
            m_json.key(QLatin1StringView("lastEvent"));
            m_json.integer(slice.lastEvent + 1);
            if (!slice.isWhole()) {
                m_json.key(QLatin1StringView("cut"));
                m_json.string(slice.cut == RunSlice::CutAtStart ? QLatin1StringView("at start")
                              : slice.cut == RunSlice::CutAtEnd ? QLatin1StringView("at end")
                                                                : QLatin1StringView("at start and end"));
            }
        });
        if (!m_json.out().ok())
            return;
    }
}

// Markers are written as they come; packet events are kept for pairing.
void TraceEventWriter::writeEventPass(const Process &process, qint32 nodeIndex, std::vector<Endpoint> &endpoints)
{
    const std::vector<NodeEvent> &events = process.node->events();
    qint32 runningTask = 0;   // as the loader shows it before the first switch
    for (std::size_t i = 0; i < events.size(); ++i) {
        const NodeEvent &event = events[i];
        if (event.type == EventType::TaskSwitch)
            runningTask = event.argument2;
        else if (EventType::isMarker(event.type))
            writeMarker(process, qint32(i), event, runningTask);
        else if (EventType::isPacket(event.type) && nodeIndex < MaxFlowNodes)
            addEndpoints(endpoints, nodeIndex, qint32(i), event, process.times[i]);
    }
}

void TraceEventWriter::writeMarker(const Process &process, qint32 index, const NodeEvent &event, qint32 runningTask)
{
    const auto thread = process.taskThreads.find(runningTask);
    if (thread == process.taskThreads.end())
        return;
    const bool user = event.type == EventType::UserMarker;
    const QByteArray name = user ? "\"marker " + QByteArray::number(event.argument1) + '"' : "\"sync marker\"";
    beginEvent("i", MarkerCategory, name, process.pid, thread->second, process.times[std::size_t(index)]);
    m_json.key(QLatin1StringView("s"));
    m_json.string(QLatin1StringView("t"));
    m_json.key(QLatin1StringView("args"));
    m_json.beginObject();
    m_json.key(QLatin1StringView("event"));
    m_json.integer(index + 1);
    if (user) {
        m_json.key(QLatin1StringView("value"));
        m_json.integer(event.argument2);
        m_json.key(QLatin1StringView("task"));
        const auto task = process.node->tasks().constFind(event.argument4);
        m_json.string(task != process.node->tasks().cend() ? taskLabel(**task) : QString::number(event.argument4));
    }
    m_json.endObject();
    m_json.endObject();
}

void TraceEventWriter::writeHubRequests(const std::vector<Process> &processes, const Process &process)
{
    static const char *const Outcomes[] = {"answered", "timed out", "open", "begun before the trace"};
    for (const auto &[key, hub] : process.hubs) {
        std::vector<bool> endsAtNext(hub.requests.size());
        TouchFinder touches;
        for (std::size_t i = hub.requests.size(); i-- > 0;)
            endsAtNext[i] = touches.endsAtNext(hub.requests[i].lane, hub.requests[i].begin, hub.requests[i].end);
        for (std::size_t i = 0; i < hub.requests.size(); ++i) {
            const HubRequest &request = hub.requests[i];
            const Process &requester = processes[std::size_t(request.node)];
            const Node &node = *requester.node;
            const ServiceRequest &served = node.timingStats().requests()[std::size_t(request.request)];
            const QString service = node.services().value(qint16(served.kind.service)).name;
            const auto task = node.tasks().constFind(served.kind.task);
            const QString taskText = task != node.tasks().cend() ? taskLabel(**task) : QString::number(served.kind.task);
            writeSlice(RequestCategory, JsonWriter::escapedString(service), process.pid, hub.firstTid + request.lane,
                       request.begin, request.end, endsAtNext[i], [&] {
                           m_json.key(QLatin1StringView("node"));
                           m_json.string(node.title());
                           m_json.key(QLatin1StringView("task"));
                           m_json.string(taskText);
                           m_json.key(QLatin1StringView("outcome"));
                           m_json.string(QLatin1StringView(Outcomes[served.outcome]));
                           if (served.requestEvent >= 0) {
                               m_json.key(QLatin1StringView("requestEvent"));
                               m_json.integer(served.requestEvent + 1);
                           }
                           if (served.completionEvent >= 0) {
                               m_json.key(QLatin1StringView("completionEvent"));
                               m_json.integer(served.completionEvent + 1);
                           }
                       });
        }
        if (!m_json.out().ok())
            return;
    }
}

// A flow end binds to the run slice in which its node recorded the packet
// event, the one running at that moment (for packets the kernel task's), on
// that task's thread; the slices tile the trace, so there always is one. It
// is written at the slice's start: a browser's trace panel binds a flow
// event only to an event of the same thread, time and category, and the
// other viewers bind it to the slice that encloses its time, which there is
// the same slice.
TraceEventWriter::FlowAnchor TraceEventWriter::anchorOf(const Process &process, const Endpoint &endpoint)
{
    const RunSlice &slice = sliceAt(process.node->timingStats().timeline().slices(), endpoint.event);
    const auto thread = process.taskThreads.find(slice.task);
    if (thread == process.taskThreads.end())
        return {};
    return {thread->second, process.times[std::size_t(slice.firstEvent)]};
}

// Flows in the flow-event form: a start ("s") and an end ("f", bound to the
// enclosing slice) with the same id, each inside a run slice. A packet whose
// ends cannot both be placed gets no flow. The starts come first: a
// browser's trace panel drops an end that comes before its start.
void TraceEventWriter::writeFlows(const std::vector<Process> &processes, const std::vector<Endpoint> &endpoints,
                                  qint32 firstFlow)
{
    std::vector<FlowAnchor> anchors(endpoints.size());
    std::vector<bool> placed(std::size_t(m_lastFlow - firstFlow + 1), true);
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
        if (!endpoints[i].flow)
            continue;
        anchors[i] = anchorOf(processes[std::size_t(endpoints[i].node)], endpoints[i]);
        if (anchors[i].tid < 0)
            placed[std::size_t(endpoints[i].flow - firstFlow)] = false;
    }
    for (const bool starts : {true, false}) {
        for (std::size_t i = 0; i < endpoints.size(); ++i) {
            if (endpoints[i].flow && bool(endpoints[i].sends) == starts
                && placed[std::size_t(endpoints[i].flow - firstFlow)])
                writeFlowEnd(processes[std::size_t(endpoints[i].node)], endpoints[i], anchors[i]);
            if (!m_json.out().ok())
                return;
        }
    }
}

void TraceEventWriter::writeFlowEnd(const Process &process, const Endpoint &endpoint, const FlowAnchor &anchor)
{
    const Node &node = *process.node;
    const NodeEvent &event = node.events()[std::size_t(endpoint.event)];
    // The category of the slice it binds to (see anchorOf).
    beginEvent(endpoint.sends ? "s" : "f", RunCategory,
               endpoint.answer ? QByteArrayView("\"answer packet\"") : QByteArrayView("\"request packet\""),
               process.pid, anchor.tid, anchor.time);
    m_json.key(QLatin1StringView("id"));
    m_json.integer(endpoint.flow);
    if (!endpoint.sends) {
        m_json.key(QLatin1StringView("bp"));
        m_json.string(QLatin1StringView("e"));
    }
    m_json.key(QLatin1StringView("args"));
    m_json.beginObject();
    m_json.key(QLatin1StringView("event"));
    m_json.integer(endpoint.event + 1);
    writeTime("time", endpoint.time);
    m_json.key(QLatin1StringView("type"));
    m_json.string(node.catalog().sysEventInfo(event.type).name);
    m_json.key(QLatin1StringView("sequence"));
    m_json.integer(endpoint.key & 0xFFFF);
    m_json.key(QLatin1StringView("hop"));
    m_json.integer(quint32(event.argument2) >> 16);
    m_json.key(QLatin1StringView("requester"));
    m_json.string(QStringLiteral("task %1 of node %2").arg(event.argument1).arg(event.argument3));
    m_json.endObject();
    m_json.endObject();
}

}

namespace TraceEventExport {

bool write(QIODevice &out, const QList<NodeGroup> &groups)
{
    StreamWriter stream(out);
    TraceEventWriter writer(stream);
    for (const NodeGroup &group : groups)
        writer.writeGroup(group);
    return writer.finish();
}

QList<NodeGroup> projectGroups(const QList<Project *> &projects, const QList<Node *> &openingOrder,
                               const TraceExport::AxisFunction &axis)
{
    QList<NodeGroup> groups;
    for (const Project *project : projects) {
        const QList<Node *> nodes = nodesInOpeningOrder(*project, openingOrder);
        const TraceExport::ProjectAxis alignment = axis ? axis(nodes) : TraceExport::ProjectAxis();
        NodeGroup group;
        for (const Node *node : nodes)
            group.append({node, alignment.offsetOf(node)});
        groups.append(group);
    }
    return groups;
}

TraceExport::Outcome run(Workspace &workspace, const QStringList &traces, QIODevice &out, QIODevice &errorOutput,
                         const TraceExport::AxisFunction &axis)
{
    const OpenedTraces opened(workspace, traces, errorOutput);
    const bool written = write(out, projectGroups(opened.projects(), opened.nodes(), axis));
    return {opened.allOpened(), written};
}

}

#include "traceeventexport.h"

#include "jsonwriter.h"
#include "node.h"
#include "openedtraces.h"
#include "timingstats.h"
#include "traceeventlayout.h"

#include <QIODevice>

#include <algorithm>
#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace {

using namespace TraceEvent;

QByteArray microseconds(Tenths time)
{
    QByteArray text = QByteArray::number(time / TenthsPerMicrosecond);
    const Tenths fraction = time % TenthsPerMicrosecond;
    if (fraction != 0)
        text += '.' + QByteArray::number(fraction);
    return text;
}

// The category of each kind of event the export writes.
const QLatin1StringView RunCategory("run");
const QLatin1StringView RequestCategory("request");
const QLatin1StringView MarkerCategory("marker");
const QLatin1StringView LossCategory("loss");
const QLatin1StringView MetadataCategory("__metadata");

QString taskLabel(const Task &task)
{
    return (task.id() >= 0 ? QLatin1Char('[') + QString::number(task.id()) + QLatin1String("] ")
                           : QStringLiteral("[?] "))
        + task.name();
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
        m_json.key("traceEvents"_L1);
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
    void writeMetadata(const Process &process, qint32 sortIndex);
    void writeMetadataEvent(const char *name, qint32 pid, qint32 tid, QLatin1StringView argKey, const QString &text);
    void writeSortIndex(const char *name, qint32 pid, qint32 tid, qint32 index);
    void beginMetadataEvent(const char *name, qint32 pid, qint32 tid);
    void endMetadataEvent();
    void writeSlices(const Process &process);
    void writeEventPass(const Process &process, qint32 nodeIndex, std::vector<Endpoint> &endpoints);
    void writeMarker(const Process &process, qint32 index, const NodeEvent &event, qint32 runningTask);
    // A recorder's loss: an instant across the whole process, with the count
    // and the length of the lost interval before it.
    void writeLoss(const Process &process, qint32 index, const NodeEvent &event, qint32 runningTask);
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
    m_json.string("ph"_L1, QLatin1StringView(phase));
    m_json.string("cat"_L1, category);
    m_json.key("name"_L1);
    m_json.raw(quotedName);
    m_json.integer("pid"_L1, pid);
    m_json.integer("tid"_L1, tid);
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
        m_json.key("args"_L1);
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

// Opens a metadata event up to its `args` object; the caller writes the one
// argument and closes both with endMetadataEvent.
void TraceEventWriter::beginMetadataEvent(const char *name, qint32 pid, qint32 tid)
{
    m_json.beginObject();
    m_json.string("ph"_L1, "M"_L1);
    m_json.string("cat"_L1, MetadataCategory);
    m_json.string("name"_L1, QLatin1StringView(name));
    m_json.integer("pid"_L1, pid);
    if (tid >= 0)
        m_json.integer("tid"_L1, tid);
    m_json.key("args"_L1);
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
    m_json.integer("sort_index"_L1, index);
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
            m_json.integer("firstEvent"_L1, slice.firstEvent + 1);
            m_json.integer("lastEvent"_L1, slice.lastEvent + 1);
            if (!slice.isWhole()) {
                m_json.string("cut"_L1, slice.cut == RunSlice::CutAtStart ? "at start"_L1
                                        : slice.cut == RunSlice::CutAtEnd ? "at end"_L1
                                                                          : "at start and end"_L1);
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
        else if (EventType::isLoss(event.type))
            writeLoss(process, qint32(i), event, runningTask);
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
    m_json.string("s"_L1, "t"_L1);
    m_json.key("args"_L1);
    m_json.beginObject();
    m_json.integer("event"_L1, index + 1);
    if (user) {
        m_json.integer("value"_L1, event.argument2);
        m_json.key("task"_L1);
        const auto task = process.node->tasks().constFind(event.argument4);
        m_json.string(task != process.node->tasks().cend() ? taskLabel(**task) : QString::number(event.argument4));
    }
    m_json.endObject();
    m_json.endObject();
}

void TraceEventWriter::writeLoss(const Process &process, qint32 index, const NodeEvent &event, qint32 runningTask)
{
    const auto thread = process.taskThreads.find(runningTask);
    if (thread == process.taskThreads.end())
        return;
    beginEvent("i", LossCategory, "\"events lost\"", process.pid, thread->second, process.times[std::size_t(index)]);
    m_json.string("s"_L1, "p"_L1);
    m_json.key("args"_L1);
    m_json.beginObject();
    m_json.integer("event"_L1, index + 1);
    m_json.integer("lost"_L1, qint64(quint32(event.argument1)));
    m_json.integer("lostIntervalUs"_L1, qint64(quint32(event.argument2)));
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
                           m_json.string("node"_L1, node.title());
                           m_json.string("task"_L1, taskText);
                           m_json.string("outcome"_L1, QLatin1StringView(Outcomes[served.outcome]));
                           if (served.requestEvent >= 0)
                               m_json.integer("requestEvent"_L1, served.requestEvent + 1);
                           if (served.completionEvent >= 0)
                               m_json.integer("completionEvent"_L1, served.completionEvent + 1);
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
    m_json.integer("id"_L1, endpoint.flow);
    if (!endpoint.sends)
        m_json.string("bp"_L1, "e"_L1);
    m_json.key("args"_L1);
    m_json.beginObject();
    m_json.integer("event"_L1, endpoint.event + 1);
    writeTime("time", endpoint.time);
    m_json.string("type"_L1, node.catalog().sysEventInfo(event.type).name);
    m_json.integer("sequence"_L1, endpoint.key & 0xFFFF);
    m_json.integer("hop"_L1, quint32(event.argument2) >> 16);
    m_json.string("requester"_L1, QStringLiteral("task %1 of node %2").arg(event.argument1).arg(event.argument3));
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
                               const Exports::AxisFunction &axis)
{
    QList<NodeGroup> groups;
    for (const Project *project : projects) {
        const QList<Node *> nodes = nodesInOpeningOrder(*project, openingOrder);
        const Exports::ProjectAxis alignment = axis ? axis(nodes) : Exports::ProjectAxis();
        NodeGroup group;
        for (const Node *node : nodes)
            group.append({node, alignment.offsetOf(node)});
        groups.append(group);
    }
    return groups;
}

Exports::Outcome run(Workspace &workspace, const QStringList &traces, QIODevice &out, QIODevice &errorOutput,
                     const Exports::AxisFunction &axis)
{
    const OpenedTraces opened(workspace, traces, errorOutput);
    const bool written = write(out, projectGroups(opened.projects(), opened.nodes(), axis));
    return {opened.allOpened(), written};
}

}

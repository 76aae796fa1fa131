#include "jsondocumentexport.h"

#include "jsonwriter.h"
#include "node.h"
#include "openedtraces.h"
#include "project.h"
#include "timingstats.h"
#include "workspace.h"

#include <QColor>
#include <QIODevice>

// Every object below writes its keys in ascending order, as a document tree
// would sort them.
namespace {

void writeTask(JsonWriter &json, const Task &task)
{
    json.beginObject();
    json.key(QLatin1StringView("colour"));
    json.string(task.colour().name());
    json.key(QLatin1StringView("firstRunTime"));
    json.integer(task.firstRunTime());
    json.key(QLatin1StringView("id"));
    json.integer(task.id());
    json.key(QLatin1StringView("logTotal"));
    json.integer(task.logTotal());
    json.key(QLatin1StringView("name"));
    json.string(task.name());
    json.key(QLatin1StringView("role"));
    json.string(task.roleName());
    json.key(QLatin1StringView("share"));
    json.floatNumber(task.share());
    json.key(QLatin1StringView("total"));
    json.integer(task.total());
    json.endObject();
}

// key: the remote hub's key in its node's map; -1 for a hub of the node.
void writeHub(JsonWriter &json, const Hub &hub, qint32 key = -1)
{
    json.beginObject();
    json.key(QLatin1StringView("colour"));
    json.string(hub.colour().name());
    json.key(QLatin1StringView("hubNode"));
    json.integer(hub.hubNode());
    json.key(QLatin1StringView("id"));
    json.integer(hub.id());
    json.key(QLatin1StringView("kernelReceiveRequests"));
    json.integer(hub.kernelReceiveRequests());
    json.key(QLatin1StringView("kernelSendRequests"));
    json.integer(hub.kernelSendRequests());
    if (key >= 0) {
        json.key(QLatin1StringView("key"));
        json.integer(key);
    }
    json.key(QLatin1StringView("name"));
    json.string(hub.name());
    json.key(QLatin1StringView("receiveRequests"));
    json.integer(hub.receiveRequests());
    json.key(QLatin1StringView("sendRequests"));
    json.integer(hub.sendRequests());
    json.endObject();
}

void writeService(JsonWriter &json, const NodeService &service)
{
    json.beginObject();
    json.key(QLatin1StringView("catalogKey"));
    json.integer(service.catalogKey);
    json.key(QLatin1StringView("id"));
    json.integer(service.id);
    json.key(QLatin1StringView("name"));
    json.string(service.name);
    json.key(QLatin1StringView("targetsTask"));
    json.boolean(service.targetsTask);
    json.endObject();
}

const char *const EventFields[] = {"timestamp", "relTime",  "logPos",   "duration", "logDuration",
                                   "type",      "argument1", "argument2", "argument3", "argument4",
                                   "timecut",   "isMarker",  "known",     "decoded"};

void writeEvent(JsonWriter &json, const NodeEvent &event)
{
    json.beginArray();
    json.integer(event.timestamp);
    json.integer(event.relTime);
    json.floatNumber(event.logPos);
    json.integer(event.duration);
    json.floatNumber(event.logDuration);
    json.integer(event.type);
    json.integer(event.argument1);
    json.integer(event.argument2);
    json.integer(event.argument3);
    json.integer(event.argument4);
    json.integer(event.timecut);
    json.integer(event.isMarker);
    json.boolean(event.known);
    json.boolean(event.decoded);
    json.endArray();
}

// eventOf: the index of the event where an item of the summary begins.
template<typename EventOf>
void writeSummary(JsonWriter &json, const DurationSummary &summary, EventOf eventOf)
{
    json.beginObject();
    json.key(QLatin1StringView("average"));
    json.number(summary.average);
    json.key(QLatin1StringView("count"));
    json.integer(summary.count);
    json.key(QLatin1StringView("max"));
    json.integer(summary.max);
    json.key(QLatin1StringView("maxEvent"));
    json.integer(summary.maxItem < 0 ? -1 : eventOf(summary.maxItem));
    json.key(QLatin1StringView("median"));
    json.integer(summary.median);
    json.key(QLatin1StringView("min"));
    json.integer(summary.min);
    json.key(QLatin1StringView("p95"));
    json.integer(summary.p95);
    json.key(QLatin1StringView("total"));
    json.integer(summary.total);
    json.endObject();
}

void writeTaskTiming(JsonWriter &json, const TimingStats &stats, const TaskTiming &task)
{
    json.beginObject();
    json.key(QLatin1StringView("cutSlices"));
    json.integer(task.cutSlices);
    json.key(QLatin1StringView("runTime"));
    json.integer(task.runTime);
    json.key(QLatin1StringView("slices"));
    writeSummary(json, task.slices,
                 [&stats](qint32 slice) { return stats.timeline().slices()[std::size_t(slice)].firstEvent; });
    json.key(QLatin1StringView("task"));
    json.integer(task.task);
    json.endObject();
}

void writeRequestKindTiming(JsonWriter &json, const Node &node, const TimingStats &stats,
                            const RequestKindTiming &kind)
{
    json.beginObject();
    json.key(QLatin1StringView("answered"));
    writeSummary(json, kind.answered,
                 [&stats](qint32 request) { return stats.requests()[std::size_t(request)].requestEvent; });
    json.key(QLatin1StringView("begunBeforeTrace"));
    json.integer(kind.begunBeforeTrace);
    json.key(QLatin1StringView("open"));
    json.integer(kind.open);
    json.key(QLatin1StringView("requests"));
    json.integer(qint64(kind.requests.size()));
    json.key(QLatin1StringView("service"));
    json.integer(kind.kind.service);
    json.key(QLatin1StringView("serviceName"));
    json.string(node.services().value(qint16(kind.kind.service)).name);
    json.key(QLatin1StringView("target"));
    json.integer(kind.kind.target);
    json.key(QLatin1StringView("targetNode"));
    json.integer(kind.kind.targetNode);
    json.key(QLatin1StringView("task"));
    json.integer(kind.kind.task);
    json.key(QLatin1StringView("timeOutsVisible"));
    json.boolean(kind.timeOutsVisible);
    json.key(QLatin1StringView("timedOut"));
    json.integer(kind.timedOut);
    json.endObject();
}

void writeTiming(JsonWriter &json, const Node &node)
{
    const TimingStats &stats = node.timingStats();
    const RunTimeline &timeline = stats.timeline();
    json.beginObject();
    json.key(QLatin1StringView("load"));
    json.number(timeline.load(0, timeline.traceEnd()));
    json.key(QLatin1StringView("requestKinds"));
    json.beginArray();
    for (const RequestKindTiming &kind : stats.requestKinds())
        writeRequestKindTiming(json, node, stats, kind);
    json.endArray();
    json.key(QLatin1StringView("tasks"));
    json.beginArray();
    for (const TaskTiming &task : stats.tasks())
        writeTaskTiming(json, stats, task);
    json.endArray();
    json.key(QLatin1StringView("traceEnd"));
    json.integer(timeline.traceEnd());
    json.endObject();
}

void writeNode(JsonWriter &json, const Node &node, const TraceExport::ProjectAxis::NodeOffset *offset)
{
    json.beginObject();
    if (offset) {
        json.key(QLatin1StringView("computedOffset"));
        json.integer(offset->computedOffset);
    }
    json.key(QLatin1StringView("eventFields"));
    json.beginArray();
    for (const char *field : EventFields)
        json.string(QLatin1StringView(field));
    json.endArray();
    json.key(QLatin1StringView("events"));
    json.beginArray();
    for (const NodeEvent &event : node.events()) {
        writeEvent(json, event);
        if (!json.out().ok())
            break;
    }
    json.endArray();
    json.key(QLatin1StringView("file"));
    json.string(node.fileName());
    json.key(QLatin1StringView("firstSequenceNumber"));
    json.integer(node.firstSequenceNumber());
    json.key(QLatin1StringView("highCounterHz"));
    json.integer(node.highCounterHz());
    json.key(QLatin1StringView("hubs"));
    json.beginArray();
    for (const QSharedPointer<Hub> &hub : node.hubs())
        writeHub(json, *hub);
    json.endArray();
    json.key(QLatin1StringView("id"));
    json.integer(node.id());
    json.key(QLatin1StringView("lastSequenceNumber"));
    json.integer(node.lastSequenceNumber());
    json.key(QLatin1StringView("lowCounterHz"));
    json.integer(node.lowCounterHz());
    json.key(QLatin1StringView("name"));
    json.string(node.name());
    if (offset) {
        json.key(QLatin1StringView("offset"));
        json.integer(offset->offset);
    }
    json.key(QLatin1StringView("packetIndexSize"));
    json.integer(qint64(node.packetIndex().size()));
    json.key(QLatin1StringView("packetKeys"));
    json.beginArray();
    for (quint32 key : node.packetKeys())
        json.integer(key);
    json.endArray();
    json.key(QLatin1StringView("remoteHubs"));
    json.beginArray();
    for (auto it = node.remoteHubs().cbegin(); it != node.remoteHubs().cend(); ++it)
        writeHub(json, **it, it.key());
    json.endArray();
    json.key(QLatin1StringView("services"));
    json.beginArray();
    for (const NodeService &service : node.services())
        writeService(json, service);
    json.endArray();
    json.key(QLatin1StringView("source"));
    json.integer(node.source());
    json.key(QLatin1StringView("tasks"));
    json.beginArray();
    for (const QSharedPointer<Task> &task : node.tasks())
        writeTask(json, *task);
    json.endArray();
    json.key(QLatin1StringView("timing"));
    writeTiming(json, node);
    json.key(QLatin1StringView("title"));
    json.string(node.title());
    json.key(QLatin1StringView("totalLogTime"));
    json.floatNumber(node.totalLogTime());
    json.key(QLatin1StringView("totalLogTimeWhole"));
    json.integer(node.totalLogTimeWhole());
    json.key(QLatin1StringView("totalTime"));
    json.integer(node.totalTime());
    json.endObject();
}

void writeProject(JsonWriter &json, const Project &project, const TraceExport::AxisFunction &axis,
                  const QList<Node *> &openingOrder)
{
    TraceExport::ProjectAxis alignment;
    json.beginObject();
    if (axis) {
        alignment = axis(nodesInOpeningOrder(project, openingOrder));
        json.key(QLatin1StringView("endLogPos"));
        json.integer(alignment.endLogPos);
        json.key(QLatin1StringView("endTime"));
        json.integer(alignment.endTime);
    }
    json.key(QLatin1StringView("nodes"));
    json.beginArray();
    for (const QSharedPointer<Node> &node : project.nodes()) {
        const TraceExport::ProjectAxis::NodeOffset *offset = nullptr;
        for (const TraceExport::ProjectAxis::NodeOffset &candidate : std::as_const(alignment.nodes)) {
            if (candidate.node == node.data())
                offset = &candidate;
        }
        writeNode(json, *node, offset);
    }
    json.endArray();
    json.key(QLatin1StringView("path"));
    json.string(project.path());
    json.endObject();
}

}

namespace TraceExport {

qint32 ProjectAxis::offsetOf(const Node *node) const
{
    for (const NodeOffset &offset : nodes) {
        if (offset.node == node)
            return offset.offset;
    }
    return 0;
}

bool write(QIODevice &out, const QList<Project *> &projects, const QStringList &errors, const AxisFunction &axis,
           const QList<Node *> &openingOrder)
{
    StreamWriter stream(out);
    JsonWriter json(stream);
    json.beginObject();
    json.key(QLatin1StringView("errors"));
    json.beginArray();
    for (const QString &error : errors)
        json.string(error);
    json.endArray();
    json.key(QLatin1StringView("format"));
    json.string(QLatin1StringView("tessary-export"));
    json.key(QLatin1StringView("projects"));
    json.beginArray();
    for (const Project *project : projects)
        writeProject(json, *project, axis, openingOrder);
    json.endArray();
    json.key(QLatin1StringView("version"));
    json.integer(Version);
    json.endObject();
    stream.put('\n');
    return stream.flush();
}

Outcome run(Workspace &workspace, const QStringList &traces, QIODevice &out, QIODevice &errorOutput,
            const AxisFunction &axis)
{
    const OpenedTraces opened(workspace, traces, errorOutput);
    const bool written = write(out, opened.projects(), opened.errors(), axis, opened.nodes());
    return {opened.allOpened(), written};
}

}

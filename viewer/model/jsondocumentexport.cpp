/*
 * Streams every opened project as one JSON document through a JsonWriter. The document's members
 * are errors, format, projects and version. Each project writes its nodes, and each node writes
 * its events, hubs, services, tasks and timing, in nested calls that each open and close their own
 * container. The order of the key calls is the order of the output, so every object's keys are
 * written in ascending order. A new key must go in at its sorted place. When an axis function is
 * given, the alignment is computed once per project, and each node's offsets are passed down to
 * it.
 */
#include "jsondocumentexport.h"

#include "jsonwriter.h"
#include "node.h"
#include "openedtraces.h"
#include "project.h"
#include "timingstats.h"
#include "workspace.h"

#include <QColor>
#include <QIODevice>

using namespace Qt::StringLiterals;

// Every object below writes its keys in ascending order, as a document tree
// would sort them.
namespace {

// The calls follow the keys' alphabetical order: colour, firstRunTime, id, logTotal, name, role,
// share, total.
void writeTask(JsonWriter &json, const Task &task)
{
    json.beginObject();
    json.string("colour"_L1, task.colour().name());
    json.integer("firstRunTime"_L1, task.firstRunTime());
    json.integer("id"_L1, task.id());
    json.integer("logTotal"_L1, task.logTotal());
    json.string("name"_L1, task.name());
    json.string("role"_L1, task.roleName());
    // floatNumber writes share with the digits that a document of doubles would hold for a float.
    json.floatNumber("share"_L1, task.share());
    json.integer("total"_L1, task.total());
    json.endObject();
}

// key: the remote hub's key in its node's map; -1 for a hub of the node.
void writeHub(JsonWriter &json, const Hub &hub, qint32 key = -1)
{
    json.beginObject();
    json.string("colour"_L1, hub.colour().name());
    json.integer("hubNode"_L1, hub.hubNode());
    json.integer("id"_L1, hub.id());
    json.integer("kernelReceiveRequests"_L1, hub.kernelReceiveRequests());
    json.integer("kernelSendRequests"_L1, hub.kernelSendRequests());
    // The key member appears only for remote hubs, and it sits between kernelSendRequests and name
    // to keep the sort.
    if (key >= 0)
        json.integer("key"_L1, key);
    json.string("name"_L1, hub.name());
    json.integer("receiveRequests"_L1, hub.receiveRequests());
    json.integer("sendRequests"_L1, hub.sendRequests());
    json.endObject();
}

void writeService(JsonWriter &json, const NodeService &service)
{
    json.beginObject();
    json.integer("catalogKey"_L1, service.catalogKey);
    json.integer("id"_L1, service.id);
    json.string("name"_L1, service.name);
    json.boolean("targetsTask"_L1, service.targetsTask);
    json.endObject();
}

// These are the names of the positions in each event array, in writeEvent's order; the two must
// change together. Because of them, the field names appear once per node rather than once per
// event.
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
    // isMarker is written as a number, not as a JSON boolean.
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
    json.number("average"_L1, summary.average);
    json.integer("count"_L1, summary.count);
    json.integer("max"_L1, summary.max);
    // A negative maxItem means the summary has no items, and -1 is written; otherwise eventOf
    // turns the item's index into an event index.
    json.integer("maxEvent"_L1, summary.maxItem < 0 ? -1 : eventOf(summary.maxItem));
    json.integer("median"_L1, summary.median);
    json.integer("min"_L1, summary.min);
    json.integer("p95"_L1, summary.p95);
    json.integer("total"_L1, summary.total);
    json.endObject();
}

void writeTaskTiming(JsonWriter &json, const TimingStats &stats, const TaskTiming &task)
{
    json.beginObject();
    json.integer("cutSlices"_L1, task.cutSlices);
    json.integer("runTime"_L1, task.runTime);
    json.key("slices"_L1);
    writeSummary(json, task.slices,
                 [&stats](qint32 slice) { return stats.timeline().slices()[std::size_t(slice)].firstEvent; });
    json.integer("task"_L1, task.task);
    json.endObject();
}

void writeRequestKindTiming(JsonWriter &json, const Node &node, const TimingStats &stats,
                            const RequestKindTiming &kind)
{
    json.beginObject();
    json.key("answered"_L1);
    writeSummary(json, kind.answered,
                 [&stats](qint32 request) { return stats.requests()[std::size_t(request)].requestEvent; });
    json.integer("begunBeforeTrace"_L1, kind.begunBeforeTrace);
    json.integer("open"_L1, kind.open);
    json.integer("requests"_L1, qint64(kind.requests.size()));
    json.integer("service"_L1, kind.kind.service);
    json.string("serviceName"_L1, node.services().value(qint16(kind.kind.service)).name);
    json.integer("target"_L1, kind.kind.target);
    json.integer("targetNode"_L1, kind.kind.targetNode);
    json.integer("task"_L1, kind.kind.task);
    json.boolean("timeOutsVisible"_L1, kind.timeOutsVisible);
    json.integer("timedOut"_L1, kind.timedOut);
    json.endObject();
}

void writeTiming(JsonWriter &json, const Node &node)
{
    const TimingStats &stats = node.timingStats();
    const RunTimeline &timeline = stats.timeline();
    json.beginObject();
    // The load is taken over the whole trace, from time 0 to traceEnd.
    json.number("load"_L1, timeline.load(0, timeline.traceEnd()));
    json.key("requestKinds"_L1);
    json.beginArray();
    for (const RequestKindTiming &kind : stats.requestKinds())
        writeRequestKindTiming(json, node, stats, kind);
    json.endArray();
    json.key("tasks"_L1);
    json.beginArray();
    for (const TaskTiming &task : stats.tasks())
        writeTaskTiming(json, stats, task);
    json.endArray();
    json.integer("traceEnd"_L1, timeline.traceEnd());
    json.endObject();
}

void writeNode(JsonWriter &json, const Node &node, const Exports::ProjectAxis::NodeOffset *offset)
{
    json.beginObject();
    // computedOffset comes first and offset later, in key order; both are written only when the
    // node has an alignment entry.
    if (offset)
        json.integer("computedOffset"_L1, offset->computedOffset);
    json.key("eventFields"_L1);
    json.beginArray();
    for (const char *field : EventFields)
        json.string(QLatin1StringView(field));
    json.endArray();
    json.key("events"_L1);
    json.beginArray();
    for (const NodeEvent &event : node.events()) {
        writeEvent(json, event);
        // Writing events stops once the stream reports a failure, which keeps a long event list
        // from being fed to a failed output.
        if (!json.out().ok())
            break;
    }
    json.endArray();
    json.string("file"_L1, node.fileName());
    json.integer("firstSequenceNumber"_L1, node.firstSequenceNumber());
    json.integer("highCounterHz"_L1, node.highCounterHz());
    json.key("hubs"_L1);
    json.beginArray();
    for (const QSharedPointer<Hub> &hub : node.hubs())
        writeHub(json, *hub);
    json.endArray();
    json.integer("id"_L1, node.id());
    json.integer("lastSequenceNumber"_L1, node.lastSequenceNumber());
    json.integer("lowCounterHz"_L1, node.lowCounterHz());
    json.string("name"_L1, node.name());
    if (offset)
        json.integer("offset"_L1, offset->offset);
    json.integer("packetIndexSize"_L1, qint64(node.packetIndex().size()));
    json.key("packetKeys"_L1);
    json.beginArray();
    for (quint32 key : node.packetKeys())
        json.integer(key);
    json.endArray();
    json.key("remoteHubs"_L1);
    json.beginArray();
    // An iterator is used rather than a range loop so that each hub's map key can be passed along.
    for (auto it = node.remoteHubs().cbegin(); it != node.remoteHubs().cend(); ++it)
        writeHub(json, **it, it.key());
    json.endArray();
    json.key("services"_L1);
    json.beginArray();
    for (const NodeService &service : node.services())
        writeService(json, service);
    json.endArray();
    json.integer("source"_L1, node.source());
    json.key("tasks"_L1);
    json.beginArray();
    for (const QSharedPointer<Task> &task : node.tasks())
        writeTask(json, *task);
    json.endArray();
    json.key("timing"_L1);
    writeTiming(json, node);
    json.string("title"_L1, node.title());
    json.floatNumber("totalLogTime"_L1, node.totalLogTime());
    json.integer("totalLogTimeWhole"_L1, node.totalLogTimeWhole());
    json.integer("totalTime"_L1, node.totalTime());
    json.endObject();
}

void writeProject(JsonWriter &json, const Project &project, const Exports::AxisFunction &axis,
                  const QList<Node *> &openingOrder)
{
    // A default alignment lists no nodes, so without an axis function every node gets a null
    // offset.
    Exports::ProjectAxis alignment;
    json.beginObject();
    if (axis) {
        // The axis function receives this project's nodes in the order they were opened.
        alignment = axis(nodesInOpeningOrder(project, openingOrder));
        json.integer("endLogPos"_L1, alignment.endLogPos);
        json.integer("endTime"_L1, alignment.endTime);
    }
    json.key("nodes"_L1);
    json.beginArray();
    for (const QSharedPointer<Node> &node : project.nodes()) {
        const Exports::ProjectAxis::NodeOffset *offset = nullptr;
        // Nodes are matched by pointer; if a node is listed more than once, the last entry wins,
        // and a node that is not listed gets no offset keys.
        for (const Exports::ProjectAxis::NodeOffset &candidate : std::as_const(alignment.nodes)) {
            if (candidate.node == node.data())
                offset = &candidate;
        }
        writeNode(json, *node, offset);
    }
    json.endArray();
    json.string("path"_L1, project.path());
    json.endObject();
}

}

namespace JsonDocumentExport {

bool write(QIODevice &out, const QList<Project *> &projects, const QStringList &errors,
           const Exports::AxisFunction &axis, const QList<Node *> &openingOrder)
{
    StreamWriter stream(out);
    JsonWriter json(stream);
    json.beginObject();
    json.key("errors"_L1);
    json.beginArray();
    for (const QString &error : errors)
        json.string(error);
    json.endArray();
    // The keys are in order: errors, format, projects, version.
    json.string("format"_L1, "tessary-export"_L1);
    json.key("projects"_L1);
    json.beginArray();
    for (const Project *project : projects)
        writeProject(json, *project, axis, openingOrder);
    json.endArray();
    json.integer("version"_L1, Version);
    json.endObject();
    // The document ends with a newline.
    stream.put('\n');
    // The flush result is the only success value this function returns.
    return stream.flush();
}

Exports::Outcome run(Workspace &workspace, const QStringList &traces, QIODevice &out, QIODevice &errorOutput,
                     const Exports::AxisFunction &axis)
{
    // Opening the traces gathers the projects, the nodes in opening order and the error messages;
    // the errors are also written into the document.
    const OpenedTraces opened(workspace, traces, errorOutput);
    const bool written = write(out, opened.projects(), opened.errors(), axis, opened.nodes());
    // A document can be written even when some traces failed to open; the Outcome keeps the two
    // results apart.
    return {opened.allOpened(), written};
}

}

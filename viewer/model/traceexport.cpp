/*
 * Turns the loaded projects into one JSON document. run opens each trace through the workspace and
 * collects every reported message. It then passes the projects, the messages and the opening order
 * to document, which builds one object per project from nodeObject for each of its nodes.
 * nodeObject lists a node's packet keys, tasks, hubs, remote hubs and services, and gives its
 * events as arrays of values whose column names appear once, under eventFields. When an axis
 * function is set, each project also gets the alignment's ends and each of its nodes its offsets;
 * afterwards run removes every project from the workspace.
 */
#include "traceexport.h"

#include "node.h"
#include "project.h"
#include "workspace.h"

#include <QColor>
#include <QDir>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTreeWidgetItem>

#include <charconv>

namespace {

// The shortest decimal text that reads back as the same float.
QJsonValue floatValue(float value)
{
    // std::to_chars with no precision writes the shortest text that reads back as the same float,
    // and 32 bytes hold any float's. Widening the float straight to double would keep its binary
    // fraction, so 0.1f would become 0.100000001490116; parsing the text instead gives the double
    // nearest 0.1.
    char text[32];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return QByteArray(text, int(result.ptr - text)).toDouble();
}

// Every integer field goes through here, so each is stored as a qint64 JSON value whatever its own
// width.
QJsonValue number(qint64 value)
{
    return QJsonValue(value);
}

QJsonObject taskObject(const Task &task)
{
    return {{QStringLiteral("id"), task.id()},
            {QStringLiteral("name"), task.name()},
            {QStringLiteral("role"), task.roleName()},
            {QStringLiteral("colour"), task.colour().name()},
            {QStringLiteral("total"), number(task.total())},
            {QStringLiteral("logTotal"), number(task.logTotal())},
            {QStringLiteral("firstRunTime"), number(task.firstRunTime())},
            {QStringLiteral("share"), floatValue(task.share())}};
}

QJsonObject hubObject(const Hub &hub)
{
    return {{QStringLiteral("id"), hub.id()},
            {QStringLiteral("name"), hub.name()},
            {QStringLiteral("hubNode"), hub.hubNode()},
            {QStringLiteral("colour"), hub.colour().name()},
            {QStringLiteral("sendRequests"), number(hub.sendRequests())},
            {QStringLiteral("receiveRequests"), number(hub.receiveRequests())},
            {QStringLiteral("kernelSendRequests"), number(hub.kernelSendRequests())},
            {QStringLiteral("kernelReceiveRequests"), number(hub.kernelReceiveRequests())}};
}

// The columns must stay in the order nodeObject names them under eventFields: a change to one must
// be made to both. known and decoded are written as booleans, isMarker as a number.
QJsonArray eventArray(const NodeEvent &event)
{
    return {number(event.timestamp),  number(event.relTime),   floatValue(event.logPos),
            number(event.duration),   floatValue(event.logDuration), event.type,
            event.argument1,          event.argument2,         event.argument3,
            event.argument4,          number(event.timecut),   number(event.isMarker),
            bool(event.known),        bool(event.decoded)};
}

}

namespace TraceExport {

QJsonObject nodeObject(Node &node)
{
    QJsonArray packetKeys;
    for (quint32 key : node.packetKeys())
        packetKeys.append(number(key));
    QJsonArray tasks;
    for (const QSharedPointer<Task> &task : node.tasks())
        tasks.append(taskObject(*task));
    QJsonArray hubs;
    for (const QSharedPointer<Hub> &hub : node.hubs())
        hubs.append(hubObject(*hub));
    // hubObject carries no map key, so each remote hub gets the key it is stored under added as
    // key.
    QJsonArray remoteHubs;
    for (auto it = node.remoteHubs().cbegin(); it != node.remoteHubs().cend(); ++it) {
        QJsonObject hub = hubObject(**it);
        hub.insert(QStringLiteral("key"), it.key());
        remoteHubs.append(hub);
    }
    QJsonArray services;
    for (const NodeService &service : node.services()) {
        services.append(QJsonObject{{QStringLiteral("id"), service.id},
                                    {QStringLiteral("name"), service.name},
                                    {QStringLiteral("catalogKey"), service.catalogKey},
                                    {QStringLiteral("targetsTask"), service.targetsTask}});
    }
    QJsonArray events;
    for (const NodeEvent &event : node.events())
        events.append(eventArray(event));

    return {{QStringLiteral("file"), node.fileName()},
            {QStringLiteral("id"), node.id()},
            {QStringLiteral("name"), node.name()},
            {QStringLiteral("title"), node.title()},
            {QStringLiteral("source"), node.source()},
            {QStringLiteral("lowCounterHz"), number(node.lowCounterHz())},
            {QStringLiteral("highCounterHz"), number(node.highCounterHz())},
            {QStringLiteral("totalTime"), number(node.totalTime())},
            {QStringLiteral("totalLogTime"), floatValue(node.totalLogTime())},
            {QStringLiteral("totalLogTimeWhole"), node.totalLogTimeWhole()},
            {QStringLiteral("firstSequenceNumber"), number(node.firstSequenceNumber())},
            {QStringLiteral("lastSequenceNumber"), number(node.lastSequenceNumber())},
            {QStringLiteral("packetIndexSize"), number(qint64(node.packetIndex().size()))},
            {QStringLiteral("packetKeys"), packetKeys},
            {QStringLiteral("tasks"), tasks},
            {QStringLiteral("hubs"), hubs},
            {QStringLiteral("remoteHubs"), remoteHubs},
            {QStringLiteral("services"), services},
            {QStringLiteral("eventFields"),
             QJsonArray{QStringLiteral("timestamp"), QStringLiteral("relTime"), QStringLiteral("logPos"),
                        QStringLiteral("duration"), QStringLiteral("logDuration"), QStringLiteral("type"),
                        QStringLiteral("argument1"), QStringLiteral("argument2"), QStringLiteral("argument3"),
                        QStringLiteral("argument4"), QStringLiteral("timecut"), QStringLiteral("isMarker"),
                        QStringLiteral("known"), QStringLiteral("decoded")}},
            {QStringLiteral("events"), events}};
}

QJsonObject document(const QList<Project *> &projects, const QStringList &errors, const AxisFunction &axis,
                     const QList<Node *> &openingOrder)
{
    QJsonArray projectArray;
    for (Project *project : projects) {
        QJsonObject projectObject{{QStringLiteral("path"), project->path()}};
        ProjectAxis alignment;
        // Without an axis function alignment stays empty, so neither the project's ends nor any
        // node's offsets are written. The axis sees this project's nodes in opening order,
        // followed by those absent from openingOrder in the project's own order.
        if (axis) {
            QList<Node *> opened;
            for (Node *node : openingOrder) {
                if (node->project() == project)
                    opened.append(node);
            }
            for (const QSharedPointer<Node> &node : project->nodes()) {
                if (!opened.contains(node.data()))
                    opened.append(node.data());
            }
            alignment = axis(opened);
            projectObject.insert(QStringLiteral("endTime"), alignment.endTime);
            projectObject.insert(QStringLiteral("endLogPos"), alignment.endLogPos);
        }
        QJsonArray nodes;
        for (const QSharedPointer<Node> &node : project->nodes()) {
            QJsonObject object = nodeObject(*node);
            // Offsets are matched by node pointer. A node with no entry gets no offset fields, and
            // a second entry for the same node would overwrite the first.
            for (const ProjectAxis::NodeOffset &offset : std::as_const(alignment.nodes)) {
                if (offset.node == node.data()) {
                    object.insert(QStringLiteral("offset"), offset.offset);
                    object.insert(QStringLiteral("computedOffset"), offset.computedOffset);
                }
            }
            nodes.append(object);
        }
        projectObject.insert(QStringLiteral("nodes"), nodes);
        projectArray.append(projectObject);
    }
    // errors holds the messages collected up to this call, so those raised while opening the
    // traces appear in the document.
    return {{QStringLiteral("format"), QStringLiteral("tessary-export")},
            {QStringLiteral("version"), 1},
            {QStringLiteral("errors"), QJsonArray::fromStringList(errors)},
            {QStringLiteral("projects"), projectArray}};
}

bool run(Workspace &workspace, const QStringList &traces, QIODevice &out, QIODevice &errorOutput, const AxisFunction &axis)
{
    QStringList errors;
    // Each message is both kept for the document and written at once to errorOutput as a UTF-8
    // line, so failures show while later traces are still opening.
    workspace.setMessageSink([&errors, &errorOutput](const QString &message) {
        errors.append(message);
        errorOutput.write(message.toUtf8() + '\n');
    });

    QTreeWidgetItem treeRoot;
    QList<Project *> projects;
    QList<Node *> opened;
    for (const QString &trace : traces) {
        // Relative paths are resolved against the current directory. A trace that fails to open
        // adds neither a node nor a project, and a project shared by several traces is listed
        // once.
        Node *node = workspace.openNode(QDir::current().absoluteFilePath(trace), &treeRoot, Workspace::FROM_CMDLINE);
        if (!node)
            continue;
        opened.append(node);
        if (!projects.contains(node->project()))
            projects.append(node->project());
    }
    // Compact JSON keeps the whole document on one line, ended by the newline written next.
    out.write(QJsonDocument(document(projects, errors, axis, opened)).toJson(QJsonDocument::Compact));
    out.write("\n");

    // The projects' tree items hang under the local root: release them first.
    const QList<QSharedPointer<Project>> open = workspace.projects().values();
    for (const QSharedPointer<Project> &project : open)
        workspace.removeProject(project.data());
    // True only when no message reached the sink up to here, including any reported while the
    // projects were removed.
    return errors.isEmpty();
}

}

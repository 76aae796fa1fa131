/*
 * Builds the HTML table shown as the tooltip for one event of a node: its number, timestamp,
 * duration, and the icon and name of its type, followed by rows that depend on that type. Sync
 * markers and packet events add port, node and sequence number from the event's arguments. Task
 * switches add nothing more. Every other type adds its service and the task or hub it addresses,
 * looked up on the node that argument3 names, which is found through the node's project.
 */
#include "eventtooltip.h"

#include "catalog.h"
#include "node.h"
#include "project.h"

namespace {

// Looks up argument2 as a task when the target's own info for the service in argument1 says it
// targets tasks, and as a hub otherwise; a null target or an unknown id gives an empty name.
QString targetName(Node *target, const NodeEvent &event)
{
    if (!target)
        return QString();
    const bool task = target->serviceInfo(event.argument1).targetsTask;
    if (task)
        return target->hasTask(event.argument2) ? target->tasks().value(event.argument2)->name() : QString();
    return target->hasHub(event.argument2) ? target->hubs().value(event.argument2)->name() : QString();
}

}

QString eventToolTip(Node &node, int index)
{
    // index must lie within node.events(); it is cast to size_t and not checked here.
    const NodeEvent &event = node.events()[std::size_t(index)];
    const SysEventInfo &type = node.catalog().sysEventInfo(event.type);

    QString text = QStringLiteral("<table>");
    // Shown counting from 1, so index 0 appears as #1.
    text += QStringLiteral("<tr><td colspan='3'>#") + QString::number(index + 1) + QStringLiteral("</td></tr>");
    text += QStringLiteral("<tr><td colspan='2'><b>Timestamp:</b></td><td> ") + QString::number(event.timestamp)
        + QStringLiteral(" usec</td></tr>");
    text += QStringLiteral("<tr><td colspan='2'><b>Duration:</b></td><td> ") + QString::number(event.duration)
        + QStringLiteral(" usec</td></tr>");
    text += QStringLiteral("<tr><td><b>Type:</b></td><td><img src='") + type.iconPath + QStringLiteral("'></td><td> ")
        + type.name + QStringLiteral("</td></tr>");

    // Here argument1 is the port, argument3 the node and argument2 the sequence number; in the
    // branch below the same arguments mean service, target node and task or hub id.
    if (event.type == EventType::SyncMarker || EventType::isPacket(event.type)) {
        text += QStringLiteral("<tr><td colspan='2'><b>Port ID [Node ID]:</b></td><td>")
            + QString::number(event.argument1) + QStringLiteral(" [") + QString::number(event.argument3)
            + QStringLiteral("]</td></tr>");
        text += QStringLiteral("<tr><td colspan='2'><b>Sequence Number:</b></td><td> ")
            + QString::number(event.argument2) + QStringLiteral("</td></tr>");
    } else if (event.type != EventType::TaskSwitch) {
        const NodeService &service = node.serviceInfo(event.argument1);
        text += QStringLiteral("<tr><td><b>Service:</b></td><td><img src='") + service.iconPath
            + QStringLiteral("'></td><td> ") + service.name + QStringLiteral("</td></tr>");
        // Without a project the target stays null, so only the raw ids appear.
        Node *target = node.project() ? node.project()->nodeById(event.argument3) : nullptr;
        QString suffix;
        // The node part is added only when the event addresses another node; if that node is not
        // in the project only its id shows, e.g. " [7]   (Node: [3] )".
        if (event.argument3 != node.id()) {
            const QString nodeName = target ? target->name() + QLatin1Char(' ') : QString();
            suffix = QStringLiteral("   (Node: [") + QString::number(event.argument3) + QStringLiteral("] ") + nodeName
                + QLatin1Char(')');
        }
        text += QStringLiteral("<tr><td colspan='2'><b>Task/Hub ID:</b></td><td> [")
            + QString::number(event.argument2) + QLatin1Char(']') + targetName(target, event) + suffix
            + QStringLiteral("</td></tr>");
    }
    text += QStringLiteral("</table>");
    return text;
}

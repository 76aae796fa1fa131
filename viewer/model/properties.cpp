// The label/value rows every selectable item shows in the property browser.

#include "eventrange.h"
#include "node.h"
#include "nodeitem.h"
#include "project.h"
#include "workspace.h"


#include <cstdlib>

namespace {

// Appended to every time shown: timestamps, durations and range totals.
const QString unitSuffix = QStringLiteral(" usec");

// Undecoded event arguments stand out in this colour.
const QColor warningBackground(0xFF5555);

// A list of a set number of rows, filled from the top; rows left unfilled
// stay blank.
class RowFiller
{
public:
    // Each add fills the next row, so the count given here must be at least the number of add
    // calls; rows beyond the last add stay empty.
    explicit RowFiller(int rowCount) : m_rows(rowCount) {}

    // Lets callers pass icon resource paths as literals; the default leaves the icon path empty.
    PropertyRow &add(const QString &label, const QString &value, const char *iconPath = "")
    {
        return add(label, value, QString::fromLatin1(iconPath));
    }

    PropertyRow &add(const QString &label, const QString &value, const QString &iconPath)
    {
        PropertyRow &row = m_rows[m_next++];
        row.label = label;
        row.value = value;
        row.iconPath = iconPath;
        return row;
    }

    // Shown in decimal; sizes and unsigned 32-bit counts widen to qint64 without loss.
    PropertyRow &add(const QString &label, qint64 value) { return add(label, QString::number(value)); }

    const PropertyList &rows() const { return m_rows; }

private:
    PropertyList m_rows;
    int m_next = 0;
};

// Any source not listed shows an empty value.
QString sourceName(int source)
{
    switch (source) {
    case Workspace::FROM_TRACER:
        return QStringLiteral("FROM_TRACER");
    case Workspace::FROM_CMDLINE:
        return QStringLiteral("FROM_CMDLINE");
    case Workspace::FROM_RECEIVER:
        return QStringLiteral("FROM_RECEIVER");
    default:
        return QString();
    }
}

// Id 3 with name "idle" gives "[3] idle"; an empty name leaves "[3] " with its trailing space.
QString bracketed(qint32 id, const QString &name)
{
    return QLatin1Char('[') + QString::number(id) + QLatin1String("] ") + name;
}

}

std::optional<PropertyList> Project::properties(int, int, int)
{
    RowFiller rows(3);
    rows.add(QStringLiteral("Category"), QStringLiteral("PROJECT"), ":/interface/resources/node_area_16.png");
    rows.add(QStringLiteral("Path"), m_path);
    rows.add(QStringLiteral("Nodes"), m_nodes.size());
    return rows.rows();
}

std::optional<PropertyList> Node::properties(int category, int data1, int data2)
{
    switch (category) {
    case NODE: {
        // Ten rows, one per add below, the last being the lost-events row.
        RowFiller rows(10);
        rows.add(QStringLiteral("Category"), QStringLiteral("NODE"), ":/interface/resources/node_16.png");
        rows.add(QStringLiteral("Trace File"), m_fileName);
        rows.add(QStringLiteral("Source"), sourceName(m_source));
        rows.add(QStringLiteral("Name"), m_name);
        rows.add(QStringLiteral("ID"), m_id);
        rows.add(QStringLiteral("Tasks"), m_tasks.size());
        rows.add(QStringLiteral("Hubs"), m_hubs.size());
        rows.add(QStringLiteral("Events"), qint64(m_events.size()));
        // The packet index size, then the first and last sequence numbers, e.g. "12 [100 - 111]".
        rows.add(QStringLiteral("SyncMarkes"), QStringLiteral("%1 [%2 - %3]")
                                                   .arg(m_packetIndex.size())
                                                   .arg(m_firstSequenceNumber)
                                                   .arg(m_lastSequenceNumber));
        // A recording that lost events says so in red.
        PropertyRow &lost = rows.add(QStringLiteral("Events Lost"), m_eventsLost);
        if (m_eventsLost > 0)
            lost.background = warningBackground;
        return rows.rows();
    }
    case TASKS: {
        RowFiller rows(2);
        rows.add(QStringLiteral("Category"), QStringLiteral("TASKS"), ":/interface/resources/tasks_16.png");
        rows.add(QStringLiteral("Tasks"), m_tasks.size());
        return rows.rows();
    }
    case HUBS: {
        RowFiller rows(2);
        rows.add(QStringLiteral("Category"), QStringLiteral("HUBS"), ":/interface/resources/hubs_16.png");
        rows.add(QStringLiteral("Hubs"), m_hubs.size());
        return rows.rows();
    }
    case TASK_EVENT_RANGE:
        // data1 and data2 are the first and last selected event indices.
        return eventRangeProperties(data1, data2);
    default:
        return std::nullopt;
    }
}

PropertyList Node::eventRangeProperties(int first, int last)
{
    const qint64 count = qint64(m_events.size());
    // An index outside the events gives an empty list rather than nullopt; first may exceed last,
    // since the count below uses their absolute difference.
    if (first < 0 || last < 0 || first >= count || last >= count)
        return {};
    const qint64 duration = eventRangeDuration(m_events, first, last);
    RowFiller rows(3);
    rows.add(QStringLiteral("Category"), QStringLiteral("TASK_EVENT_RANGE"), ":/interface/resources/event_16.png");
    // First 7 and last 4 give 4 selected events.
    rows.add(QStringLiteral("Selected"), std::abs(qint64(last) - qint64(first)) + 1);
    rows.add(QStringLiteral("Total duration"), QString::number(duration) + unitSuffix);
    return rows.rows();
}

QString Node::itemName(qint32 id, bool task) const
{
    if (task) {
        // value gives a null pointer for an id that is not present, so an unknown item shows an
        // empty name.
        const QSharedPointer<Task> found = m_tasks.value(id);
        return found ? found->name() : QString();
    }
    const QSharedPointer<Hub> found = m_hubs.value(id);
    return found ? found->name() : QString();
}

// The peer node is looked up by nodeId within this node's project only. With no project or no such
// node both names stay empty and only ids show, e.g. "[5]    (Node: [2] )". Otherwise the id names
// a task when alwaysTask is set or the service targets a task, and a hub otherwise.
QString Node::peerText(qint32 id, qint32 nodeId, qint32 serviceId, bool alwaysTask)
{
    QString name;
    QString nodeName;
    if (Node *peer = m_project ? m_project->nodeById(nodeId) : nullptr) {
        name = peer->itemName(id, alwaysTask || peer->serviceInfo(serviceId).targetsTask);
        nodeName = peer->name() + QLatin1Char(' ');
    }
    return bracketed(id, name) + QLatin1String("   (Node: ") + bracketed(nodeId, nodeName) + QLatin1Char(')');
}

QString Node::targetText(const NodeEvent &event)
{
    // argument1 is the service, argument2 the target id and argument3 its node; a target on
    // another node is named from that node, a local one from this node's tasks or hubs.
    if (event.argument3 != m_id)
        return peerText(event.argument2, event.argument3, event.argument1, false);
    return bracketed(event.argument2, itemName(event.argument2, serviceInfo(event.argument1).targetsTask));
}

PropertyList Node::eventProperties(const Task &task, int index)
{
    if (index < 0 || std::size_t(index) >= m_events.size())
        return {};
    const NodeEvent &event = m_events[std::size_t(index)];
    // Task switches need six rows: Category, Timestamp, Duration, Type, Task/Hub ID and Current
    // Task. Service, loss and sync marker events need seven, and branches with fewer rows leave
    // the last one blank.
    RowFiller rows(event.type == EventType::TaskSwitch ? 6 : 7);

    // Non-marker events are task events; among markers the user marker and loss types are told
    // apart, and any other marker is a sync marker.
    if (!event.isMarker)
        rows.add(QStringLiteral("Category"), QStringLiteral("TASK_EVENT"), ":/interface/resources/event_16.png");
    else if (event.type == EventType::UserMarker)
        rows.add(QStringLiteral("Category"), QStringLiteral("USER_MARKER"), ":/sysevents/resources/user_marker.png");
    else if (EventType::isLoss(event.type))
        rows.add(QStringLiteral("Category"), QStringLiteral("EVENTS_LOST"),
                 ":/sysevents/resources/sys_trace_events_lost.png");
    else
        rows.add(QStringLiteral("Category"), QStringLiteral("SYNC_MARKER"), ":/interface/resources/sync_marker_icon.png");
    rows.add(QStringLiteral("Timestamp"), QString::number(event.timestamp) + unitSuffix);
    rows.add(QStringLiteral("Duration"), QString::number(event.duration) + unitSuffix);

    // argument4 supplies the id shown beside the task's name.
    const QString currentTask = bracketed(event.argument4, task.name());
    const SysEventInfo &info = catalog().sysEventInfo(event.type);
    const QString &typeIcon = info.iconPath;

    // Undecoded events show only their raw first two arguments, both on the warning background.
    if (!isDecoded(event)) {
        rows.add(QStringLiteral("Argument 1"), event.argument1).background = warningBackground;
        rows.add(QStringLiteral("Argument 2"), event.argument2).background = warningBackground;
        rows.add(QStringLiteral("Current Task"), currentTask);
    } else if (event.type == EventType::UserMarker) {
        rows.add(QStringLiteral("User Defined Value 1"), event.argument1);
        rows.add(QStringLiteral("User Defined Value 2"), event.argument2);
        rows.add(QStringLiteral("Current Task"), currentTask);
    } else if (EventType::isLoss(event.type)) {
        rows.add(QStringLiteral("Type"), info.name, typeIcon);
        // The lost count is shown unsigned and always on the warning background.
        rows.add(QStringLiteral("Events Lost"), quint32(event.argument1)).background = warningBackground;
        rows.add(QStringLiteral("Lost Since"), QString::number(event.argument2) + unitSuffix + QStringLiteral(" before"));
        rows.add(QStringLiteral("Current Task"), currentTask);
    } else if (event.isMarker) {
        // The low 16 bits show first and the high part in brackets, e.g. 0x00020005 shows as "5
        // (2)".
        const quint32 sequence = quint32(event.argument2);
        rows.add(QStringLiteral("Type"), info.name, typeIcon);
        // The sender is always named as a task: argument1 is its id and argument3 its node, and
        // service 0 is never consulted because alwaysTask short-circuits the lookup.
        rows.add(QStringLiteral("Sender Task"), peerText(event.argument1, event.argument3, 0, true));
        rows.add(QStringLiteral("Sequence Number"),
                 QStringLiteral("%1 (%2)").arg(sequence & 0xFFFF).arg(sequence >> 16));
        rows.add(QStringLiteral("Current Task"), currentTask);
    } else if (event.type == EventType::TaskSwitch) {
        rows.add(QStringLiteral("Type"), info.name, typeIcon);
        rows.add(QStringLiteral("Task/Hub ID"), targetText(event));
        rows.add(QStringLiteral("Current Task"), currentTask);
    } else {
        // argument1 names the service, whose name and icon fill the Service row.
        const NodeService &service = serviceInfo(event.argument1);
        rows.add(QStringLiteral("Type"), info.name, typeIcon);
        rows.add(QStringLiteral("Service"), service.name, service.iconPath);
        rows.add(QStringLiteral("Task/Hub ID"), targetText(event));
        rows.add(QStringLiteral("Current Task"), currentTask);
    }
    return rows.rows();
}

std::optional<PropertyList> Task::properties(int category, int data1, int)
{
    if (category == TASK) {
        RowFiller rows(4);
        rows.add(QStringLiteral("Category"), QStringLiteral("TASK"), ":/interface/resources/task_16.png");
        rows.add(QStringLiteral("Name"), name());
        // A negative id shows as "?".
        rows.add(QStringLiteral("ID"), id() < 0 ? QStringLiteral("?") : QString::number(id()));
        rows.add(QStringLiteral("Task Role"), roleName());
        return rows.rows();
    }
    // Task events are described by the owning node; a task without a node, and any other category,
    // gives nullopt.
    if (category == TASK_EVENT && node())
        return node()->eventProperties(*this, data1);
    return std::nullopt;
}

std::optional<PropertyList> Hub::properties(int, int, int)
{
    // Hubs answer the same three rows whatever category is asked.
    RowFiller rows(3);
    rows.add(QStringLiteral("Category"), QStringLiteral("HUB"), ":/interface/resources/hub_16.png");
    rows.add(QStringLiteral("Name"), name());
    rows.add(QStringLiteral("ID"), id());
    return rows.rows();
}

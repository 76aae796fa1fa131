// The label/value rows every selectable item shows in the property browser.

#include "eventrange.h"
#include "node.h"
#include "nodeitem.h"
#include "project.h"
#include "workspace.h"

#include <QBrush>
#include <QIcon>
#include <QTableWidget>

#include <cstdlib>

namespace {

const QString unitSuffix = QStringLiteral(" usec");

// Fills a two-column table row by row.
class PropertyRows
{
public:
    PropertyRows(QTableWidget *table, int rowCount) : m_table(table)
    {
        m_table->clearContents();
        m_table->setRowCount(rowCount);
    }

    ~PropertyRows()
    {
        m_table->resizeRowsToContents();
        m_table->resizeColumnToContents(0);
    }

    QTableWidgetItem *add(const QString &label, const QString &value, const QIcon &icon = QIcon())
    {
        auto *labelItem = new QTableWidgetItem(label);
        labelItem->setForeground(QBrush(Qt::darkGray, Qt::SolidPattern));
        labelItem->setFlags(Qt::ItemIsEnabled);
        auto *valueItem = new QTableWidgetItem(icon, value);
        valueItem->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(m_row, 0, labelItem);
        m_table->setItem(m_row, 1, valueItem);
        ++m_row;
        return valueItem;
    }

    QTableWidgetItem *add(const QString &label, qint64 value) { return add(label, QString::number(value)); }

private:
    QTableWidget *m_table;
    int m_row = 0;
};

QIcon resourceIcon(const char *path)
{
    return QIcon(QString::fromLatin1(path));
}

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

QString bracketed(qint32 id, const QString &name)
{
    return QLatin1Char('[') + QString::number(id) + QLatin1String("] ") + name;
}

}

void Project::showProperties(int, QTableWidget *table, int, int)
{
    if (!table)
        return;
    PropertyRows rows(table, 3);
    rows.add(QStringLiteral("Category"), QStringLiteral("PROJECT"), resourceIcon(":/interface/resources/node_area_16.png"));
    rows.add(QStringLiteral("Path"), m_path);
    rows.add(QStringLiteral("Nodes"), m_nodes.size());
}

void Node::showProperties(int category, QTableWidget *table, int data1, int data2)
{
    if (!table)
        return;
    switch (category) {
    case NODE: {
        PropertyRows rows(table, 9);
        rows.add(QStringLiteral("Category"), QStringLiteral("NODE"), resourceIcon(":/interface/resources/node_16.png"));
        rows.add(QStringLiteral("Trace File"), m_fileName);
        rows.add(QStringLiteral("Source"), sourceName(m_source));
        rows.add(QStringLiteral("Name"), m_name);
        rows.add(QStringLiteral("ID"), m_id);
        rows.add(QStringLiteral("Tasks"), m_tasks.size());
        rows.add(QStringLiteral("Hubs"), m_hubs.size());
        rows.add(QStringLiteral("Events"), qint64(m_events.size()));
        rows.add(QStringLiteral("SyncMarkes"), QStringLiteral("%1 [%2 - %3]")
                                                   .arg(m_packetIndex.size())
                                                   .arg(m_firstSequenceNumber)
                                                   .arg(m_lastSequenceNumber));
        break;
    }
    case TASKS: {
        PropertyRows rows(table, 2);
        rows.add(QStringLiteral("Category"), QStringLiteral("TASKS"), resourceIcon(":/interface/resources/tasks_16.png"));
        rows.add(QStringLiteral("Tasks"), m_tasks.size());
        break;
    }
    case HUBS: {
        PropertyRows rows(table, 2);
        rows.add(QStringLiteral("Category"), QStringLiteral("HUBS"), resourceIcon(":/interface/resources/hubs_16.png"));
        rows.add(QStringLiteral("Hubs"), m_hubs.size());
        break;
    }
    case TASK_EVENT_RANGE:
        showEventRange(table, data1, data2);
        break;
    default:
        break;
    }
}

void Node::showEventRange(QTableWidget *table, int first, int last)
{
    const qint64 count = qint64(m_events.size());
    if (first < 0 || last < 0 || first >= count || last >= count) {
        PropertyRows rows(table, 0);
        return;
    }
    const qint64 duration = eventRangeDuration(m_events, first, last);
    PropertyRows rows(table, 3);
    rows.add(QStringLiteral("Category"), QStringLiteral("TASK_EVENT_RANGE"), resourceIcon(":/interface/resources/event_16.png"));
    rows.add(QStringLiteral("Selected"), std::abs(qint64(last) - qint64(first)) + 1);
    rows.add(QStringLiteral("Total duration"), QString::number(duration) + unitSuffix);
}

QString Node::itemName(qint32 id, bool task) const
{
    if (task) {
        const QSharedPointer<Task> found = m_tasks.value(id);
        return found ? found->name() : QString();
    }
    const QSharedPointer<Hub> found = m_hubs.value(id);
    return found ? found->name() : QString();
}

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
    if (event.argument3 != m_id)
        return peerText(event.argument2, event.argument3, event.argument1, false);
    return bracketed(event.argument2, itemName(event.argument2, serviceInfo(event.argument1).targetsTask));
}

void Node::showEvent(QTableWidget *table, const Task &task, int index)
{
    if (index < 0 || std::size_t(index) >= m_events.size()) {
        PropertyRows rows(table, 0);
        return;
    }
    const NodeEvent &event = m_events[std::size_t(index)];
    PropertyRows rows(table, event.type == EventType::TaskSwitch ? 6 : 7);

    if (!event.isMarker)
        rows.add(QStringLiteral("Category"), QStringLiteral("TASK_EVENT"), resourceIcon(":/interface/resources/event_16.png"));
    else if (event.type == EventType::UserMarker)
        rows.add(QStringLiteral("Category"), QStringLiteral("USER_MARKER"), resourceIcon(":/sysevents/resources/user_marker.png"));
    else
        rows.add(QStringLiteral("Category"), QStringLiteral("SYNC_MARKER"), resourceIcon(":/interface/resources/sync_marker_icon.png"));
    rows.add(QStringLiteral("Timestamp"), QString::number(event.timestamp) + unitSuffix);
    rows.add(QStringLiteral("Duration"), QString::number(event.duration) + unitSuffix);

    const QString currentTask = bracketed(event.argument4, task.name());
    const SysEventInfo &info = catalog().sysEventInfo(event.type);
    const QIcon typeIcon(info.icon);

    if (!isDecoded(event)) {
        const QBrush warning(QColor(0xFF5555));
        rows.add(QStringLiteral("Argument 1"), event.argument1)->setBackground(warning);
        rows.add(QStringLiteral("Argument 2"), event.argument2)->setBackground(warning);
        rows.add(QStringLiteral("Current Task"), currentTask);
    } else if (event.type == EventType::UserMarker) {
        rows.add(QStringLiteral("User Defined Value 1"), event.argument1);
        rows.add(QStringLiteral("User Defined Value 2"), event.argument2);
        rows.add(QStringLiteral("Current Task"), currentTask);
    } else if (event.isMarker) {
        const quint32 sequence = quint32(event.argument2);
        rows.add(QStringLiteral("Type"), info.name, typeIcon);
        rows.add(QStringLiteral("Sender Task"), peerText(event.argument1, event.argument3, 0, true));
        rows.add(QStringLiteral("Sequence Number"),
                 QStringLiteral("%1 (%2)").arg(sequence & 0xFFFF).arg(sequence >> 16));
        rows.add(QStringLiteral("Current Task"), currentTask);
    } else if (event.type == EventType::TaskSwitch) {
        rows.add(QStringLiteral("Type"), info.name, typeIcon);
        rows.add(QStringLiteral("Task/Hub ID"), targetText(event));
        rows.add(QStringLiteral("Current Task"), currentTask);
    } else {
        const NodeService &service = serviceInfo(event.argument1);
        rows.add(QStringLiteral("Type"), info.name, typeIcon);
        rows.add(QStringLiteral("Service"), service.name, QIcon(service.icon));
        rows.add(QStringLiteral("Task/Hub ID"), targetText(event));
        rows.add(QStringLiteral("Current Task"), currentTask);
    }
}

void Task::showProperties(int category, QTableWidget *table, int data1, int)
{
    if (!table)
        return;
    if (category == TASK) {
        PropertyRows rows(table, 4);
        rows.add(QStringLiteral("Category"), QStringLiteral("TASK"), resourceIcon(":/interface/resources/task_16.png"));
        rows.add(QStringLiteral("Name"), name());
        rows.add(QStringLiteral("ID"), id() < 0 ? QStringLiteral("?") : QString::number(id()));
        rows.add(QStringLiteral("Task Role"), roleName());
    } else if (category == TASK_EVENT && node()) {
        node()->showEvent(table, *this, data1);
    }
}

void Hub::showProperties(int, QTableWidget *table, int, int)
{
    if (!table)
        return;
    PropertyRows rows(table, 3);
    rows.add(QStringLiteral("Category"), QStringLiteral("HUB"), resourceIcon(":/interface/resources/hub_16.png"));
    rows.add(QStringLiteral("Name"), name());
    rows.add(QStringLiteral("ID"), id());
}

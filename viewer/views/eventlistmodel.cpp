/*
 * Serves one node's events as a flat six-column table. Each row is mapped through EventRows to the
 * event's index in the node, and the cell for each role (text, icon, tool tip, background) is
 * built on each call. Rows are appended in place when the node gains events and rebuilt when the
 * filter changes. A null node gives an empty table that never changes.
 */
#include "eventlistmodel.h"

#include "catalog.h"
#include "node.h"

#include <QBrush>

namespace {

// The columns are number, timestamp, type, argument 1, argument 2 and timecut, in that order.
constexpr int ColumnCount = 6;

bool isPacketGroup(qint32 type)
{
    // Sync markers are shown in the same way as packets.
    return type == EventType::SyncMarker || EventType::isPacket(type);
}

QString packetNumbers(qint32 argument2)
{
    // The value is cast to unsigned so the shift brings in no sign bits. Example: 0x00030010 gives
    // "16 (3)", and -1 gives "65535 (65535)".
    const quint32 value = quint32(argument2);
    return QString::number(value & 0xFFFF) + QStringLiteral(" (") + QString::number(value >> 16) + QLatin1Char(')');
}

QVariant pixmapOrNothing(const QPixmap &pixmap)
{
    // A null pixmap becomes an empty variant, so no blank decoration is drawn.
    return pixmap.isNull() ? QVariant() : QVariant(pixmap);
}

}

EventListModel::EventListModel(Node *node, QObject *parent)
    : QAbstractItemModel(parent), m_node(node), m_rows(node ? EventRows(*node, {}) : EventRows())
{
    if (node)
        connect(node, &Node::eventsAppended, this, &EventListModel::on_eventsAppended);
}

void EventListModel::on_eventsAppended()
{
    // New rows are built in a copy so the model still reports the old count until beginInsertRows
    // has run. Example: 10 rows plus 3 added inserts rows 10 to 12.
    EventRows rows = m_rows;
    const int first = rows.count();
    const int added = rows.extend(*m_node, m_filter);
    if (added == 0) {
        // The copy is still kept when nothing was added, since extend may have changed its state.
        m_rows = std::move(rows);
        return;
    }
    beginInsertRows(QModelIndex(), first, first + added - 1);
    m_rows = std::move(rows);
    endInsertRows();
}

void EventListModel::setFilter(const EventFilter &filter)
{
    // Without a node the filter is dropped, not stored.
    if (!m_node)
        return;
    beginResetModel();
    m_filter = filter;
    m_rows = EventRows(*m_node, filter);
    endResetModel();
}

// The table is flat: any parent addresses the same rows; positions outside
// the table give an invalid index.
QModelIndex EventListModel::index(int row, int column, const QModelIndex &) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex EventListModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int EventListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no children, which keeps the table flat.
    return parent.isValid() || !m_node ? 0 : m_rows.count();
}

int EventListModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

// The invalid index stands for the table itself, which is no item.
Qt::ItemFlags EventListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant EventListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char *const texts[ColumnCount] = {"#", "Ts (usec)", "Tp", "Arg1", "Arg2", "Tc"};
    static const char *const toolTips[ColumnCount] = {
        "Event number",
        "Event timestamp",
        "Event type",
        "Argument 1 (ServiceID or NodeID)",
        "Argument 2 (TaskID or HubID or SeqNumber)",
        "Event timecut (total task execution time at this moment)"};
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(texts[section]);
    if (role == Qt::ToolTipRole)
        return QString::fromLatin1(toolTips[section]);
    return QVariant();
}

QVariant EventListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_node || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    // "#" shows this index plus one, so numbering starts at 1 and stays the event's own number
    // under a filter.
    const int eventIndex = m_rows.eventAt(index.row());
    const NodeEvent &event = m_node->events()[std::size_t(eventIndex)];
    const bool decoded = isDecoded(event);
    const bool packet = isPacketGroup(event.type);
    const Catalog &catalog = m_node->catalog();

    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return QString::number(eventIndex + 1);
        case 1: return QString::number(event.timestamp);
        // Decoded events show their type as an icon (see DecorationRole); only undecoded ones show
        // the raw number.
        case 2: return decoded ? QVariant() : QVariant(QString::number(event.type));
        case 3:
            if (!decoded)
                return QVariant();
            // Packets show the task with its node in brackets, from argument3; user markers show
            // their value, losses show an unsigned count, and other types show only a service
            // icon.
            if (packet)
                return QString::number(event.argument1) + QStringLiteral(" [") + QString::number(event.argument3)
                    + QLatin1Char(']');
            if (event.type == EventType::UserMarker)
                return QString::number(event.argument1);
            if (EventType::isLoss(event.type))
                return QString::number(quint32(event.argument1));
            return QVariant();
        case 4:
            if (!decoded)
                return QString::number(event.argument2);
            if (packet)
                return packetNumbers(event.argument2);
            if (EventType::isLoss(event.type))
                return QString::number(event.argument2);
            // The node in brackets is left out when it is this node. Example: argument2 5,
            // argument3 2, node id 1 gives "5 [2]".
            if (event.argument3 == m_node->id())
                return QString::number(event.argument2);
            return QString::number(event.argument2) + QStringLiteral(" [") + QString::number(event.argument3)
                + QLatin1Char(']');
        case 5: return QString::number(event.timecut);
        default: return QVariant();
        }
    case Qt::DecorationRole:
        if (index.column() == 2) {
            const SysEventInfo &info = catalog.sysEventInfo(event.type);
            return info.known ? pixmapOrNothing(info.icon) : QVariant();
        }
        // Every decoded type except task switches, packets and losses gets the icon of the service
        // in argument 1.
        if (index.column() == 3 && decoded && event.type != EventType::TaskSwitch && !packet
            && !EventType::isLoss(event.type))
            return pixmapOrNothing(m_node->serviceInfo(event.argument1).icon);
        return QVariant();
    case Qt::ToolTipRole:
        switch (index.column()) {
        case 2: return catalog.sysEventInfo(event.type).name;
        case 3:
            if (packet)
                return QStringLiteral("TaskID[NodeID]");
            if (EventType::isLoss(event.type))
                return QStringLiteral("Events lost");
            if (event.type == EventType::TaskSwitch)
                return QVariant();
            return m_node->serviceInfo(event.argument1).name;
        case 4:
            if (packet)
                return QStringLiteral("Packet Sequence Number");
            if (EventType::isLoss(event.type))
                return QStringLiteral("Lost interval before this event (usec)");
            if (event.type == EventType::TaskSwitch)
                return QStringLiteral("TaskID to switch");
            return QVariant();
        default: return QVariant();
        }
    case Qt::BackgroundRole:
        // Undecoded events are red; other events take the colour of the task in argument4 when the
        // node has that task, and no background otherwise.
        if (!decoded)
            return QBrush(QColor(0xFF, 0x55, 0x55));
        if (m_node->hasTask(event.argument4))
            return QBrush(m_node->tasks().value(event.argument4)->colour());
        return QVariant();
    default:
        return QVariant();
    }
}

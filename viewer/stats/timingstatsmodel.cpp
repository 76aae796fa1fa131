/*
 * Table model over a node's timing statistics: a row per task for its run slices, then a row per
 * request kind for its answered requests. Every query reads the node's statistics afresh, so the
 * model stores no rows and is simply reset when the node's events grow. isRequestRow, taskTiming,
 * kindTiming and summary map a row to its source, while lengths and eventsOf give a row's items
 * and the events an item spans. number feeds both the shown text and the sort role, so what a cell
 * shows and how it sorts agree.
 */
#include "timingstatsmodel.h"

#include "node.h"
#include "servicetable.h"
#include "timingstats.h"

namespace {

struct ColumnText
{
    const char *title;
    const char *toolTip;
};

// Indexed by section in headerData, so the entries follow the column order.
const ColumnText Columns[TimingStatsModel::ColumnCount] = {
    {"Task", "The task that ran or asked"},
    {"Measures", "Run slices: from being switched in to being switched out. A request: from the task's "
                 "L1_SERVICE_REQUEST to its L1_SERVICE_COMPLETED, by service and hub or task addressed"},
    {"Count", "Whole run slices, or requests answered in time"},
    {"Min (µs)", "The shortest, in microseconds"},
    {"Avg (µs)", "The average, in microseconds"},
    {"Median (µs)", "The median (the lower middle one of an even count), in microseconds"},
    {"95% (µs)", "The 95th percentile (nearest rank), in microseconds"},
    {"Max (µs)", "The longest, in microseconds"},
    {"Total (µs)", "All of them together, in microseconds"},
    {"Timed out", "Requests answered when their time limit ran out, counted apart"},
    {"Unfinished", "Run slices cut by the trace's start or end; requests still open when the trace ends or "
                   "begun before it. Counted apart"},
};

QString microseconds(qint64 value)
{
    return QString::number(value);
}

}

TimingStatsModel::TimingStatsModel(const Node *node, QObject *parent) : QAbstractTableModel(parent), m_node(node)
{
    // A followed node's statistics are worked out anew: every row may change.
    connect(node, &Node::eventsAppended, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int TimingStatsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    const TimingStats &stats = m_node->timingStats();
    return int(stats.tasks().size() + stats.requestKinds().size());
}

int TimingStatsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

bool TimingStatsModel::isRequestRow(int row) const
{
    // Rows past the tasks are request rows: with 4 tasks, row 4 is request kind 0.
    return std::size_t(row) >= m_node->timingStats().tasks().size();
}

const TaskTiming &TimingStatsModel::taskTiming(int row) const
{
    return m_node->timingStats().tasks()[std::size_t(row)];
}

const RequestKindTiming &TimingStatsModel::kindTiming(int row) const
{
    const TimingStats &stats = m_node->timingStats();
    return stats.requestKinds()[std::size_t(row) - stats.tasks().size()];
}

QString TimingStatsModel::itemNoun(int row) const
{
    return isRequestRow(row) ? QStringLiteral("request") : QStringLiteral("slice");
}

const DurationSummary &TimingStatsModel::summary(int row) const
{
    return isRequestRow(row) ? kindTiming(row).answered : taskTiming(row).slices;
}

std::vector<TimedItem> TimingStatsModel::lengths(int row) const
{
    const TimingStats &stats = m_node->timingStats();
    return isRequestRow(row) ? stats.answeredRequests(kindTiming(row)) : stats.wholeSlices(taskTiming(row).task);
}

std::pair<int, int> TimingStatsModel::eventsOf(int row, qint32 item) const
{
    const TimingStats &stats = m_node->timingStats();
    // item is an index into the timeline's slices on a task row and into the requests on a request
    // row.
    if (!isRequestRow(row)) {
        const RunSlice &slice = stats.timeline().slices()[std::size_t(item)];
        return {slice.firstEvent, slice.lastEvent};
    }
    const ServiceRequest &request = stats.requests()[std::size_t(item)];
    // A request without its request event starts at event 0; one without completion ends at the
    // last event.
    const int last = int(m_node->events().size()) - 1;
    return {request.requestEvent >= 0 ? request.requestEvent : 0,
            request.completionEvent >= 0 ? request.completionEvent : last};
}

QString TimingStatsModel::taskLabel(qint32 task) const
{
    // A task id the node doesn't know still shows its number, with no name.
    const QSharedPointer<Task> known = m_node->tasks().value(task);
    return QLatin1Char('[') + QString::number(task) + QLatin1String("] ") + (known ? known->name() : QString());
}

// The service as the file names it and what it addressed: a hub or a task
// of this node by its label, one of another node by number.
QString TimingStatsModel::measureText(int row) const
{
    if (!isRequestRow(row))
        return QStringLiteral("run slices");
    const RequestKind &kind = kindTiming(row).kind;
    const QString service = m_node->services().value(qint16(kind.service)).name;
    const bool hub = ServiceTable(m_node->services()).targetsHub(kind.service);
    QString target;
    // A target on another node is given by numbers only.
    if (kind.targetNode != m_node->id()) {
        target = QStringLiteral("%1 %2 of node %3")
                     .arg(hub ? QStringLiteral("hub") : QStringLiteral("task"))
                     .arg(kind.target)
                     .arg(kind.targetNode);
    } else if (hub) {
        const QSharedPointer<Hub> known = m_node->hubs().value(kind.target);
        target = QLatin1Char('[') + QString::number(kind.target) + QLatin1String("] ")
               + (known ? known->name() : QStringLiteral("hub"));
    } else {
        target = taskLabel(kind.target);
    }
    return service + QStringLiteral(" to ") + target;
}

// The number a cell shows or sorts by; an invalid value where nothing is
// counted or measured.
QVariant TimingStatsModel::number(int row, int column) const
{
    const DurationSummary &lengths = summary(row);
    // Min to max need at least one length; count and total show even when zero.
    const bool measured = lengths.count > 0;
    switch (column) {
    case CountColumn: return lengths.count;
    case MinColumn: return measured ? QVariant(lengths.min) : QVariant();
    case AverageColumn: return measured ? QVariant(lengths.average) : QVariant();
    case MedianColumn: return measured ? QVariant(lengths.median) : QVariant();
    case P95Column: return measured ? QVariant(lengths.p95) : QVariant();
    case MaxColumn: return measured ? QVariant(lengths.max) : QVariant();
    case TotalColumn: return lengths.total;
    case TimedOutColumn:
        // Task rows have no time-outs; a request kind whose time-outs this trace cannot see shows
        // nothing, and its tool tip says why.
        if (!isRequestRow(row) || !kindTiming(row).timeOutsVisible)
            return QVariant();
        return kindTiming(row).timedOut;
    case UnfinishedColumn:
        if (!isRequestRow(row))
            return taskTiming(row).cutSlices;
        // Open and begun-before-trace requests are summed here; the tool tip gives them apart.
        return kindTiming(row).open + kindTiming(row).begunBeforeTrace;
    default: return QVariant();
    }
}

QVariant TimingStatsModel::data(const QModelIndex &index, int role) const
{
    // Indexes past the statistics give nothing rather than reading out of range.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    // The task is the running one on a slice row and the asking one on a request row.
    const qint32 task = isRequestRow(row) ? kindTiming(row).kind.task : taskTiming(row).task;

    switch (role) {
    case Qt::DisplayRole:
        if (column == TaskColumn)
            return taskLabel(task);
        if (column == MeasureColumn)
            return measureText(row);
        if (const QVariant value = number(row, column); value.isValid()) {
            // Only the average has a fraction and shows one decimal; the other numbers are whole
            // microseconds.
            return column == AverageColumn ? QString::number(value.toDouble(), 'f', 1)
                                           : microseconds(value.toLongLong());
        }
        return QString();
    case SortRole:
        if (column == TaskColumn)
            return task;
        if (column == MeasureColumn)
            return measureText(row);
        // Nothing measured sorts before every number.
        return number(row, column).isValid() ? number(row, column) : QVariant(-1);
    case Qt::TextAlignmentRole:
        return column >= CountColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ToolTipRole:
        if (column == TimedOutColumn && isRequestRow(row) && !kindTiming(row).timeOutsVisible)
            return QStringLiteral("A request that waits on another node times out there: this node's trace "
                                  "cannot tell, and counts it as answered.");
        if (column == UnfinishedColumn && isRequestRow(row)) {
            return QStringLiteral("Open when the trace ends: %1; begun before it: %2")
                .arg(kindTiming(row).open)
                .arg(kindTiming(row).begunBeforeTrace);
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TimingStatsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers have text; rows are given none.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(Columns[section].title);
    if (role == Qt::ToolTipRole)
        return QString::fromUtf8(Columns[section].toolTip);
    return QVariant();
}

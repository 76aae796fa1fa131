#pragma once

#include "durationsummary.h"

#include <QAbstractTableModel>

#include <utility>
#include <vector>

class Node;
struct RequestKindTiming;
struct TaskTiming;

// A node's timing statistics as one table: a row for the run slices of each
// task, then a row for each task and kind of request it made (service and
// hub or task addressed), each with the count, extremes, average,
// percentiles and total of its lengths, and what was left out of them.
// Read-only; the node must outlive the model. Every cell also gives a
// number to sort by under SortRole.
class TimingStatsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        TaskColumn,
        MeasureColumn,
        CountColumn,
        MinColumn,
        AverageColumn,
        MedianColumn,
        P95Column,
        MaxColumn,
        TotalColumn,
        TimedOutColumn,
        UnfinishedColumn,
        ColumnCount
    };
    // The cell's value as a number (text columns: their text), for sorting.
    static constexpr int SortRole = Qt::UserRole;

    explicit TimingStatsModel(const Node *node, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const Node *node() const { return m_node; }

    // Precondition for the functions below: 0 <= row < rowCount().
    bool isRequestRow(int row) const;
    // "slice" or "request": what one length of the row measures.
    QString itemNoun(int row) const;
    // The row's summary (of whole slices, or of requests answered in time).
    const DurationSummary &summary(int row) const;
    // The lengths behind the summary, each with its item (a run slice or a
    // request of the node's TimingStats), in trace order.
    std::vector<TimedItem> lengths(int row) const;
    // The events of one item of the row, first and last, both included.
    std::pair<int, int> eventsOf(int row, qint32 item) const;

private:
    const TaskTiming &taskTiming(int row) const;
    const RequestKindTiming &kindTiming(int row) const;
    QString taskLabel(qint32 task) const;
    QString measureText(int row) const;
    QVariant number(int row, int column) const;

    const Node *m_node;
};

#pragma once

#include "eventrows.h"

#include <QAbstractItemModel>

class Node;

// One node's events as a read-only table of six columns, one row per event
// the list shows (EventRows: every event, or those its filter lets through;
// "#" is always the event's own number). Every cell is computed on request
// from the node; nothing is cached. The model signals a reset when its
// filter changes, and inserted rows when a followed node gains events.
class EventListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit EventListModel(Node *node, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Node *node() const { return m_node; }

    void setFilter(const EventFilter &filter);
    const EventFilter &filter() const { return m_filter; }
    const EventRows &rows() const { return m_rows; }

private:
    void on_eventsAppended();

    Node *m_node;
    EventFilter m_filter;
    EventRows m_rows;
};

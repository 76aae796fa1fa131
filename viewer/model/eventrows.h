#pragma once

#include <QSet>
#include <QtGlobal>

#include <vector>

class Node;
struct NodeEvent;

// What the user hid from a node's event list: the events of some tasks
// (by the task current after the event) and of some event types.
struct EventFilter
{
    QSet<qint32> hiddenTasks;
    QSet<qint32> hiddenTypes;

    bool isEmpty() const { return hiddenTasks.isEmpty() && hiddenTypes.isEmpty(); }
    bool accepts(const NodeEvent &event) const;
};

// The rows the event list shows for one node under a filter: event indices
// in file order. This is the one definition of the list's content; whatever
// works on "the events in the list" (the list model, find, an export of the
// list) goes through it. Without a filter a row is its event's index and
// nothing is stored.
class EventRows
{
public:
    EventRows() = default;
    EventRows(const Node &node, const EventFilter &filter);

    int count() const { return m_all ? m_eventCount : int(m_events.size()); }
    // Precondition: 0 <= row < count().
    int eventAt(int row) const { return m_all ? row : m_events[std::size_t(row)]; }
    // The row of the event, or -1 when the filter hides it.
    int rowOf(int event) const;
    // The row of the first shown event at or after the given one (count()
    // when there is none): where the list stands for an event it hides.
    int rowAtOrAfter(int event) const;
    bool showsEveryEvent() const { return m_all; }
    // Takes in the events the node gained since the rows were made, as the
    // filter lets them through; returns the rows added.
    int extend(const Node &node, const EventFilter &filter);

private:
    bool m_all = true;
    int m_eventCount = 0;
    std::vector<int> m_events;
};

#pragma once

#include <QHash>
#include <QtGlobal>

#include <vector>

class Node;
struct NodeEvent;

// A node's events split by the task that is current after each of them
// (argument4): the events that paint as bars, and the marker and packet
// events that paint as lines; loss events apart, as they mark the node's
// rows as a whole. Indices ascend, so a task row finds the events
// of any pixel column by bisection instead of walking every event in view;
// the start times sit beside the indices so that the bisection reads a
// compact array instead of the whole event records.
class TaskEventIndex
{
public:
    struct List
    {
        std::vector<int> events;
        std::vector<quint32> relTimes;
        std::vector<float> logPositions;

        void append(int index, const NodeEvent &event);
        std::size_t size() const { return events.size(); }
        // Position of the first entry whose event index is at least index.
        std::size_t lowerBound(int index) const;
    };

    struct Lane
    {
        List bars;
        List markers;
    };

    explicit TaskEventIndex(const Node &node);

    // Takes in the events the node gained since: a followed node's earlier
    // events keep their start times, so their entries stay as they are.
    void extend(const Node &node);

    // The lane of a task; empty for a task without events.
    const Lane &lane(qint32 taskId) const;
    // The marker and packet events of all tasks.
    const List &markers() const { return m_markers; }
    // The bar events of all tasks.
    const List &bars() const { return m_bars; }
    // The loss events.
    const List &losses() const { return m_losses; }

private:
    QHash<qint32, Lane> m_lanes;
    List m_markers;
    List m_bars;
    List m_losses;
    Lane m_empty;
    std::size_t m_indexed = 0;   // events taken in so far
};

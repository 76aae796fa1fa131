/*
 * Builds the list of event indices that a filter lets through, grows it as the node gains events,
 * and maps between event indices and rows. With an empty filter nothing is stored, and a row
 * equals its event index.
 */
#include "eventrows.h"

#include "node.h"
#include "nodeevent.h"

#include <algorithm>

bool EventFilter::accepts(const NodeEvent &event) const
{
    return !hiddenTasks.contains(event.argument4) && !hiddenTypes.contains(event.type);
}

// m_all is fixed here from the filter, so extend() must be given the same filter.
EventRows::EventRows(const Node &node, const EventFilter &filter) : m_all(filter.isEmpty())
{
    extend(node, filter);
}

int EventRows::extend(const Node &node, const EventFilter &filter)
{
    const int before = count();
    // Only events past the ones already seen are tested, so m_events stays ascending, which the
    // binary search in rowAtOrAfter needs.
    const int first = m_eventCount;
    m_eventCount = int(node.events().size());
    if (!m_all) {
        const std::vector<NodeEvent> &events = node.events();
        for (int i = first; i < m_eventCount; ++i) {
            if (filter.accepts(events[std::size_t(i)]))
                m_events.push_back(i);
        }
    }
    return count() - before;
}

int EventRows::rowAtOrAfter(int event) const
{
    if (m_all)
        return std::clamp(event, 0, m_eventCount);
    return int(std::lower_bound(m_events.begin(), m_events.end(), event) - m_events.begin());
}

int EventRows::rowOf(int event) const
{
    const int row = rowAtOrAfter(event);
    // With shown events 2, 5, 9: event 5 gives row 1, and event 6 lands on row 2 (event 9) and so
    // gives -1.
    return row < count() && eventAt(row) == event ? row : -1;
}

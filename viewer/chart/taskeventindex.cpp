/*
 * Builds the index a step at a time: extend walks only the events after m_indexed. A loss event
 * goes into m_losses alone, and every other event goes both into its task's lane and into the
 * all-task bars or markers list. Appending in event order keeps each list's indices ascending, as
 * lowerBound needs.
 */
#include "taskeventindex.h"

#include "catalog.h"
#include "node.h"

#include <algorithm>

void TaskEventIndex::List::append(int index, const NodeEvent &event)
{
    events.push_back(index);
    relTimes.push_back(event.relTime);
    logPositions.push_back(event.logPos);
}

std::size_t TaskEventIndex::List::lowerBound(int index) const
{
    return std::size_t(std::lower_bound(events.begin(), events.end(), index) - events.begin());
}

TaskEventIndex::TaskEventIndex(const Node &node)
{
    extend(node);
}

void TaskEventIndex::extend(const Node &node)
{
    const std::vector<NodeEvent> &events = node.events();
    for (std::size_t i = m_indexed; i < events.size(); ++i) {
        const NodeEvent &event = events[i];
        if (EventType::isLoss(event.type)) {
            m_losses.append(int(i), event);
            continue;
        }
        // operator[] creates the lane the first time a task id is seen.
        Lane &lane = m_lanes[event.argument4];
        if (EventType::isMarker(event.type) || EventType::isPacket(event.type)) {
            lane.markers.append(int(i), event);
            m_markers.append(int(i), event);
        } else {
            lane.bars.append(int(i), event);
            m_bars.append(int(i), event);
        }
    }
    m_indexed = events.size();
}

const TaskEventIndex::Lane &TaskEventIndex::lane(qint32 taskId) const
{
    const auto it = m_lanes.constFind(taskId);
    // An unknown task gets the shared empty lane, so a lookup never inserts.
    return it == m_lanes.cend() ? m_empty : *it;
}

/*
 * Measures the time spanned by a run of a node's events from their time stamps.
 */
#include "eventrange.h"

#include <cstdlib>

qint64 eventRangeDuration(const std::vector<NodeEvent> &events, int first, int last)
{
    // The event after last marks its end; the node's final event has none, so its own stamp is
    // used.
    const std::size_t end = std::size_t(last) + 1 < events.size() ? std::size_t(last) + 1 : std::size_t(last);
    return std::abs(qint64(qint32(events[end].timestamp - events[std::size_t(first)].timestamp)));
}

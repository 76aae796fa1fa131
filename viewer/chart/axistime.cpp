#include "axistime.h"

#include <algorithm>
#include <cmath>

namespace {

// The last event whose start (relTime or logPos) is at or before value, or
// the first event when value lies before every start.
std::size_t eventAtOrBefore(const std::vector<NodeEvent> &events, double value, bool logMode)
{
    const auto after = std::upper_bound(events.begin(), events.end(), value, [logMode](double v, const NodeEvent &e) {
        return v < (logMode ? double(e.logPos) : double(e.relTime));
    });
    return after == events.begin() ? 0 : std::size_t(after - events.begin()) - 1;
}

// The interval that holds value: the last event at or before it that closes
// an interval. A marker has no length; the interval it lies in is the one
// before it.
std::size_t closingAtOrBefore(const std::vector<NodeEvent> &events, double value, bool logMode)
{
    std::size_t i = eventAtOrBefore(events, value, logMode);
    while (i > 0 && events[i].isMarker)
        --i;
    return i;
}

}

namespace AxisTime {

double nodeTimeAt(const std::vector<NodeEvent> &events, double position, qint32 offset, bool logMode)
{
    if (!logMode)
        return position - offset;
    if (events.empty() || position <= double(events.front().logPos))
        return 0.0;
    const NodeEvent &event = events[closingAtOrBefore(events, position, true)];
    double time = event.relTime;
    if (event.logDuration > 0)
        time += std::min(1.0, (position - double(event.logPos)) / double(event.logDuration)) * double(event.duration);
    return time;
}

double axisPositionOf(const std::vector<NodeEvent> &events, double time, qint32 offset, bool logMode)
{
    if (!logMode)
        return time + offset;
    if (events.empty() || time <= double(events.front().relTime))
        return events.empty() ? 0.0 : double(events.front().logPos);
    const NodeEvent &event = events[closingAtOrBefore(events, time, false)];
    double position = event.logPos;
    if (event.duration > 0)
        position += std::min(1.0, (time - double(event.relTime)) / double(event.duration)) * double(event.logDuration);
    return position;
}

quint32 stampAt(const std::vector<NodeEvent> &events, double time)
{
    if (events.empty())
        return 0;
    const std::size_t i = eventAtOrBefore(events, std::max(time, 0.0), false);
    const NodeEvent &event = events[i];
    const qint64 since = std::llround(time - double(event.relTime));
    return event.timestamp + quint32(since);
}

}

#pragma once

#include "nodeevent.h"

#include <QtGlobal>

#include <algorithm>
#include <vector>

// Microseconds since a node's first event on a 64-bit axis: the chart's
// linear axis (relTime) continued past the 32-bit wrap at about 71.6 minutes.
using TraceTime = qint64;

// Gives a node's events their TraceTime, one event after the other in file
// order. The time is the event's relTime with three corrections:
// - events up to and including the first interval-closing event carry
//   relTime 0 after leading markers; they get their real distance to the
//   first event instead, so that no time is moved between tasks;
// - a step of more than half the 32-bit range backwards is the wrap of
//   relTime, and the axis goes on above 2^32;
// - any smaller step backwards (a clock that went back) holds the time where
//   it was: time never runs backwards on this axis.
class TraceClock
{
public:
    // Precondition: called once per event, in file order, from event 0.
    TraceTime advance(const NodeEvent &event)
    {
        quint32 rel = 0;
        if (!m_started) {
            m_started = true;
            m_firstStamp = event.timestamp;
        } else {
            rel = m_closed ? event.relTime : event.timestamp - m_firstStamp;
        }
        if (rel < m_lastRel && m_lastRel - rel > HalfRange)
            m_wraps += WrapLength;
        m_lastRel = rel;
        m_now = std::max(m_now, m_wraps + TraceTime(rel));
        if (!event.isMarker)
            m_closed = true;
        return m_now;
    }

    // The time of the latest event advanced over; 0 before the first.
    TraceTime now() const { return m_now; }

private:
    static constexpr quint32 HalfRange = 0x80000000u;
    static constexpr TraceTime WrapLength = TraceTime(1) << 32;

    bool m_started = false;
    bool m_closed = false;   // an interval-closing event has been passed
    quint32 m_firstStamp = 0;
    quint32 m_lastRel = 0;
    TraceTime m_wraps = 0;
    TraceTime m_now = 0;
};

// Passes once over a node's events in file order and hands each, with its
// index and TraceTime, to every visitor's onEvent(qint32, const NodeEvent &,
// TraceTime). Returns the time of the last event (0 for none).
template<typename... Visitors>
TraceTime forEachTimedEvent(const std::vector<NodeEvent> &events, Visitors &...visitors)
{
    TraceClock clock;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const TraceTime time = clock.advance(events[i]);
        (visitors.onEvent(qint32(i), events[i], time), ...);
    }
    return clock.now();
}

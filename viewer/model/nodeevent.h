#pragma once

#include <QtGlobal>

// One trace event with the data derived from it while loading.
struct NodeEvent
{
    quint32 timestamp = 0;   // microseconds
    quint32 relTime = 0;     // microseconds since the node's first event
    float logPos = 0;
    quint32 duration = 0;    // microseconds
    float logDuration = 0;
    qint32 type = 0;
    qint32 argument1 = 0;
    qint32 argument2 = 0;
    qint32 argument3 = 0;
    qint32 argument4 = 0;
    quint32 timecut = 0;     // total of the task current after this event
    quint32 isMarker = 0;
    quint8 known : 1;
    quint8 filled : 1;
    quint8 decoded : 1;
    quint8 tenths = 0;       // tenths of a µs beyond timestamp: the clocks tick every 0.1 µs

    static constexpr quint8 TenthsPerMicrosecond = 10;

    NodeEvent() : known(0), filled(0), decoded(0) {}
};

inline bool isDecoded(const NodeEvent &event)
{
    return event.known && event.filled && event.decoded;
}

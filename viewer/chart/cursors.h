#pragma once

#include "nodeevent.h"

#include <QColor>

#include <optional>
#include <vector>

// The two time cursors of a chart, A and B, and how a position snaps to the
// nearest event edge. Plain data and functions, checked without a window.

enum class TimeCursor { A, B };

// The cursors' times: µs on the chart's linear axis, whichever axis is
// shown, so that B - A is always a real duration.
struct TimeCursors
{
    std::optional<double> a;
    std::optional<double> b;

    std::optional<double> &operator[](TimeCursor which) { return which == TimeCursor::A ? a : b; }
    const std::optional<double> &operator[](TimeCursor which) const { return which == TimeCursor::A ? a : b; }
    // B - A when both are set.
    std::optional<double> delta() const
    {
        return a && b ? std::optional<double>(*b - *a) : std::nullopt;
    }
};

// The colour of a cursor's line and flag.
QColor cursorColour(TimeCursor which);

namespace CursorSnap {

// A cursor closer than this to an event edge, in pixels, lands on the edge.
constexpr int SnapPixels = 5;

// The event edge (a start or an end, on the axis of the mode, without the
// node's offset) nearest to position: the edges of the event running there
// and of its neighbours. None for a node without events.
std::optional<double> nearestEdge(const std::vector<NodeEvent> &events, double position, bool logMode);

// position moved onto edge when the two lie at most SnapPixels apart at
// scale pixels per unit; otherwise position.
double snapped(double position, const std::optional<double> &edge, double scale);

}

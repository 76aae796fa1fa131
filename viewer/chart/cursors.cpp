/*
 * Gives each time cursor its colour and snaps a cursor position to an event edge. nearestEdge
 * narrows the candidates to the event just before the clamped position and its two neighbours,
 * taking both start and end of each. snapped then uses the pixel distance to decide whether the
 * found edge replaces the position.
 */
#include "cursors.h"

#include "chartaxis.h"

#include <algorithm>
#include <cmath>

QColor cursorColour(TimeCursor which)
{
    return which == TimeCursor::A ? QColor(0xd0, 0x20, 0x20) : QColor(0x20, 0x60, 0xd0);
}

namespace CursorSnap {

std::optional<double> nearestEdge(const std::vector<NodeEvent> &events, double position, bool logMode)
{
    if (events.empty())
        return std::nullopt;
    // Clamping to the first and last starts keeps the search index inside the events for positions
    // before or after them.
    const double clamped = std::clamp(position, ChartAxis::start(events.front(), logMode),
                                      ChartAxis::start(events.back(), logMode));
    const int at = ChartAxis::firstStartAfter(events, 0, clamped, logMode) - 1;
    std::optional<double> best;
    const auto consider = [&](double edge) {
        // Only a strictly nearer edge replaces best, so on a tie the edge considered first stays.
        if (!best || std::abs(edge - position) < std::abs(*best - position))
            best = edge;
    };
    for (int i = std::max(at - 1, 0); i <= std::min(at + 1, int(events.size()) - 1); ++i) {
        const NodeEvent &event = events[std::size_t(i)];
        consider(ChartAxis::start(event, logMode));
        consider(ChartAxis::start(event, logMode) + ChartAxis::length(event, logMode));
    }
    return best;
}

double snapped(double position, const std::optional<double> &edge, double scale)
{
    // scale turns the distance into pixels: 0.4 units apart at 10 pixels per unit is 4 pixels,
    // within SnapPixels, so the edge is returned.
    if (!edge || std::abs(*edge - position) * scale > SnapPixels)
        return position;
    return *edge;
}

}

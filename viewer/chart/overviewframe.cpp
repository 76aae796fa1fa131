/*
 * Turns the chart's visible span into the overview frame's pixel columns and a press into a grip,
 * and turns drags back into spans: moved and centredAt shift a span and keep its length, while
 * resized moves one edge and leaves the other. All of them are pure functions over Geometry and
 * Span, so the strip calls gripAt on a press and then one span function on each move.
 */
#include "overviewframe.h"

#include <algorithm>
#include <cmath>

namespace OverviewFrame {

Columns frameColumns(const Geometry &geometry, const Span &visible)
{
    int left = int(std::floor(geometry.xOf(visible.from)));
    // Taking ceil minus one gives the last column the span touches. Example: with left 0, width
    // 100, end 1000 and span 100..110, the columns are 10..10, one wide, so they are widened to
    // 8..12.
    int right = int(std::ceil(geometry.xOf(visible.to))) - 1;
    if (right - left + 1 < MinWidth) {
        const int middle = (left + right) / 2;
        left = middle - MinWidth / 2;
        right = left + MinWidth - 1;
    }
    return {left, right};
}

Grip gripAt(const Geometry &geometry, const Span &visible, int x)
{
    const Columns frame = frameColumns(geometry, visible);
    const bool nearLeft = std::abs(x - frame.left) <= EdgeGrip;
    const bool nearRight = std::abs(x - frame.right) <= EdgeGrip;
    // A narrow frame is moved from its middle; its edges are grabbed outside.
    if (nearLeft && nearRight)
        return x < frame.left ? Grip::LeftEdge : x > frame.right ? Grip::RightEdge : Grip::Inside;
    if (nearLeft)
        return Grip::LeftEdge;
    if (nearRight)
        return Grip::RightEdge;
    // A press exactly on an edge was taken above, so the strict comparisons here only cover the
    // frame's interior.
    return x > frame.left && x < frame.right ? Grip::Inside : Grip::Outside;
}

Span moved(const Span &span, double delta, double end)
{
    const double length = span.length();
    // The upper bound never drops below zero, so a span longer than the axis pins to from 0 and
    // runs past end.
    const double from = std::clamp(span.from + delta, 0.0, std::max(0.0, end - length));
    return {from, from + length};
}

Span centredAt(const Span &span, double position, double end)
{
    return moved(span, position - (span.from + span.to) / 2, end);
}

Span resized(const Span &span, Grip edge, double position, double minLength, double end)
{
    Span result = span;
    // The dragged edge is clamped so the span keeps minLength against the fixed edge; on the
    // right, taking min and max keeps the clamp's bounds ordered even when from + minLength passes
    // end. Any other grip returns the span unchanged.
    if (edge == Grip::LeftEdge)
        result.from = std::clamp(position, 0.0, std::max(0.0, span.to - minLength));
    else if (edge == Grip::RightEdge)
        result.to = std::clamp(position, std::min(end, span.from + minLength), std::max(end, span.from + minLength));
    return result;
}

}

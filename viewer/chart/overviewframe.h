#pragma once

// The arithmetic of the overview strip: the whole axis [0, end] laid over
// the strip's columns [left, left + width), the frame that marks the chart's
// visible window, and what dragging the frame or its edges makes of that
// window. Plain functions, checked without a window.
namespace OverviewFrame {

// A frame edge grabs the mouse this many pixels either side of it.
constexpr int EdgeGrip = 4;
// A frame is drawn at least this wide, however small the window.
constexpr int MinWidth = 5;

struct Geometry
{
    int left = 0;
    int width = 0;
    double end = 0;   // axis units

    double positionAt(double x) const { return width > 0 ? (x - left) * end / width : 0.0; }
    double xOf(double position) const { return end > 0 ? left + position * width / end : double(left); }
};

// A part of the axis, from <= to.
struct Span
{
    double from = 0;
    double to = 0;

    double length() const { return to - from; }
};

// The frame's first and last column for the visible span, widened about
// its middle to MinWidth.
struct Columns
{
    int left;
    int right;
};
Columns frameColumns(const Geometry &geometry, const Span &visible);

// What a press at x takes hold of.
enum class Grip { Outside, Inside, LeftEdge, RightEdge };
Grip gripAt(const Geometry &geometry, const Span &visible, int x);

// The span moved by delta, kept inside [0, end] as far as it fits.
Span moved(const Span &span, double delta, double end);

// The span of the same length centred at position, kept inside [0, end].
Span centredAt(const Span &span, double position, double end);

// The span with one edge (LeftEdge or RightEdge) dragged to position: the
// other edge stays, the span keeps at least minLength and stays inside
// [0, end].
Span resized(const Span &span, Grip edge, double position, double minLength, double end);

}

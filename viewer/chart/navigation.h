#pragma once

#include <algorithm>

// Zoom and pan of the event chart's time axis as plain arithmetic on the
// chart's frame, so that it is checked without a window.

// Where the axis lies in the chart's viewport: viewport x = hdr + position
// x scale - scroll. Positions are axis units: µs on the linear axis, log
// units on the logarithmic one.
struct AxisFrame
{
    double scale = 1.0;    // pixels per axis unit
    double scroll = 0.0;   // the horizontal scroll value, pixels
    int hdr = 0;           // viewport x where the content starts (the header column's width)
    int width = 0;         // viewport width, pixels
    double end = 0.0;      // the axis's end; it starts at 0

    double positionAt(double x) const { return (x - hdr + scroll) / scale; }
    double xOf(double position) const { return position * scale - scroll + hdr; }
    // The pixels right of the header column.
    int contentWidth() const { return std::max(0, width - hdr); }
    double visibleFrom() const { return scroll / scale; }
    double visibleTo() const { return (scroll + contentWidth()) / scale; }
};

namespace Navigation {

// The narrowest and widest scales the navigation goes to.
struct ScaleLimits
{
    double min;
    double max;
};

// Pixels left free right of the trace's end by a fit: the bar outlines of
// the last events stay visible.
constexpr int FitMargin = 3;
// Events carry whole microseconds; a nanosecond per pixel is deep enough.
constexpr double MaxPixelsPerUnit = 1000.0;
// The content must stay well inside the int range of the scroll bar and of
// the painting coordinates.
constexpr double MaxContentWidth = double(1 << 30);
// One wheel notch (120 eighths of a degree) zooms as much as Zoom In does.
constexpr double WheelZoomStep = 1.2;
constexpr int WheelNotch = 120;
// A zoom to a range leaves this share of the width free on each side.
constexpr double RangeMargin = 0.05;

// From the scale that fits the whole axis (never beyond it) to the deepest
// zoom; both 0 for an empty axis.
ScaleLimits scaleLimits(const AxisFrame &frame);

// The whole axis in view, from its start.
AxisFrame fitted(const AxisFrame &frame);

// Zoomed by factor at viewport x, keeping the position under x where it is
// (before the scroll value is rounded to a whole pixel). A factor above 1
// zooms in. The scale stays within limits, but never moves against the
// factor when it already lies outside them.
AxisFrame zoomedAt(const AxisFrame &frame, double x, double factor, const ScaleLimits &limits);

// The range [from, to] in view with margin (a share of the width) free on
// either side, within the limits and centred when they keep it from filling
// the view; from and to in either order. An empty range keeps the scale and
// centres the position.
AxisFrame showing(const AxisFrame &frame, double from, double to, const ScaleLimits &limits,
                  double margin = RangeMargin);

// Moved by a share of the content width; positive moves later in time.
AxisFrame panned(const AxisFrame &frame, double share);

// The zoom factor of a wheel turn of angleDelta eighths of a degree.
double wheelFactor(int angleDelta);

}

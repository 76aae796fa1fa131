#pragma once

#include "histogram.h"
#include "timeticks.h"

#include <QRect>

// Where the statistics plots put things: plain maths on a plot area (the
// widget less the room for the axis labels), without a widget.
namespace PlotGeometry {

// Room around the plot for the axis labels.
constexpr int LeftMargin = 44;
constexpr int RightMargin = 12;
constexpr int TopMargin = 16;
constexpr int BottomMargin = 22;

QRect plotArea(const QRect &widget);

// How many bins a plot of this width shows: a bar at least MinBarWidth
// wide, and between MinBins and MaxBins of them.
constexpr int MinBarWidth = 10;
constexpr int MinBins = 5;
constexpr int MaxBins = 60;
int binsFor(int plotWidth);

// Bar b of the histogram: the bins side by side across the plot, the
// fullest one reaching its top. A bin with items is at least one pixel
// high. Precondition: 0 <= bin < histogram.bins().
QRect barRect(const Histogram &histogram, int bin, const QRect &plot);
// The bin whose column (its bar and the space above it) holds x, or -1.
int binAt(const Histogram &histogram, const QRect &plot, int x);
// The x of a length on the plot's axis (lower edge of bin 0 at the left,
// upper edge of the last bin at the right).
int xOfLength(const Histogram &histogram, const QRect &plot, TraceTime length);

// The load graph: buckets equal parts of the plot's width. The bucket
// under x, or -1 outside the plot.
int bucketAt(int buckets, const QRect &plot, int x);
// The height of a load (0 to 1) in the plot.
int loadHeight(double load, const QRect &plot);
// The load graph's time axis from 0 to end µs across the plot, labelled as
// the chart's time ruler labels its axis.
constexpr int TimeLabelGap = 12;
TimeTicks::Ticks timeAxis(TraceTime end, const QRect &plot, const TimeTicks::TextWidth &width);
// Where a time of the load graph's axis lies.
int xOfTime(double time, TraceTime end, const QRect &plot);

}

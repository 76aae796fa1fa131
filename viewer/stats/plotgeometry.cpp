/*
 * Coordinate maths shared by the histogram view and the load graph, on a plot rectangle alone.
 * Histogram columns split the width by rounding in columnLeft, so barRect, binAt and xOfLength
 * agree on every edge; load buckets and times are mapped linearly from the plot's left edge.
 */
#include "plotgeometry.h"

#include <algorithm>
#include <cmath>

namespace PlotGeometry {

QRect plotArea(const QRect &widget)
{
    return widget.adjusted(LeftMargin, TopMargin, -RightMargin, -BottomMargin);
}

int binsFor(int plotWidth)
{
    // A 436-pixel plot gives 43 bins; 30 pixels gives 5, 900 gives 60.
    return std::clamp(plotWidth / MinBarWidth, MinBins, MaxBins);
}

namespace {

qint32 fullestCount(const Histogram &histogram)
{
    return histogram.fullestBin >= 0 ? histogram.count(histogram.fullestBin) : 0;
}

// The left edge of column b; column bins() ends the plot.
int columnLeft(const Histogram &histogram, const QRect &plot, int bin)
{
    // Rounded, so the columns together fill the width exactly, column bins() starting at
    // plot.left() + plot.width().
    return plot.left() + int(std::lround(double(plot.width()) * bin / histogram.bins()));
}

}

QRect barRect(const Histogram &histogram, int bin, const QRect &plot)
{
    const int left = columnLeft(histogram, plot, bin);
    const int right = columnLeft(histogram, plot, bin + 1);
    const qint32 count = histogram.count(bin);
    // At least 1, so a histogram whose bins are all empty doesn't divide by zero.
    const qint32 fullest = std::max(1, fullestCount(histogram));
    int height = int(std::lround(double(plot.height()) * count / fullest));
    if (count > 0)
        height = std::max(height, 1);
    // One pixel between neighbouring bars.
    return QRect(left, plot.bottom() + 1 - height, std::max(1, right - left - 1), height);
}

int binAt(const Histogram &histogram, const QRect &plot, int x)
{
    if (histogram.bins() == 0 || x < plot.left() || x > plot.right())
        return -1;
    // Tested against the same rounded edges that barRect draws, so a click lands on the bar seen
    // under it.
    for (int bin = 0; bin < histogram.bins(); ++bin) {
        if (x < columnLeft(histogram, plot, bin + 1))
            return bin;
    }
    return histogram.bins() - 1;
}

int xOfLength(const Histogram &histogram, const QRect &plot, TraceTime length)
{
    if (histogram.bins() == 0)
        return plot.left();
    const double span = double(histogram.binWidth) * histogram.bins();
    return plot.left() + int(std::lround(double(plot.width()) * double(length - histogram.firstEdge) / span));
}

int bucketAt(int buckets, const QRect &plot, int x)
{
    if (buckets <= 0 || x < plot.left() || x > plot.right())
        return -1;
    // For example, 100 buckets on a 300-pixel plot: 5 pixels in gives 5 * 100 / 300 = 1.
    return std::min(buckets - 1, int(qint64(x - plot.left()) * buckets / plot.width()));
}

int loadHeight(double load, const QRect &plot)
{
    return int(std::lround(std::clamp(load, 0.0, 1.0) * plot.height()));
}

TimeTicks::Ticks timeAxis(TraceTime end, const QRect &plot, const TimeTicks::TextWidth &width)
{
    if (end <= 0 || plot.width() <= 0)
        return {};
    return TimeTicks::linearTicks(0, double(end), double(plot.width()) / double(end), width, TimeLabelGap);
}

int xOfTime(double time, TraceTime end, const QRect &plot)
{
    // Linear from 0 at the left edge to end at plot.left() + width.
    return end <= 0 ? plot.left() : plot.left() + int(std::lround(time * plot.width() / double(end)));
}

}

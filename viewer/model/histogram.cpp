/*
 * Chooses a round bin width for a set of lengths and then groups the items into bins with a
 * counting sort. niceWidthAtLeast proposes widths, and binsNeeded tests each one against the bin
 * limit. Once binWidth and firstEdge are set, binOf places every length, and the same call fills
 * both the counts and the member slots.
 */
#include "histogram.h"

#include <algorithm>

namespace {

constexpr TraceTime Decade = 10;
constexpr TraceTime NiceSteps[] = {1, 2, 5};

// How many bins of `width` from the multiple of it at or below lowest are
// needed to reach highest.
TraceTime binsNeeded(TraceTime lowest, TraceTime highest, TraceTime width)
{
    // lowest is rounded down to a multiple of width; this is where bin 0 starts.
    const TraceTime first = lowest / width * width;
    return (highest - first) / width + 1;
}

}

TraceTime niceWidthAtLeast(TraceTime width)
{
    // The widths grow with every step, so the loop always ends; a width of 1 or less returns 1 at
    // once.
    for (TraceTime power = 1;; power *= Decade) {
        for (TraceTime step : NiceSteps) {
            if (step * power >= width)
                return step * power;
        }
    }
}

int Histogram::binOf(TraceTime length) const
{
    if (binWidth <= 0 || length < firstEdge)
        return -1;
    const TraceTime bin = (length - firstEdge) / binWidth;
    return bin < bins() ? int(bin) : -1;
}

Histogram makeHistogram(const std::vector<TimedItem> &items, int maxBins)
{
    Histogram histogram;
    if (items.empty())
        return histogram;
    const TraceTime bins = std::max(maxBins, 1);

    const auto shorter = [](const TimedItem &a, const TimedItem &b) { return a.length < b.length; };
    const auto lowest = std::min_element(items.begin(), items.end(), shorter);
    const auto highest = std::max_element(items.begin(), items.end(), shorter);
    // The first guess is floor(range / bins) + 1. For lengths 3 to 97 and 10 bins, (94 + 10) / 10
    // = 10, and the round width is 10.
    TraceTime width = niceWidthAtLeast((highest->length - lowest->length + bins) / bins);
    // The guess can fall short, because the first edge lies below lowest. For lengths 5 to 104
    // with width 10, 104 / 10 + 1 = 11 bins are needed, more than 10; the next round width, 20,
    // needs 104 / 20 + 1 = 6 bins.
    while (binsNeeded(lowest->length, highest->length, width) > bins)
        width = niceWidthAtLeast(width + 1);
    histogram.binWidth = width;
    histogram.firstEdge = lowest->length / width * width;
    histogram.largestItem = highest->item;

    // Counting sort by bin keeps the given order inside each bin.
    const std::size_t used = std::size_t(binsNeeded(lowest->length, highest->length, width));
    // Slot b + 1 first counts bin b; slot 0 stays 0, the start of bin 0.
    histogram.binBegin.assign(used + 1, 0);
    for (const TimedItem &item : items)
        ++histogram.binBegin[std::size_t(histogram.binOf(item.length)) + 1];
    // The fullest bin is taken from the counts, before they become offsets; max_element returns
    // the first of equal counts.
    histogram.fullestBin = qint32(std::max_element(histogram.binBegin.begin() + 1, histogram.binBegin.end())
                                  - (histogram.binBegin.begin() + 1));
    // A running sum turns each count into the end of its bin, which is also the start of the next
    // bin.
    for (std::size_t bin = 0; bin < used; ++bin)
        histogram.binBegin[bin + 1] += histogram.binBegin[bin];

    histogram.members.resize(items.size());
    // next[b] is the free slot in bin b and advances with each item placed, so items keep their
    // given order within a bin.
    std::vector<qint32> next(histogram.binBegin.begin(), histogram.binBegin.end() - 1);
    for (const TimedItem &item : items)
        histogram.members[std::size_t(next[std::size_t(histogram.binOf(item.length))]++)] = item.item;
    return histogram;
}

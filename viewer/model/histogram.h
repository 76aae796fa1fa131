#pragma once

#include "durationsummary.h"

#include <QtGlobal>

#include <vector>

// Lengths grouped into bins of one width. Bin b holds the lengths in
// [lowerEdge(b), lowerEdge(b) + binWidth); its items are
// members[binBegin[b]] up to, not including, members[binBegin[b + 1]], in the
// order they were given.
struct Histogram
{
    TraceTime firstEdge = 0;          // µs, lower edge of bin 0
    TraceTime binWidth = 0;           // µs; 0 when there are no bins
    std::vector<qint32> members;      // the items (TimedItem::item), grouped by bin
    std::vector<qint32> binBegin;     // bins() + 1 offsets into members
    qint32 fullestBin = -1;           // the first bin with the most items
    qint32 largestItem = -1;          // the item of the largest length (the first given of equal ones)

    int bins() const { return binBegin.empty() ? 0 : int(binBegin.size()) - 1; }
    // Precondition for the three below: 0 <= bin < bins().
    TraceTime lowerEdge(int bin) const { return firstEdge + TraceTime(bin) * binWidth; }
    TraceTime upperEdge(int bin) const { return lowerEdge(bin + 1); }
    qint32 count(int bin) const { return binBegin[std::size_t(bin) + 1] - binBegin[std::size_t(bin)]; }
    // The bin a length falls into, or -1 outside every bin.
    int binOf(TraceTime length) const;
};

// The smallest "nice" width (1, 2 or 5 times a power of ten) of at least
// `width`, and at least 1.
TraceTime niceWidthAtLeast(TraceTime width);

// Bins the lengths (>= 0) into at most maxBins (at least 1) bins of the
// smallest nice width that fits, edges at multiples of the width. Linear in
// the number of items, apart from the few widths tried. No items give no bins.
Histogram makeHistogram(const std::vector<TimedItem> &items, int maxBins);

#pragma once

#include "traceclock.h"

#include <QtGlobal>

#include <vector>

// A length with what it measures: a run slice or a request, by its index in
// the list it comes from.
struct TimedItem
{
    TraceTime length = 0;
    qint32 item = -1;
};

// Count, extremes, average and percentiles of a set of lengths, in µs.
// Percentiles are by nearest rank, so each is the length of an actual item
// (the median of an even count is the lower of the two middle ones).
// Among equal lengths the extremes name the item with the lowest index.
struct DurationSummary
{
    qint64 count = 0;
    TraceTime total = 0;
    TraceTime min = 0;
    TraceTime max = 0;
    TraceTime median = 0;
    TraceTime p95 = 0;
    double average = 0;
    qint32 minItem = -1;
    qint32 maxItem = -1;
    qint32 medianItem = -1;
    qint32 p95Item = -1;
};

// Summarises in linear time, by selection rather than sorting; the items'
// order is changed. An empty set gives a zero count and no items.
DurationSummary summarizeDurations(std::vector<TimedItem> &items);

/*
 * Computes a DurationSummary in one pass for the count, total, average and extremes, then finds
 * the median and the 95th percentile by partial selection with std::nth_element, which reorders
 * the caller's vector. An empty vector returns the default summary with no items.
 */
#include "durationsummary.h"

#include <algorithm>

namespace {

constexpr qint64 MedianPercent = 50;
constexpr qint64 TailPercent = 95;

// Zero-based position of the nearest-rank percentile among n sorted values:
// rank ceil(percent * n / 100).
std::size_t rankIndex(qint64 percent, std::size_t n)
{
    // Integer ceiling of percent * n / 100. Example: 95 and n = 10 give (950 + 99) / 100 = 10, so
    // index 9; 50 and n = 4 give 2, so index 1, the lower middle value.
    const qint64 rank = (percent * qint64(n) + 99) / 100;
    return std::size_t(std::max<qint64>(rank, 1) - 1);
}

bool shorter(const TimedItem &a, const TimedItem &b)
{
    return a.length < b.length;
}

}

DurationSummary summarizeDurations(std::vector<TimedItem> &items)
{
    DurationSummary summary;
    if (items.empty())
        return summary;

    summary.count = qint64(items.size());
    const TimedItem *shortest = &items.front();
    const TimedItem *longest = &items.front();
    for (const TimedItem &item : items) {
        summary.total += item.length;
        // A tie replaces the current pick only when the item index is lower, so among equal
        // lengths the lowest index wins.
        if (item.length < shortest->length || (item.length == shortest->length && item.item < shortest->item))
            shortest = &item;
        if (item.length > longest->length || (item.length == longest->length && item.item < longest->item))
            longest = &item;
    }
    summary.min = shortest->length;
    summary.minItem = shortest->item;
    summary.max = longest->length;
    summary.maxItem = longest->item;
    summary.average = double(summary.total) / double(summary.count);

    // The tail percentile lies at or above the median: the second selection
    // only looks at what the first left above it.
    const std::size_t median = rankIndex(MedianPercent, items.size());
    const std::size_t tail = rankIndex(TailPercent, items.size());
    std::nth_element(items.begin(), items.begin() + std::ptrdiff_t(median), items.end(), shorter);
    summary.median = items[median].length;
    summary.medianItem = items[median].item;
    // After the first selection nothing past the median is shorter than it, so only that range is
    // partitioned again. When n is 1, tail equals median and items[median] is already the answer.
    if (tail > median)
        std::nth_element(items.begin() + std::ptrdiff_t(median) + 1, items.begin() + std::ptrdiff_t(tail), items.end(),
                         shorter);
    summary.p95 = items[tail].length;
    summary.p95Item = items[tail].item;
    return summary;
}

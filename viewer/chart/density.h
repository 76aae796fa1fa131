#pragma once

#include "runtimeline.h"

#include <QColor>

#include <cstddef>
#include <vector>

// Zoomed out, many events share one pixel column and no bar can be drawn
// for each. There a task row shows the share of the column's time the task
// ran, and a hub row how many requests it had against its average, each as
// a bar of the density colour standing on the bottom of the row's bar area,
// as high as the share of that area (as a load graph shows load). Where
// events lie at least a pixel apart nothing changes: a column is dense only
// when bars of at least two different start times begin in it.
namespace Density {

// The colour of a column's share.
QColor fullColour();

// The pixels of a share (0 to 1) of an area height pixels high: rounded,
// and at least one for any share above 0, so that a task that ran at all
// in a column shows there.
int barHeight(double share, int height);

// The dense columns, ascending, of the bars [begin, end) of a node's
// all-task bar list, given in start order. columnOf(i) is the pixel column
// in which bar i begins (not decreasing with i) and startOf(i) its start.
// Finds each column's bars by bisection, so the cost grows with the columns,
// not with the bars.
template<typename ColumnOf, typename StartOf>
std::vector<int> denseColumns(std::size_t begin, std::size_t end, ColumnOf columnOf, StartOf startOf)
{
    std::vector<int> columns;
    while (begin < end) {
        const int x = columnOf(begin);
        std::size_t low = begin + 1;
        std::size_t high = end;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (columnOf(middle) <= x)
                low = middle + 1;
            else
                high = middle;
        }
        if (low - begin >= 2 && startOf(low - 1) != startOf(begin))
            columns.push_back(x);
        begin = low;
    }
    return columns;
}

// The share of [t0, t1) the task ran, out of the part of it inside the
// trace; 0 for a range outside the trace.
double runShare(const RunTimeline &timeline, qint32 task, TraceTime t0, TraceTime t1);

// How busy a hub was in [t0, t1): requests at the hub's average rate over
// the trace give one half, none 0, ever more approach 1.
double trafficShare(qint64 requests, TraceTime t0, TraceTime t1, double averageRate);

// A hub's requests per µs over the whole trace.
double averageRequestRate(const RunTimeline &timeline, qint32 hubNode, qint32 hubId);

}

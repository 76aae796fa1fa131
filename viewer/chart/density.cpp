/*
 * Turns a task's run time and a hub's request count over a column into shares from 0 to 1, and a
 * share into bar pixels. run shares come from the RunTimeline's run and covered time, and traffic
 * shares compare a column's request rate with averageRequestRate's rate over the trace.
 */
#include "density.h"

#include <algorithm>
#include <cmath>

namespace Density {

QColor fullColour()
{
    return QColor(0x40, 0x40, 0xc0);
}

int barHeight(double share, int height)
{
    // Written as !(share > 0) so that a NaN share also yields no bar.
    if (!(share > 0) || height <= 0)
        return 0;
    // Example: share 0.01 of 20 pixels rounds to 0 and is raised to 1; share 1.2 gives 24, cut to
    // 20.
    return std::clamp(int(std::lround(share * height)), 1, height);
}

double runShare(const RunTimeline &timeline, qint32 task, TraceTime t0, TraceTime t1)
{
    const TraceTime covered = timeline.coveredTime(t0, t1);
    return covered > 0 ? double(timeline.runTime(task, t0, t1)) / double(covered) : 0.0;
}

double trafficShare(qint64 requests, TraceTime t0, TraceTime t1, double averageRate)
{
    if (requests <= 0 || t1 <= t0)
        return 0.0;
    if (averageRate <= 0)
        return 1.0;
    const double rate = double(requests) / double(t1 - t0);
    // At the average rate this is 1 / (1 + 1) = 0.5; at three times it, 3 / (3 + 1) = 0.75.
    return rate / (rate + averageRate);
}

double averageRequestRate(const RunTimeline &timeline, qint32 hubNode, qint32 hubId)
{
    const TraceTime end = timeline.traceEnd();
    if (end <= 0)
        return 0.0;
    return double(timeline.hubRequests(hubNode, hubId, 0, end + 1)) / double(end);
}

}

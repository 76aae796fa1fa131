/*
 * Plain arithmetic for the chart's time axis. Axis positions pass through scale and scroll into
 * pixel columns kept within int, and back into node time. Binary searches over events sorted by
 * start find events by time. The rest sizes the shading rectangles, the loss marks and the arrow
 * heads.
 */
#include "chartaxis.h"

#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Truncation toward zero, kept within int: far-off events at high zoom
// must not wrap around onto the screen.
int toPixel(double value)
{
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

double linearStart(quint32 relTime, qint32 offset)
{
    // The sum wraps in 32 bits: relTime 5 with offset -10 gives 4294967291.
    return double(quint32(relTime + quint32(offset)));
}

}

namespace ChartAxis {

int eventX(const NodeEvent &event, qint32 offset, double scale, int scroll, bool logMode)
{
    const double position = logMode ? double(event.logPos) + offset : linearStart(event.relTime, offset);
    return toPixel(position * scale - scroll);
}

int startX(quint32 relTime, float logPos, qint32 offset, double scale, int scroll, bool logMode)
{
    const double position = logMode ? double(logPos) : linearStart(relTime, offset);
    return toPixel(position * scale - scroll);
}

int barRight(const NodeEvent &event, qint32 offset, double scale, int scroll, bool logMode)
{
    const double end = logMode ? double(event.logPos) + double(event.logDuration)
                               : linearStart(event.relTime, offset) + double(event.duration);
    // The end minus one is the last column: relTime 100, duration 50, scale 1, scroll 0 gives 149,
    // so the bar covers columns 100 to 149.
    return toPixel(end * scale - scroll - 1.0);
}

double nodeTimeAt(int x, int scroll, int hdr, double scale, qint32 offset)
{
    // The division is done in float, so large positions lose precision: x 250, scroll 0, hdr 200,
    // scale 0.5, offset 10 gives 90.
    return double(float(x + scroll - hdr) / float(scale)) - offset;
}

int eventIndexAt(const std::vector<NodeEvent> &events, double t, bool logMode)
{
    if (events.empty())
        return -1;
    if (t < 0)
        t = 0;
    // t is first truncated to a whole number. With starts 10, 20, 20, 30, t 20.7 gives index 2 and
    // t 35 gives -1.
    const double at = logMode ? double(float(quint32(t))) : double(quint32(t));
    if (at < start(events.front(), logMode) || at > start(events.back(), logMode))
        return -1;
    const auto after = std::upper_bound(events.begin(), events.end(), at, [logMode](double value, const NodeEvent &e) {
        return value < start(e, logMode);
    });
    return int(after - events.begin()) - 1;
}

int eventAt(const std::vector<NodeEvent> &events, int first, int last, double t, int taskId, bool logMode)
{
    const int count = int(events.size());
    if (first < 0 || first >= last || first > count || last > count)
        return -1;
    if (!logMode)
        t = std::trunc(t);
    for (int i = first; i < last; ++i) {
        const NodeEvent &event = events[std::size_t(i)];
        const double begin = start(event, logMode);
        // Only the first event that covers t is checked against taskId; if it belongs to another
        // task the result is -1, and no later event is tried.
        if (begin <= t && begin + length(event, logMode) > t)
            return taskId == -1 || event.argument4 == taskId ? i : -1;
    }
    return -1;
}

int firstStartAfter(const std::vector<NodeEvent> &events, int from, double limit, bool logMode)
{
    const auto begin = events.begin() + std::max(from, 0);
    const auto it = std::upper_bound(begin, events.end(), limit, [logMode](double value, const NodeEvent &e) {
        return value < start(e, logMode);
    });
    return int(it - events.begin());
}

QRect spanRect(const NodeEvent &first, const NodeEvent &last, qint32 offset, double scale, int scroll,
               bool logMode, const QRect &rowRect)
{
    const int x1 = eventX(first, offset, scale, scroll, logMode);
    const int x2 = eventX(last, offset, scale, scroll, logMode);
    const NodeEvent &right = x2 >= x1 ? last : first;
    // The width runs from the left start to the end of the right event. With x1 100 and x2 40, it
    // is first's scaled length plus 61 pixels, starting at 40.
    const int width = toPixel(length(right, logMode) * scale) + std::abs(x2 - x1) + 1;
    return QRect(std::min(x1, x2), rowRect.top() + RowHeight, width, rowRect.height() - RowHeight);
}

QRect lossRect(const std::vector<NodeEvent> &events, int index, qint32 offset, double scale, int scroll,
               bool logMode, const QRect &rowRect)
{
    const NodeEvent &loss = events[std::size_t(index)];
    // min keeps the subtraction from wrapping: relTime 500 with argument2 800 gives lostSince 0.
    const quint32 lostSince = loss.relTime - std::min(loss.relTime, quint32(loss.argument2));
    const auto last = events.begin() + index;
    // This finds the first event before the loss whose relTime is at or after lostSince, or the
    // loss itself when there is none. It needs events sorted by relTime.
    const auto first = std::partition_point(events.begin(), last,
                                            [lostSince](const NodeEvent &event) { return event.relTime < lostSince; });
    const int right = eventX(loss, offset, scale, scroll, logMode);
    const int left = logMode ? eventX(*first, offset, scale, scroll, logMode)
                             : startX(lostSince, 0, offset, scale, scroll, false);
    // With right 100 and left 99, the width widens to 3, so the mark starts at 97.
    const int width = std::max(right - left, MinLossWidth);
    return QRect(right - width, rowRect.top() + RowHeight, width, rowRect.height() - RowHeight);
}

std::vector<QLineF> arrowHead(const QLineF &line)
{
    if (line.length() <= 15)
        return {};
    QTransform transform;
    transform.translate(line.p2().x(), line.p2().y());
    // Rotating by -angle points along the line on the y-down screen; 180 more degrees reverses it
    // and 20 spreads the first stroke, and the later -40 gives the other stroke.
    transform.rotate(200 - line.angle());
    const QLineF first = transform.map(QLineF(0, 0, 12, 0));
    transform.rotate(-40);
    return {first, transform.map(QLineF(0, 0, 12, 0))};
}

int contentWidth(qint32 end, float scale, int hdr)
{
    return toPixel(double(end) * double(scale) + hdr + 3.0);
}

}

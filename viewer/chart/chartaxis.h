#pragma once

#include "nodeevent.h"

#include <QLineF>
#include <QRect>
#include <QtGlobal>

#include <vector>

// The time axis of the event chart: mapping between node time and pixels,
// finding events by time, and the layout and zoom arithmetic. Plain
// functions, so that they are checked without a window.
namespace ChartAxis {

constexpr int RowHeight = 18;
constexpr int HeaderWidth = 200;
constexpr float LinearZoomFactor = 1.2f;
constexpr float LogZoomFactor = 1.1f;

// Start of an event on the axis: relTime, or logPos on the logarithmic axis.
inline double start(const NodeEvent &event, bool logMode)
{
    return logMode ? double(event.logPos) : double(event.relTime);
}

inline double length(const NodeEvent &event, bool logMode)
{
    return logMode ? double(event.logDuration) : double(event.duration);
}

// Painting x of an event of a node with the given offset, h the horizontal
// scroll value. Linear: the offset sum is taken as unsigned 32-bit.
int eventX(const NodeEvent &event, qint32 offset, double scale, int scroll, bool logMode);

// First pixel column of the bar of an event starting at relTime and logPos,
// and last pixel column of an event's bar. Bars on the logarithmic axis
// leave the offset out.
int startX(quint32 relTime, float logPos, qint32 offset, double scale, int scroll, bool logMode);
int barRight(const NodeEvent &event, qint32 offset, double scale, int scroll, bool logMode);

// Node time under viewport x; hdr is the header width counted in the layout.
double nodeTimeAt(int x, int scroll, int hdr, double scale, qint32 offset);

// The last event that starts at or before t (so among events that start
// exactly at t, the last of them); -1 when t lies before the first start or
// after the last one.
int eventIndexAt(const std::vector<NodeEvent> &events, double t, bool logMode);

// The first event in [first, last) that covers t (start <= t < end); with
// taskId other than -1 only when that event leaves taskId running. -1 for
// none or an unusable range.
int eventAt(const std::vector<NodeEvent> &events, int first, int last, double t, int taskId, bool logMode);

// Index of the first event at or after from whose start exceeds limit, or
// events.size() when there is none.
int firstStartAfter(const std::vector<NodeEvent> &events, int from, double limit, bool logMode);

// Shading rectangle of the events first..last under a row rectangle.
QRect spanRect(const NodeEvent &first, const NodeEvent &last, qint32 offset, double scale, int scroll,
               bool logMode, const QRect &rowRect);

// The mark of the loss event at index across a node's rows: from the time
// of the first lost event (argument2 µs before the loss event, never before
// the node's first event) to the loss event, at least MinLossWidth pixels
// wide so that a short loss still shows. On the logarithmic axis the mark
// begins at the first event at or after the first lost one.
constexpr int MinLossWidth = 3;
QRect lossRect(const std::vector<NodeEvent> &events, int index, qint32 offset, double scale, int scroll,
               bool logMode, const QRect &rowRect);

// Whether a scroll position shows the end of the axis, give or take
// EndSlack pixels: a chart that does keeps the newest events in view as a
// followed node grows; one scrolled away stays where the user put it.
constexpr int EndSlack = 4;
inline bool showsEnd(int scroll, int maximum)
{
    return scroll >= maximum - EndSlack;
}

// The two 12-pixel strokes of an arrow head at the end of line, 20 degrees
// either side of the line's reverse direction; none for a line of 15 pixels
// or less.
std::vector<QLineF> arrowHead(const QLineF &line);

// Content width of the chart: trunc(end * scale + hdr + 3), kept within int.
int contentWidth(qint32 end, float scale, int hdr);

}

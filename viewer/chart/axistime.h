#pragma once

#include "nodeevent.h"

#include <QtGlobal>

#include <vector>

// Where a node's time lies on the chart's axis. The linear axis is the
// node's relTime plus its clock offset; the logarithmic axis gives every
// interval the logarithm of its length (logPos), so a position on it is
// turned into time within the interval that holds it. Times are µs since
// the node's first event, as double so that positions between whole
// microseconds keep their order.
namespace AxisTime {

// The node time at an axis position. Positions before the first event give
// 0; on the logarithmic axis, positions after the last event give its time.
// Precondition: events ordered by relTime and by logPos, as loaded.
double nodeTimeAt(const std::vector<NodeEvent> &events, double position, qint32 offset, bool logMode);

// The axis position of a node time; the inverse of nodeTimeAt where that
// is monotonic.
double axisPositionOf(const std::vector<NodeEvent> &events, double time, qint32 offset, bool logMode);

// The node's own time stamp (µs, as the event list shows it) at node time t:
// the stamp of the event running at t plus the time since it started. Wraps
// as the node's 32-bit clock does. 0 for a node without events.
quint32 stampAt(const std::vector<NodeEvent> &events, double time);

}

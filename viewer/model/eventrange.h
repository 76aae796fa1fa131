#pragma once

#include "nodeevent.h"

#include <QtGlobal>

#include <vector>

// The length of the events first..last of a node, µs: from the first one's
// time stamp to the end of the last, which is the next event's time stamp;
// the node's last event, which has no end, counts up to its own stamp. The
// distance is taken on the node's 32-bit clock, so a wrap between the two
// does no harm, and without its sign. Precondition: both indices lie inside
// events; callers pass first <= last for a meaningful length.
qint64 eventRangeDuration(const std::vector<NodeEvent> &events, int first, int last);

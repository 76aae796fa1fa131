#include "runslices.h"

#include "catalog.h"

namespace {

// The loader starts every file with the kernel task running.
constexpr qint32 LoaderStartTask = 0;

}

std::vector<RunSlice> findRunSlices(const std::vector<NodeEvent> &events)
{
    std::vector<RunSlice> slices;
    if (events.empty())
        return slices;

    TraceClock clock;
    RunSlice open{LoaderStartTask, 0, 0, 0, 0, RunSlice::CutAtStart};
    for (std::size_t i = 0; i < events.size(); ++i) {
        const NodeEvent &event = events[i];
        const TraceTime time = clock.advance(event);
        if (event.type != EventType::TaskSwitch)
            continue;
        // A trace that begins with a switch has no lead-in.
        if (i > 0) {
            open.lastEvent = qint32(i) - 1;
            open.end = time;
            slices.push_back(open);
        }
        open = RunSlice{event.argument2, qint32(i), qint32(i), time, time, RunSlice::Whole};
    }
    open.lastEvent = qint32(events.size()) - 1;
    open.end = clock.now();
    open.cut = quint8(open.cut | RunSlice::CutAtEnd);
    slices.push_back(open);
    return slices;
}

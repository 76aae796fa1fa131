#include "runslices.h"

#include "catalog.h"

namespace {

// The loader starts every file with the kernel task running.
constexpr qint32 LoaderStartTask = 0;

// A slice that begins at the event; it ends there until a later event ends it.
RunSlice beginSlice(qint32 task, qint32 event, TraceTime time, quint8 cut)
{
    RunSlice slice;
    slice.begin = slice.end = time;
    slice.task = task;
    slice.firstEvent = slice.lastEvent = event;
    slice.cut = cut;
    return slice;
}

}

RunSliceFinder::RunSliceFinder(std::vector<RunSlice> &slices)
    : m_slices(slices), m_open(beginSlice(LoaderStartTask, 0, 0, RunSlice::CutAtStart))
{
}

void RunSliceFinder::onEvent(qint32 index, const NodeEvent &event, TraceTime time)
{
    m_lastEvent = index;
    if (event.type != EventType::TaskSwitch)
        return;
    // A trace that begins with a switch has no lead-in.
    if (index > 0) {
        m_open.lastEvent = index - 1;
        m_open.end = time;
        m_slices.push_back(m_open);
    }
    m_open = beginSlice(event.argument2, index, time, RunSlice::Whole);
}

std::optional<RunSlice> RunSliceFinder::openSlice(TraceTime end) const
{
    if (m_lastEvent < 0)
        return std::nullopt;
    RunSlice open = m_open;
    open.lastEvent = m_lastEvent;
    open.end = end;
    open.cut = quint8(open.cut | RunSlice::CutAtEnd);
    return open;
}

std::vector<RunSlice> findRunSlices(const std::vector<NodeEvent> &events)
{
    std::vector<RunSlice> slices;
    slices.reserve(events.size() + 1);
    RunSliceFinder finder(slices);
    if (const std::optional<RunSlice> open = finder.openSlice(forEachTimedEvent(events, finder)))
        slices.push_back(*open);
    return slices;
}

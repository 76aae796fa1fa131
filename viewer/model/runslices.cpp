#include "runslices.h"

#include "catalog.h"
#include "largepages.h"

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

RunSliceFinder::RunSliceFinder(std::size_t eventCount)
    : m_open(beginSlice(LoaderStartTask, 0, 0, RunSlice::CutAtStart))
{
    m_slices.reserve(eventCount + 1);
    adviseLargePages(m_slices.data(), m_slices.capacity() * sizeof(RunSlice));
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

std::vector<RunSlice> RunSliceFinder::finish(TraceTime end)
{
    if (m_lastEvent >= 0) {
        m_open.lastEvent = m_lastEvent;
        m_open.end = end;
        m_open.cut = quint8(m_open.cut | RunSlice::CutAtEnd);
        m_slices.push_back(m_open);
    }
    return std::move(m_slices);
}

std::vector<RunSlice> findRunSlices(const std::vector<NodeEvent> &events)
{
    RunSliceFinder finder(events.size());
    return finder.finish(forEachTimedEvent(events, finder));
}

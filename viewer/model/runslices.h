#pragma once

#include "nodeevent.h"
#include "traceclock.h"

#include <QtGlobal>

#include <optional>
#include <vector>

// One run slice: a task holding the processor, from the task switch that
// names it (type 0, argument2) until the next task switch.
struct RunSlice
{
    enum Cut : quint8 {
        Whole = 0,
        CutAtStart = 1,   // the trace begins inside it: it starts at the first event
        CutAtEnd = 2,     // the trace ends inside it: it ends at the last event
    };

    TraceTime begin = 0;
    TraceTime end = 0;
    qint32 task = 0;
    // Events that happened in the slice, both inclusive: the switch that
    // starts it (or event 0) up to the last event before the next switch.
    // When the slice is not cut at its end, lastEvent + 1 is that switch.
    qint32 firstEvent = 0;
    qint32 lastEvent = 0;
    quint8 cut = Whole;

    TraceTime length() const { return end - begin; }
    // Only whole slices enter length statistics; cut ones still count for
    // run time and load.
    bool isWhole() const { return cut == Whole; }
};

// Finds the run slices of a node's events, one event at a time, for a pass
// over the events that serves several purposes (forEachTimedEvent).
//
// The slices tile the trace: each begins where the one before ends, the
// first at time 0 and the last at the last event's time. Before the trace's
// first task switch the running task is not recorded; that lead-in goes to
// the task the loader shows as running (the events' argument4 convention:
// the kernel task at the start of a file) and is cut at its start. A trace
// without task switches is one slice cut at both ends; an empty trace has
// none.
class RunSliceFinder
{
public:
    // Each slice is appended to slices once the switch that ends it is
    // seen; slices must outlive the finder.
    explicit RunSliceFinder(std::vector<RunSlice> &slices);
    RunSliceFinder(const RunSliceFinder &) = delete;
    RunSliceFinder &operator=(const RunSliceFinder &) = delete;
    // Precondition: every event in file order from event 0, with its TraceTime.
    void onEvent(qint32 index, const NodeEvent &event, TraceTime time);
    // The slice the latest event belongs to as it stands when the trace ends
    // at end (the time of the latest event): cut there. Nothing before the
    // first event. More events may follow and end it elsewhere.
    std::optional<RunSlice> openSlice(TraceTime end) const;

private:
    std::vector<RunSlice> &m_slices;
    RunSlice m_open;          // the slice the latest event belongs to
    qint32 m_lastEvent = -1;
};

// The run slices of a node's events in one pass (see RunSliceFinder).
std::vector<RunSlice> findRunSlices(const std::vector<NodeEvent> &events);

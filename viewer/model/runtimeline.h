#pragma once

#include "nodeevent.h"
#include "runslices.h"
#include "servicetable.h"
#include "traceclock.h"

#include <QtGlobal>

#include <unordered_map>
#include <vector>

// Who held the processor when, over a node's whole trace: its run slices with
// running sums, so that the run time of a task, the processor load and the
// number of hub requests in any time range are answered in O(log n) without
// looking at events again.
//
// Times are TraceTime (µs since the node's first event, see TraceClock). The
// trace covers [0, traceEnd()]; ranges are half-open [t0, t1), and what lies
// outside the trace counts as neither run time nor covered time. Every query
// requires t0 <= t1; a range with t0 > t1 reads as empty.
class RunTimeline
{
    using HubRequestTimes = std::unordered_map<quint32, std::vector<TraceTime>>;

public:
    // Collects what a timeline needs, one event at a time, for a pass over
    // the events that serves several purposes (forEachTimedEvent).
    class Builder
    {
    public:
        // The services table must outlive the builder; eventCount as for
        // RunSliceFinder.
        Builder(const ServiceTable &services, std::size_t eventCount);
        // Precondition: every event in file order from event 0, with its TraceTime.
        void onEvent(qint32 index, const NodeEvent &event, TraceTime time);
        // end: the time of the last event. idleTasks: the tasks whose role
        // is IDLE; their time is not load.
        RunTimeline finish(TraceTime end, const std::vector<qint32> &idleTasks);

    private:
        const ServiceTable &m_services;
        RunSliceFinder m_slices;
        HubRequestTimes m_hubRequests;
    };

    RunTimeline() = default;
    // The timeline of a node's events in one pass (see Builder).
    RunTimeline(const std::vector<NodeEvent> &events, const ServiceTable &services,
                const std::vector<qint32> &idleTasks);

    // All slices in time order (see findRunSlices).
    const std::vector<RunSlice> &slices() const { return m_slices; }
    // The indices into slices() of one task's slices, in time order; empty
    // for a task that never ran.
    const std::vector<qint32> &slicesOf(qint32 task) const;
    // The time of the last event; 0 for an empty trace.
    TraceTime traceEnd() const { return m_slices.empty() ? 0 : m_slices.back().end; }
    bool hasIdleTask() const { return m_hasIdleTask; }

    // Time the task ran in [t0, t1), µs.
    TraceTime runTime(qint32 task, TraceTime t0, TraceTime t1) const;
    // Time any task that is not idle ran in [t0, t1), µs. Without an idle
    // task this is all covered time.
    TraceTime busyTime(TraceTime t0, TraceTime t1) const;
    // The part of [t0, t1) inside the trace, µs.
    TraceTime coveredTime(TraceTime t0, TraceTime t1) const;
    // Processor load in [t0, t1): busy time / covered time, 0 to 1. A range
    // of no length inside the trace gives the load at that instant (0 or 1);
    // a range wholly outside the trace gives 0.
    double load(TraceTime t0, TraceTime t1) const;
    // The load of `buckets` equal, adjacent parts of [t0, t1) (their edges
    // rounded down to whole µs), each as load() gives it. No buckets for
    // buckets <= 0. O(buckets × log n).
    std::vector<double> loadProfile(TraceTime t0, TraceTime t1, int buckets) const;
    // Request events (types 1 and 2 of SEND_TO_HUB and RECEIVE_FROM_HUB)
    // addressed to hub hubId of node hubNode with a time in [t0, t1). Hubs of
    // this node are named by this node's id as well: Hub::hubNode(), Hub::id().
    qint64 hubRequests(qint32 hubNode, qint32 hubId, TraceTime t0, TraceTime t1) const;

private:
    struct TaskSeries
    {
        std::vector<qint32> slices;
        std::vector<TraceTime> runBefore;   // run time of the task's slices before each one
    };

    RunTimeline(std::vector<RunSlice> slices, HubRequestTimes hubRequests, const std::vector<qint32> &idleTasks);
    static quint32 hubKey(qint32 hubNode, qint32 hubId);
    TraceTime clamp(TraceTime t) const;
    // The slice running at t (the latest one beginning at or before t), for
    // t inside the trace.
    std::size_t sliceAt(TraceTime t) const;
    // Run time in [0, t) of one task's slices; of all busy slices. For t
    // inside the trace.
    TraceTime runUntil(const TaskSeries &series, TraceTime t) const;
    TraceTime busyUntil(TraceTime t) const;
    bool isBusy(const RunSlice &slice) const;

    std::vector<RunSlice> m_slices;
    std::vector<TraceTime> m_busyBefore;   // busy time of the slices before each one
    std::vector<TaskSeries> m_tasks;       // by task index
    std::vector<bool> m_idle;              // by task index
    bool m_hasIdleTask = false;
    HubRequestTimes m_hubRequests;         // times, by hubKey
};

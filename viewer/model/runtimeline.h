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
    // Collects what a timeline needs (defined below).
    class Builder;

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

    // Sets the idle tasks; running sums made with others are started over.
    void setIdleTasks(const std::vector<qint32> &idleTasks);
    // Extends the running sums over the slices appended since the last call.
    void indexNewSlices();
    // Takes back the last slice and its sums.
    void removeLastSlice();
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
    std::size_t m_indexed = 0;             // slices in the running sums below
    std::vector<TraceTime> m_busyBefore;   // busy time of the slices before each one
    std::vector<TaskSeries> m_tasks;       // by task index
    std::vector<bool> m_idle;              // by task index
    bool m_hasIdleTask = false;
    HubRequestTimes m_hubRequests;         // times, by hubKey
};

// Collects what a timeline needs, one event at a time, for a pass over
// the events that serves several purposes (forEachTimedEvent). A node
// still growing is served by one builder all along: each timeline()
// extends the same timeline by what came since.
class RunTimeline::Builder
{
public:
    // The services table must outlive the builder. eventCount: the events
    // expected, which bounds the slices; the memory is reserved once and
    // only the part used is ever touched.
    Builder(const ServiceTable &services, std::size_t eventCount);
    Builder(const Builder &) = delete;
    Builder &operator=(const Builder &) = delete;
    // Precondition: every event in file order from event 0, with its
    // TraceTime, the first after a timeline() call following on from the
    // last before it.
    void onEvent(qint32 index, const NodeEvent &event, TraceTime time);
    // The timeline of the events so far; end: the time of the latest
    // event. idleTasks: the tasks whose role is IDLE; their time is not
    // load. It stays at this address; onEvent() changes it until the next
    // timeline() call.
    const RunTimeline &timeline(TraceTime end, const std::vector<qint32> &idleTasks);
    // The same, for a builder that gets no more events.
    RunTimeline finish(TraceTime end, const std::vector<qint32> &idleTasks);

private:
    // The slice the latest event belongs to is in the timeline, cut at
    // the end, only until the next event.
    void takeBackOpenSlice();

    const ServiceTable &m_services;
    RunTimeline m_timeline;
    RunSliceFinder m_slices;
    bool m_openSliceShown = false;
};

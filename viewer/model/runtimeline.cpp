/*
 * Builds, from one pass over a node's events, the run slices of its tasks together with per-task
 * and whole-trace prefix sums of running time, so that run time, busy time and load over any
 * interval come from binary searches. The Builder feeds each event to a RunSliceFinder and records
 * the times of service requests aimed at hubs. timeline() may be called repeatedly while events
 * keep arriving: it appends the still-open slice provisionally, and the next event or call takes
 * it back. Tasks marked idle count as not busy, and changing the idle set drops the indices so
 * they are rebuilt from the first slice.
 */
#include "runtimeline.h"

#include "catalog.h"
#include "largepages.h"

#include <algorithm>

namespace {

// Task indices are one byte in decoded task switches.
constexpr std::size_t TaskSlots = 256;

// Tasks outside 0..255 are ignored by setIdleTasks and give no slices and no run time in queries.
bool inTaskRange(qint32 task)
{
    return task >= 0 && std::size_t(task) < TaskSlots;
}

bool beginsAfter(TraceTime t, const RunSlice &slice)
{
    return t < slice.begin;
}

}

RunTimeline::Builder::Builder(const ServiceTable &services, std::size_t eventCount)
    : m_services(services), m_slices(m_timeline.m_slices)
{
    // The finder appends at most one slice per event plus the open one, so this reserve means no
    // reallocation replaces the buffer the large-page advice covers.
    m_timeline.m_slices.reserve(eventCount + 1);
    adviseLargePages(m_timeline.m_slices.data(), m_timeline.m_slices.capacity() * sizeof(RunSlice));
}

void RunTimeline::Builder::onEvent(qint32 index, const NodeEvent &event, TraceTime time)
{
    // The provisional open slice from the last timeline call goes first, so the finder appends the
    // real one once a switch closes it.
    takeBackOpenSlice();
    m_slices.onEvent(index, event, time);
    // Keyed by hub node (argument3) and hub id (argument2); hubRequests searches each list with
    // lower_bound, so the times must be ascending.
    if ((event.type == EventType::ServiceRequest || event.type == EventType::KernelServicingRequest)
        && m_services.targetsHub(event.argument1))
        m_timeline.m_hubRequests[hubKey(event.argument3, event.argument2)].push_back(time);
}

const RunTimeline &RunTimeline::Builder::timeline(TraceTime end, const std::vector<qint32> &idleTasks)
{
    takeBackOpenSlice();
    // The open slice is appended cut at its end and flagged, so the next event or timeline call
    // removes it again.
    if (const std::optional<RunSlice> open = m_slices.openSlice(end)) {
        m_timeline.m_slices.push_back(*open);
        m_openSliceShown = true;
    }
    // Runs before indexing: a changed idle set resets the index, and indexNewSlices then rebuilds
    // it from slice 0.
    m_timeline.setIdleTasks(idleTasks);
    m_timeline.indexNewSlices();
    return m_timeline;
}

RunTimeline RunTimeline::Builder::finish(TraceTime end, const std::vector<qint32> &idleTasks)
{
    timeline(end, idleTasks);
    // Clearing the flag keeps the open slice in the timeline moved out; the builder must not be
    // used after this.
    m_openSliceShown = false;
    return std::move(m_timeline);
}

void RunTimeline::Builder::takeBackOpenSlice()
{
    if (m_openSliceShown) {
        m_timeline.removeLastSlice();
        m_openSliceShown = false;
    }
}

RunTimeline::RunTimeline(const std::vector<NodeEvent> &events, const ServiceTable &services,
                         const std::vector<qint32> &idleTasks)
{
    Builder builder(services, events.size());
    *this = builder.finish(forEachTimedEvent(events, builder), idleTasks);
}

void RunTimeline::setIdleTasks(const std::vector<qint32> &idleTasks)
{
    std::vector<bool> idle(TaskSlots, false);
    for (qint32 task : idleTasks) {
        if (inTaskRange(task))
            idle[std::size_t(task)] = true;
    }
    // An unchanged idle set keeps the existing indices, so repeated timeline calls index only the
    // new slices.
    if (idle == m_idle)
        return;
    m_idle = std::move(idle);
    m_hasIdleTask = std::find(m_idle.begin(), m_idle.end(), true) != m_idle.end();
    m_busyBefore.clear();
    // All 256 series restart empty with m_indexed at 0, so busy and per-task sums are recomputed
    // under the new idle set.
    m_tasks.assign(TaskSlots, TaskSeries());
    m_indexed = 0;
}

void RunTimeline::indexNewSlices()
{
    // A timeline indexed in one go reserves each series at its final size:
    // one pass to count. Extensions grow them as vectors do, so that many
    // small ones cost no copies of the whole.
    if (m_indexed == 0) {
        std::vector<std::size_t> counts(TaskSlots, 0);
        for (const RunSlice &slice : m_slices)
            ++counts[std::size_t(slice.task)];
        for (std::size_t task = 0; task < TaskSlots; ++task) {
            m_tasks[task].slices.reserve(counts[task]);
            m_tasks[task].runBefore.reserve(counts[task]);
        }
        m_busyBefore.reserve(m_slices.size());
    }
    for (; m_indexed < m_slices.size(); ++m_indexed) {
        const RunSlice &slice = m_slices[m_indexed];
        // busyBefore for slice k is the busy time of slices 0..k-1: the previous entry plus the
        // previous slice's length if its task is busy. Lengths 5 (busy), 3 (idle), 4 (busy) give
        // 0, 5, 5.
        const TraceTime busyBefore = m_busyBefore.empty()
            ? 0
            : m_busyBefore.back() + (isBusy(m_slices[m_indexed - 1]) ? m_slices[m_indexed - 1].length() : 0);
        m_busyBefore.push_back(busyBefore);
        TaskSeries &series = m_tasks[std::size_t(slice.task)];
        // runBefore for the task's j-th slice is its running time over its earlier slices, summed
        // the same way.
        const TraceTime runBefore = series.slices.empty()
            ? 0
            : series.runBefore.back() + m_slices[std::size_t(series.slices.back())].length();
        series.slices.push_back(qint32(m_indexed));
        series.runBefore.push_back(runBefore);
    }
}

void RunTimeline::removeLastSlice()
{
    // Only an indexed last slice has index entries to pop; an unindexed one just leaves the slice
    // list.
    if (m_indexed == m_slices.size()) {
        TaskSeries &series = m_tasks[std::size_t(m_slices.back().task)];
        series.slices.pop_back();
        series.runBefore.pop_back();
        m_busyBefore.pop_back();
        --m_indexed;
    }
    m_slices.pop_back();
}

const std::vector<qint32> &RunTimeline::slicesOf(qint32 task) const
{
    static const std::vector<qint32> none;
    // m_tasks stays empty until setIdleTasks first runs, so queries before that see no slices.
    return inTaskRange(task) && !m_tasks.empty() ? m_tasks[std::size_t(task)].slices : none;
}

quint32 RunTimeline::hubKey(qint32 hubNode, qint32 hubId)
{
    // The node is shifted above the hub id's low 8 bits, e.g. node 2 and hub 5 give 0x205.
    return (quint32(hubNode) << 8) | (quint32(hubId) & 0xFF);
}

TraceTime RunTimeline::clamp(TraceTime t) const
{
    // Limits query times to 0..traceEnd, so an interval reaching outside the trace counts only its
    // covered part.
    return std::clamp<TraceTime>(t, 0, traceEnd());
}

std::size_t RunTimeline::sliceAt(TraceTime t) const
{
    const auto after = std::upper_bound(m_slices.begin(), m_slices.end(), t, beginsAfter);
    // The last slice beginning at or before t, i.e. the one containing it; callers pass t of 0 or
    // more, and the first slice begins at 0, so the result does not underflow.
    return std::size_t(after - m_slices.begin()) - 1;
}

bool RunTimeline::isBusy(const RunSlice &slice) const
{
    return !m_idle[std::size_t(slice.task)];
}

TraceTime RunTimeline::runUntil(const TaskSeries &series, TraceTime t) const
{
    const auto after = std::upper_bound(series.slices.begin(), series.slices.end(), t,
                                        [this](TraceTime time, qint32 slice) {
                                            return time < m_slices[std::size_t(slice)].begin;
                                        });
    // A t before the task's first slice means it has not run yet.
    if (after == series.slices.begin())
        return 0;
    const std::size_t k = std::size_t(after - series.slices.begin()) - 1;
    const RunSlice &slice = m_slices[std::size_t(series.slices[k])];
    // Only the part of the found slice up to t counts, and all of it once t is past its end;
    // runBefore 10, slice 20..30 and t 25 give 15.
    return series.runBefore[k] + std::min(t, slice.end) - slice.begin;
}

TraceTime RunTimeline::busyUntil(TraceTime t) const
{
    const std::size_t k = sliceAt(t);
    const RunSlice &slice = m_slices[k];
    // Same scheme over all slices, adding the partial slice only if its task is busy.
    return m_busyBefore[k] + (isBusy(slice) ? std::min(t, slice.end) - slice.begin : 0);
}

TraceTime RunTimeline::runTime(qint32 task, TraceTime t0, TraceTime t1) const
{
    if (m_slices.empty() || !inTaskRange(task) || t0 >= t1)
        return 0;
    const TaskSeries &series = m_tasks[std::size_t(task)];
    // The difference of prefix sums at the clamped ends is the task's running time in the
    // interval.
    return runUntil(series, clamp(t1)) - runUntil(series, clamp(t0));
}

TraceTime RunTimeline::busyTime(TraceTime t0, TraceTime t1) const
{
    if (m_slices.empty() || t0 >= t1)
        return 0;
    return busyUntil(clamp(t1)) - busyUntil(clamp(t0));
}

TraceTime RunTimeline::coveredTime(TraceTime t0, TraceTime t1) const
{
    return t0 < t1 ? clamp(t1) - clamp(t0) : 0;
}

double RunTimeline::load(TraceTime t0, TraceTime t1) const
{
    if (m_slices.empty() || t0 > t1)
        return 0;
    const TraceTime covered = coveredTime(t0, t1);
    // Busy time over the covered part of the interval, e.g. 30 busy out of 40 covered gives 0.75.
    // When nothing is covered, as for t0 equal to t1, the result is instead 1 or 0 by whether the
    // slice at t0 is busy, provided t0 lies within the trace.
    if (covered > 0)
        return double(busyTime(t0, t1)) / double(covered);
    if (t0 < 0 || t0 > traceEnd())
        return 0;
    return isBusy(m_slices[sliceAt(t0)]) ? 1 : 0;
}

std::vector<double> RunTimeline::loadProfile(TraceTime t0, TraceTime t1, int buckets) const
{
    std::vector<double> profile;
    if (buckets <= 0)
        return profile;
    // A reversed interval still yields the requested number of buckets, all zero.
    if (t0 > t1)
        return std::vector<double>(std::size_t(buckets), 0.0);
    profile.reserve(std::size_t(buckets));
    const TraceTime span = t1 - t0;
    const TraceTime n = buckets;
    // Edge k is t0 + span * k / n, computed without overflowing span * k.
    const auto edge = [&](TraceTime k) { return t0 + span / n * k + span % n * k / n; };
    TraceTime lower = edge(0);
    for (TraceTime k = 1; k <= n; ++k) {
        const TraceTime upper = edge(k);
        // Adjacent buckets share an edge, so together they cover the interval exactly once.
        profile.push_back(load(lower, upper));
        lower = upper;
    }
    return profile;
}

qint64 RunTimeline::hubRequests(qint32 hubNode, qint32 hubId, TraceTime t0, TraceTime t1) const
{
    const auto found = m_hubRequests.find(hubKey(hubNode, hubId));
    if (found == m_hubRequests.end() || t0 >= t1)
        return 0;
    const std::vector<TraceTime> &times = found->second;
    // Counts the requests at times t with t0 <= t < t1.
    return std::lower_bound(times.begin(), times.end(), t1) - std::lower_bound(times.begin(), times.end(), t0);
}

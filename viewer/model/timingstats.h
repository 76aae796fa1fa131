#pragma once

#include "durationsummary.h"
#include "nodeevent.h"
#include "runtimeline.h"
#include "servicerequests.h"
#include "servicetable.h"

#include <QtGlobal>

#include <vector>

class Node;

// The tasks of a node whose role is IDLE: their time is not processor load.
std::vector<qint32> idleTasks(const Node &node);

// The run slices of one task.
struct TaskTiming
{
    qint32 task = 0;
    DurationSummary slices;     // whole slices only; items are indices into RunTimeline::slices()
    qint64 cutSlices = 0;       // slices cut by the trace's start or end
    TraceTime runTime = 0;      // all its slices, cut ones included
};

// The requests of one task for one service and target.
struct RequestKindTiming
{
    RequestKind kind;
    bool timeOutsVisible = false;   // false: a time-out cannot be told and counts as answered
    DurationSummary answered;       // answered in time; items are indices into TimingStats::requests()
    qint64 timedOut = 0;
    qint64 open = 0;                // not completed when the trace ends
    qint64 begunBeforeTrace = 0;
    std::vector<qint32> requests;   // all of this kind, indices into TimingStats::requests(), in trace order
};

// A node's timing statistics, computed once after loading in linear time:
// run slices per task, service requests per task and kind, and the timeline
// that answers run time, processor load and hub traffic in any time range.
// Lengths are µs on the TraceTime axis.
class TimingStats
{
public:
    // Precondition: the node is completely loaded.
    explicit TimingStats(const Node &node);
    // The same from the parts: the node's events, services and id, the tasks
    // to list even when they never ran, and those whose role is IDLE.
    TimingStats(const std::vector<NodeEvent> &events, const ServiceTable &services, qint32 nodeId,
                const std::vector<qint32> &tasks, const std::vector<qint32> &idle);

    const RunTimeline &timeline() const { return m_timeline; }
    const std::vector<ServiceRequest> &requests() const { return m_requests; }
    // Every task listed or seen running or requesting, by task index.
    const std::vector<TaskTiming> &tasks() const { return m_tasks; }
    // nullptr for a task that is not listed.
    const TaskTiming *task(qint32 task) const;
    // By task, service, target node and target.
    const std::vector<RequestKindTiming> &requestKinds() const { return m_kinds; }

    // The whole slices of a task with their lengths, in time order: the
    // input of a histogram.
    std::vector<TimedItem> wholeSlices(qint32 task) const;
    // The requests of a kind that were answered in time, with their lengths,
    // in trace order.
    std::vector<TimedItem> answeredRequests(const RequestKindTiming &kind) const;

private:
    void summarizeTasks(const std::vector<qint32> &tasks);
    void summarizeRequests(const ServiceTable &services, qint32 nodeId);

    RunTimeline m_timeline;
    std::vector<ServiceRequest> m_requests;
    std::vector<TaskTiming> m_tasks;
    std::vector<RequestKindTiming> m_kinds;
};

#pragma once

#include "durationsummary.h"
#include "nodeevent.h"
#include "runtimeline.h"
#include "servicerequests.h"
#include "servicetable.h"

#include <QtGlobal>

#include <memory>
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

// A node's timing statistics: run slices per task, service requests per task
// and kind, and the timeline that answers run time, processor load and hub
// traffic in any time range. Lengths are µs on the TraceTime axis.
//
// The timeline and the requests are found in one pass over the events, in
// linear time; a node that grows is passed over from where the last pass
// stopped (update). The per-task and per-kind summaries are worked out when
// first asked for after a pass.
class TimingStats
{
public:
    // Over the node's events so far.
    explicit TimingStats(const Node &node);
    ~TimingStats();
    TimingStats(const TimingStats &) = delete;
    TimingStats &operator=(const TimingStats &) = delete;

    // Precondition: node is the node these were made of, grown by appended
    // events only. Afterwards they are what TimingStats(node) gives. A change
    // of the node's services or id (declared after events) starts the pass
    // over, and references handed out before go; otherwise they stay valid.
    void update(const Node &node);

    const RunTimeline &timeline() const { return *m_timeline; }
    const std::vector<ServiceRequest> &requests() const { return *m_requests; }
    // Every task listed or seen running or requesting, by task index.
    const std::vector<TaskTiming> &tasks() const;
    // nullptr for a task that is not listed.
    const TaskTiming *task(qint32 task) const;
    // By task, service, target node and target.
    const std::vector<RequestKindTiming> &requestKinds() const;

    // The whole slices of a task with their lengths, in time order: the
    // input of a histogram.
    std::vector<TimedItem> wholeSlices(qint32 task) const;
    // The requests of a kind that were answered in time, with their lengths,
    // in trace order.
    std::vector<TimedItem> answeredRequests(const RequestKindTiming &kind) const;

private:
    struct Pass;

    void passOver(const Node &node);
    void summarize() const;
    void summarizeTasks() const;
    void summarizeRequests() const;

    std::unique_ptr<Pass> m_pass;
    const RunTimeline *m_timeline = nullptr;
    const std::vector<ServiceRequest> *m_requests = nullptr;
    std::vector<qint32> m_listedTasks;
    // The summaries, worked out when first asked for after a pass.
    mutable bool m_summarized = false;
    mutable std::vector<TaskTiming> m_tasks;
    mutable std::vector<RequestKindTiming> m_kinds;
};

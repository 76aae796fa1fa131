#include "timingstats.h"

#include "node.h"

#include <algorithm>
#include <map>

namespace {

// Task indices are one byte in decoded events.
constexpr std::size_t TaskSlots = 256;

std::vector<qint32> allTasks(const Node &node)
{
    std::vector<qint32> ids;
    for (const QSharedPointer<Task> &task : node.tasks())
        ids.push_back(task->id());
    return ids;
}

}

std::vector<qint32> idleTasks(const Node &node)
{
    std::vector<qint32> ids;
    for (const QSharedPointer<Task> &task : node.tasks()) {
        if (task->role() == Task::IDLE)
            ids.push_back(task->id());
    }
    return ids;
}

TimingStats::TimingStats(const Node &node)
    : TimingStats(node.events(), ServiceTable(node.services()), node.id(), allTasks(node), idleTasks(node))
{
}

TimingStats::TimingStats(const std::vector<NodeEvent> &events, const ServiceTable &services, qint32 nodeId,
                         const std::vector<qint32> &tasks, const std::vector<qint32> &idle)
{
    // One pass over the events serves the timeline and the requests.
    RunTimeline::Builder timeline(services, events.size());
    ServiceRequestFinder requests(services, nodeId, events.size());
    const TraceTime end = forEachTimedEvent(events, timeline, requests);
    m_timeline = timeline.finish(end, idle);
    m_requests = requests.finish(end);

    summarizeTasks(tasks);
    summarizeRequests(services, nodeId);
}

const TaskTiming *TimingStats::task(qint32 task) const
{
    const auto found = std::lower_bound(m_tasks.begin(), m_tasks.end(), task,
                                        [](const TaskTiming &timing, qint32 id) { return timing.task < id; });
    return found != m_tasks.end() && found->task == task ? &*found : nullptr;
}

std::vector<TimedItem> TimingStats::wholeSlices(qint32 task) const
{
    std::vector<TimedItem> items;
    items.reserve(m_timeline.slicesOf(task).size());
    for (qint32 index : m_timeline.slicesOf(task)) {
        const RunSlice &slice = m_timeline.slices()[std::size_t(index)];
        if (slice.isWhole())
            items.push_back({slice.length(), index});
    }
    return items;
}

std::vector<TimedItem> TimingStats::answeredRequests(const RequestKindTiming &kind) const
{
    std::vector<TimedItem> items;
    items.reserve(kind.requests.size());
    for (qint32 index : kind.requests) {
        const ServiceRequest &request = m_requests[std::size_t(index)];
        if (request.outcome == ServiceRequest::Answered)
            items.push_back({request.length(), index});
    }
    return items;
}

void TimingStats::summarizeTasks(const std::vector<qint32> &tasks)
{
    // Tasks seen in events have one-byte indices; listed ones may be any.
    std::vector<qint32> ids = tasks;
    std::vector<bool> seen(TaskSlots, false);
    for (const RunSlice &slice : m_timeline.slices())
        seen[std::size_t(slice.task)] = true;
    for (const ServiceRequest &request : m_requests)
        seen[std::size_t(request.kind.task)] = true;
    for (std::size_t task = 0; task < TaskSlots; ++task) {
        if (seen[task])
            ids.push_back(qint32(task));
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    for (qint32 id : ids) {
        TaskTiming timing;
        timing.task = id;
        for (qint32 index : m_timeline.slicesOf(id)) {
            const RunSlice &slice = m_timeline.slices()[std::size_t(index)];
            timing.runTime += slice.length();
            timing.cutSlices += slice.isWhole() ? 0 : 1;
        }
        std::vector<TimedItem> whole = wholeSlices(id);
        timing.slices = summarizeDurations(whole);
        m_tasks.push_back(timing);
    }
}

void TimingStats::summarizeRequests(const ServiceTable &services, qint32 nodeId)
{
    std::map<RequestKind, std::size_t> kinds;
    for (std::size_t i = 0; i < m_requests.size(); ++i) {
        const RequestKind &kind = m_requests[i].kind;
        const auto [found, added] = kinds.try_emplace(kind, m_kinds.size());
        if (added) {
            m_kinds.emplace_back();
            m_kinds.back().kind = kind;
            m_kinds.back().timeOutsVisible = timeOutsVisible(kind, services, nodeId);
        }
        RequestKindTiming &timing = m_kinds[found->second];
        timing.requests.push_back(qint32(i));
        switch (m_requests[i].outcome) {
        case ServiceRequest::Answered:
            break;
        case ServiceRequest::TimedOut:
            ++timing.timedOut;
            break;
        case ServiceRequest::Open:
            ++timing.open;
            break;
        case ServiceRequest::BegunBeforeTrace:
            ++timing.begunBeforeTrace;
            break;
        }
    }
    for (RequestKindTiming &timing : m_kinds) {
        std::vector<TimedItem> answered = answeredRequests(timing);
        timing.answered = summarizeDurations(answered);
    }
    std::sort(m_kinds.begin(), m_kinds.end(),
              [](const RequestKindTiming &a, const RequestKindTiming &b) { return a.kind < b.kind; });
}

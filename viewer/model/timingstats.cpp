/*
 * Summarizes a node's run slices and service requests, per task and per request kind, reading the
 * node's events once through a Pass that is kept between update() calls. Each update() hands only
 * the events not yet passed to the run-timeline builder and the request finder, then takes their
 * current results; the pointers it stores stay valid until the next update(). tasks() and
 * requestKinds() build the summaries on first use and keep them until update() runs again.
 */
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

// Where the pass over a node's events stands, with what it reads them by.
struct TimingStats::Pass
{
    // services is declared first, so it is built before, and destroyed after, the builder and
    // finder that hold a reference to it.
    explicit Pass(const Node &node)
        : services(node.services()),
          nodeId(node.id()),
          timeline(services, node.events().size()),
          requests(services, nodeId, node.events().size())
    {
    }

    // Whether the node's events are still read as the pass read them.
    bool readsLike(const Node &node) const
    {
        // A different id or service table would read the events already passed differently, so in
        // that case update() starts a new pass from event 0.
        return node.id() == nodeId && ServiceTable(node.services()) == services;
    }

    const ServiceTable services;
    const qint32 nodeId;
    TraceClock clock;
    std::size_t passed = 0;   // events handed to the builders
    RunTimeline::Builder timeline;
    ServiceRequestFinder requests;
};

TimingStats::TimingStats(const Node &node)
{
    update(node);
}

TimingStats::~TimingStats() = default;

void TimingStats::update(const Node &node)
{
    if (!m_pass || !m_pass->readsLike(node))
        m_pass = std::make_unique<Pass>(node);
    const std::vector<NodeEvent> &events = node.events();
    Pass &pass = *m_pass;
    // Resumes at the first event the pass has not yet seen, so each event is read only once across
    // updates.
    for (; pass.passed < events.size(); ++pass.passed) {
        const NodeEvent &event = events[pass.passed];
        const TraceTime time = pass.clock.advance(event);
        pass.timeline.onEvent(qint32(pass.passed), event, time);
        pass.requests.onEvent(qint32(pass.passed), event, time);
    }
    // Both results are taken at the latest event's time, and the idle tasks are looked up from the
    // node again on each update.
    m_timeline = &pass.timeline.timeline(pass.clock.now(), idleTasks(node));
    m_requests = &pass.requests.requests(pass.clock.now());
    m_listedTasks = allTasks(node);
    m_summarized = false;
}

const std::vector<TaskTiming> &TimingStats::tasks() const
{
    summarize();
    return m_tasks;
}

const std::vector<RequestKindTiming> &TimingStats::requestKinds() const
{
    summarize();
    return m_kinds;
}

void TimingStats::summarize() const
{
    if (m_summarized)
        return;
    m_tasks.clear();
    m_kinds.clear();
    summarizeTasks();
    summarizeRequests();
    m_summarized = true;
}

const TaskTiming *TimingStats::task(qint32 task) const
{
    const std::vector<TaskTiming> &timings = tasks();
    const auto found = std::lower_bound(timings.begin(), timings.end(), task,
                                        [](const TaskTiming &timing, qint32 id) { return timing.task < id; });
    // A binary search over tasks(), which summarizeTasks sorts by id; it returns nullptr for a
    // task that is not in the summary.
    return found != timings.end() && found->task == task ? &*found : nullptr;
}

std::vector<TimedItem> TimingStats::wholeSlices(qint32 task) const
{
    std::vector<TimedItem> items;
    items.reserve(m_timeline->slicesOf(task).size());
    for (qint32 index : m_timeline->slicesOf(task)) {
        const RunSlice &slice = m_timeline->slices()[std::size_t(index)];
        // Cut slices are left out, so the duration summary covers whole slices only.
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
        const ServiceRequest &request = (*m_requests)[std::size_t(index)];
        // Only Answered requests count here; timed-out, open and begun-before-trace requests are
        // left out of the duration summary.
        if (request.outcome == ServiceRequest::Answered)
            items.push_back({request.length(), index});
    }
    return items;
}

void TimingStats::summarizeTasks() const
{
    // Tasks seen in events have one-byte indices; listed ones may be any.
    std::vector<qint32> ids = m_listedTasks;
    std::vector<bool> seen(TaskSlots, false);
    for (const RunSlice &slice : m_timeline->slices())
        seen[std::size_t(slice.task)] = true;
    for (const ServiceRequest &request : *m_requests)
        seen[std::size_t(request.kind.task)] = true;
    for (std::size_t task = 0; task < TaskSlots; ++task) {
        if (seen[task])
            ids.push_back(qint32(task));
    }
    // Listed tasks and seen tasks are merged without duplicates; for example, listed {2, 7} and
    // seen {0, 2} give {0, 2, 7}, kept sorted so that task() can search them.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    for (qint32 id : ids) {
        TaskTiming timing;
        timing.task = id;
        for (qint32 index : m_timeline->slicesOf(id)) {
            const RunSlice &slice = m_timeline->slices()[std::size_t(index)];
            // runTime counts every slice, cut ones included, while the slices summary covers whole
            // ones only; cutSlices counts the difference.
            timing.runTime += slice.length();
            timing.cutSlices += slice.isWhole() ? 0 : 1;
        }
        std::vector<TimedItem> whole = wholeSlices(id);
        timing.slices = summarizeDurations(whole);
        m_tasks.push_back(timing);
    }
}

void TimingStats::summarizeRequests() const
{
    const std::vector<ServiceRequest> &requests = *m_requests;
    std::map<RequestKind, std::size_t> kinds;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const RequestKind &kind = requests[i].kind;
        // The map gives each kind its position in m_kinds in first-seen order, and each kind's
        // requests are listed in trace order.
        const auto [found, added] = kinds.try_emplace(kind, m_kinds.size());
        if (added) {
            m_kinds.emplace_back();
            m_kinds.back().kind = kind;
            m_kinds.back().timeOutsVisible = timeOutsVisible(kind, m_pass->services, m_pass->nodeId);
        }
        RequestKindTiming &timing = m_kinds[found->second];
        timing.requests.push_back(qint32(i));
        switch (requests[i].outcome) {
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
    // The sort comes only after the map's positions have been used, because sorting moves the
    // entries.
    std::sort(m_kinds.begin(), m_kinds.end(),
              [](const RequestKindTiming &a, const RequestKindTiming &b) { return a.kind < b.kind; });
}

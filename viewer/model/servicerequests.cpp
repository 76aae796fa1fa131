#include "servicerequests.h"

#include <algorithm>
#include <array>

namespace {

// Task, hub and node indices are one byte in decoded events.
constexpr std::size_t TaskSlots = 256;
// A hub or task of any node: (hub flag << 16) | (node << 8) | index.
constexpr quint32 HubFlag = 1u << 16;
constexpr std::size_t AddressSlots = std::size_t(HubFlag) * 2;

quint32 address(bool hub, qint32 node, qint32 index)
{
    return (hub ? HubFlag : 0u) | ((quint32(node) & 0xFF) << 8) | (quint32(index) & 0xFF);
}

bool sameTarget(const RequestKind &a, const NodeEvent &completion)
{
    return a.service == completion.argument1 && a.target == completion.argument2
        && a.targetNode == completion.argument3;
}

// One pass over the events: pairs requests with completions per task and
// keeps what the time-out rule needs.
class RequestFinder
{
public:
    RequestFinder(const ServiceTable &services, qint32 nodeId)
        : m_services(services), m_nodeId(nodeId), m_lastServiced(AddressSlots, NoEvent)
    {
        m_open.fill(NoRequest);
        m_verdictPending.fill(false);
    }

    void onEvent(qint32 index, const NodeEvent &event, TraceTime time)
    {
        switch (event.type) {
        case EventType::TaskSwitch:
            m_tasksKnown = true;
            switchedIn(event.argument2);
            break;
        case EventType::ServiceRequest:
            requested(index, event, time);
            break;
        case EventType::ServiceCompleted:
            completed(index, event, time);
            break;
        case EventType::KernelServicingRequest:
            serviced(index, event);
            break;
        default:
            break;
        }
    }

    std::vector<ServiceRequest> finish(TraceTime end)
    {
        for (qint32 open : m_open) {
            if (open != NoRequest) {
                m_requests[std::size_t(open)].outcome = ServiceRequest::Open;
                m_requests[std::size_t(open)].end = end;
            }
        }
        return std::move(m_requests);
    }

private:
    static constexpr qint32 NoRequest = -1;
    static constexpr qint32 NoEvent = -1;

    static std::size_t slot(qint32 task) { return std::size_t(task) & (TaskSlots - 1); }

    void requested(qint32 index, const NodeEvent &event, TraceTime time)
    {
        ServiceRequest request;
        request.kind = RequestKind{event.argument4, event.argument1, event.argument3, event.argument2};
        request.requestEvent = index;
        request.begin = time;
        request.outcome = ServiceRequest::Open;
        if (!m_tasksKnown) {
            m_leading = request;
            m_hasLeading = true;
            return;
        }
        // A task has one request outstanding; an earlier one without its
        // completion stays open.
        const std::size_t task = slot(event.argument4);
        m_open[task] = qint32(m_requests.size());
        m_verdictPending[task] = true;
        m_requests.push_back(request);
    }

    void switchedIn(qint32 task)
    {
        const std::size_t s = slot(task);
        if (m_open[s] == NoRequest || !m_verdictPending[s])
            return;
        ServiceRequest &request = m_requests[std::size_t(m_open[s])];
        request.outcome = timedOut(request) ? ServiceRequest::TimedOut : ServiceRequest::Answered;
        m_verdictPending[s] = false;
    }

    void completed(qint32 index, const NodeEvent &event, TraceTime time)
    {
        if (!m_tasksKnown)
            return;
        const std::size_t task = slot(event.argument4);
        if (m_open[task] == NoRequest && m_hasLeading && sameTarget(m_leading.kind, event)) {
            m_hasLeading = false;
            m_leading.kind.task = event.argument4;
            m_open[task] = qint32(m_requests.size());
            m_verdictPending[task] = true;
            m_requests.push_back(m_leading);
        }
        if (m_open[task] == NoRequest) {
            ServiceRequest request;
            request.kind = RequestKind{event.argument4, event.argument1, event.argument3, event.argument2};
            request.completionEvent = index;
            request.end = time;
            request.outcome = ServiceRequest::BegunBeforeTrace;
            m_requests.push_back(request);
            return;
        }
        ServiceRequest &request = m_requests[std::size_t(m_open[task])];
        if (m_verdictPending[task])
            request.outcome = timedOut(request) ? ServiceRequest::TimedOut : ServiceRequest::Answered;
        request.completionEvent = index;
        request.end = time;
        m_open[task] = NoRequest;
        m_verdictPending[task] = false;
    }

    void serviced(qint32 index, const NodeEvent &event)
    {
        m_lastServiced[address(m_services.targetsHub(event.argument1), event.argument3, event.argument2)] = index;
        if (m_services.catalogKey(event.argument1) == ServiceKey::AwakeTask)
            m_lastAwake = index;
    }

    bool timedOut(const ServiceRequest &request) const
    {
        const RequestKind &kind = request.kind;
        if (!timeOutsVisible(kind, m_services, m_nodeId))
            return false;
        const qint32 waitedOn = m_lastServiced[address(m_services.targetsHub(kind.service), kind.targetNode, kind.target)];
        const qint32 taskItself = m_lastServiced[address(false, m_nodeId, kind.task)];
        return m_lastAwake > std::max({request.requestEvent, waitedOn, taskItself});
    }

    const ServiceTable &m_services;
    qint32 m_nodeId;
    std::vector<ServiceRequest> m_requests;
    // Per task: its outstanding request (index into m_requests) and whether
    // the task has been switched in since it was issued.
    std::array<qint32, TaskSlots> m_open;
    std::array<bool, TaskSlots> m_verdictPending;
    // Per hub or task address: the latest kernel servicing addressed to it.
    std::vector<qint32> m_lastServiced;
    qint32 m_lastAwake = NoEvent;
    bool m_tasksKnown = false;   // a task switch has been seen
    ServiceRequest m_leading;    // a request issued before the first switch
    bool m_hasLeading = false;
};

}

bool timeOutsVisible(const RequestKind &kind, const ServiceTable &services, qint32 nodeId)
{
    return kind.targetNode == nodeId
        && (services.targetsHub(kind.service) || services.catalogKey(kind.service) == ServiceKey::AnyPacket);
}

std::vector<ServiceRequest> findServiceRequests(const std::vector<NodeEvent> &events, const ServiceTable &services,
                                                qint32 nodeId)
{
    RequestFinder finder(services, nodeId);
    TraceClock clock;
    for (std::size_t i = 0; i < events.size(); ++i)
        finder.onEvent(qint32(i), events[i], clock.advance(events[i]));
    return finder.finish(clock.now());
}

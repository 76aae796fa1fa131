/*
 * Pairs each task's service requests with their completions as events arrive, keeping per task
 * slot the index of its outstanding request and whether its outcome is still to be judged. A
 * request is judged at its task's next switch-in, or at its completion if no switch-in came first,
 * by comparing the latest AWAKE_TASK servicing with the latest servicings of its target and of the
 * task itself. requests() ends the open requests at the current end after saving them in m_reopen,
 * and the next onEvent() or requests() restores them, so a growing trace can be read at any point
 * and then carried on.
 */
#include "servicerequests.h"

#include "largepages.h"

#include <algorithm>

namespace {

// A hub or task of any node: (hub flag << 16) | (node << 8) | index.
constexpr quint32 HubFlag = 1u << 16;
// Twice the hub flag, so every address() value has a slot, up to 0x1FFFF for a hub of node 255
// with index 255; a hub of node 3 with index 5, for example, is 0x10305.
constexpr std::size_t AddressSlots = std::size_t(HubFlag) * 2;

quint32 address(bool hub, qint32 node, qint32 index)
{
    return (hub ? HubFlag : 0u) | ((quint32(node) & 0xFF) << 8) | (quint32(index) & 0xFF);
}

// A completion carries the service, target index and target node in argument1, 2 and 3, the same
// places kindOf reads; the task in argument4 is not compared, so a leading request can match any
// task's completion.
bool sameTarget(const RequestKind &kind, const NodeEvent &completion)
{
    return kind.service == completion.argument1 && kind.target == completion.argument2
        && kind.targetNode == completion.argument3;
}

RequestKind kindOf(const NodeEvent &event)
{
    return RequestKind{event.argument4, event.argument1, event.argument3, event.argument2};
}

// Only the low byte of the task index is used, which keeps the result within the 256 slots of
// m_open and m_verdictPending.
std::size_t slot(qint32 task)
{
    return std::size_t(quint32(task) & 0xFF);
}

}

bool timeOutsVisible(const RequestKind &kind, const ServiceTable &services, qint32 nodeId)
{
    return kind.targetNode == nodeId
        && (services.targetsHub(kind.service) || services.catalogKey(kind.service) == ServiceKey::AnyPacket);
}

ServiceRequestFinder::ServiceRequestFinder(const ServiceTable &services, qint32 nodeId, std::size_t eventCount)
    : m_services(services), m_nodeId(nodeId), m_lastServiced(AddressSlots, NoEvent)
{
    // Each event appends at most one request, so this reservation means m_requests never
    // reallocates, and the reference that requests() returns stays valid as events are added.
    m_requests.reserve(eventCount);
    adviseLargePages(m_requests.data(), m_requests.capacity() * sizeof(ServiceRequest));
    m_open.fill(NoRequest);
    m_verdictPending.fill(false);
}

void ServiceRequestFinder::onEvent(qint32 index, const NodeEvent &event, TraceTime time)
{
    // Undoes what a requests() call did, so the open requests carry on as if it had not happened.
    reopen();
    m_lastEvent = index;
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

const std::vector<ServiceRequest> &ServiceRequestFinder::requests(TraceTime end)
{
    reopen();
    // Each open request is saved as it stands, including a verdict already given, then marked Open
    // and ended at the latest event; reopen() puts the saved copy back.
    for (qint32 open : m_open) {
        if (open != NoRequest) {
            ServiceRequest &request = m_requests[std::size_t(open)];
            m_reopen.emplace_back(open, request);
            request.outcome = ServiceRequest::Open;
            close(request, m_lastEvent, end);
        }
    }
    return m_requests;
}

std::vector<ServiceRequest> ServiceRequestFinder::finish(TraceTime end)
{
    requests(end);
    // Clearing the saved copies makes the ending final, because no reopen() follows.
    m_reopen.clear();
    return std::move(m_requests);
}

void ServiceRequestFinder::reopen()
{
    for (const auto &[index, request] : m_reopen)
        m_requests[std::size_t(index)] = request;
    m_reopen.clear();
}

void ServiceRequestFinder::requested(qint32 index, const NodeEvent &event, TraceTime time)
{
    ServiceRequest request;
    request.kind = kindOf(event);
    request.requestEvent = index;
    request.begin = time;
    request.outcome = ServiceRequest::Open;
    // Before the first task switch the issuing task is unknown; only the latest such request is
    // kept, and completed() gives it a task.
    if (!m_tasksKnown) {
        m_leading = request;
        m_hasLeading = true;
        return;
    }
    // A task has one request outstanding; an earlier one without its
    // completion ends here, where the task is seen running again.
    const std::size_t task = slot(event.argument4);
    if (m_open[task] != NoRequest)
        close(m_requests[std::size_t(m_open[task])], index, time);
    m_open[task] = qint32(m_requests.size());
    m_verdictPending[task] = true;
    m_requests.push_back(request);
}

void ServiceRequestFinder::switchedIn(qint32 task)
{
    const std::size_t s = slot(task);
    if (m_open[s] != NoRequest && m_verdictPending[s])
        decide(s);
}

void ServiceRequestFinder::completed(qint32 index, const NodeEvent &event, TraceTime time)
{
    if (!m_tasksKnown)
        return;
    const std::size_t task = slot(event.argument4);
    // If a task has nothing outstanding and its completion matches the held leading request, the
    // task takes that request over, and the request is judged below as pending.
    if (m_open[task] == NoRequest && m_hasLeading && sameTarget(m_leading.kind, event)) {
        m_hasLeading = false;
        m_leading.kind.task = event.argument4;
        m_open[task] = qint32(m_requests.size());
        m_verdictPending[task] = true;
        m_requests.push_back(m_leading);
    }
    // A completion with no request is one begun before the trace: begin stays 0, the trace's
    // start, and requestEvent stays -1.
    if (m_open[task] == NoRequest) {
        ServiceRequest request;
        request.kind = kindOf(event);
        request.completionEvent = index;
        close(request, index, time);
        request.outcome = ServiceRequest::BegunBeforeTrace;
        m_requests.push_back(request);
        return;
    }
    // A completion that arrives before any switch-in since the request, as in the leading case, is
    // judged here from the servicings seen so far.
    if (m_verdictPending[task])
        decide(task);
    ServiceRequest &request = m_requests[std::size_t(m_open[task])];
    request.completionEvent = index;
    close(request, index, time);
    m_open[task] = NoRequest;
}

void ServiceRequestFinder::close(ServiceRequest &request, qint32 index, TraceTime time)
{
    request.endEvent = index;
    request.end = time;
}

void ServiceRequestFinder::serviced(qint32 index, const NodeEvent &event)
{
    // The slot is the address of the serviced hub or task, so a hub and a task with the same node
    // and index are kept apart.
    m_lastServiced[address(m_services.targetsHub(event.argument1), event.argument3, event.argument2)] = index;
    if (m_services.catalogKey(event.argument1) == ServiceKey::AwakeTask)
        m_lastAwake = index;
}

void ServiceRequestFinder::decide(std::size_t task)
{
    ServiceRequest &request = m_requests[std::size_t(m_open[task])];
    request.outcome = timedOut(request) ? ServiceRequest::TimedOut : ServiceRequest::Answered;
    m_verdictPending[task] = false;
}

bool ServiceRequestFinder::timedOut(const ServiceRequest &request) const
{
    const RequestKind &kind = request.kind;
    if (!timeOutsVisible(kind, m_services, m_nodeId))
        return false;
    const qint32 waitedOn = m_lastServiced[address(m_services.targetsHub(kind.service), kind.targetNode, kind.target)];
    // The task's own address on this node, where an answer returning to it is serviced.
    const qint32 taskItself = m_lastServiced[address(false, m_nodeId, kind.task)];
    // NoEvent is -1, so a servicing never seen never wins. For example, a request at event 10, a
    // hub servicing at 12 and an awake at 15 give TimedOut, while a hub servicing at 17 gives
    // Answered.
    return m_lastAwake > std::max({request.requestEvent, waitedOn, taskItself});
}

std::vector<ServiceRequest> findServiceRequests(const std::vector<NodeEvent> &events, const ServiceTable &services,
                                                qint32 nodeId)
{
    ServiceRequestFinder finder(services, nodeId, events.size());
    // The time that forEachTimedEvent returns is the end at which still open requests are closed.
    return finder.finish(forEachTimedEvent(events, finder));
}

#pragma once

#include "nodeevent.h"
#include "servicetable.h"
#include "traceclock.h"

#include <QtGlobal>

#include <array>
#include <tuple>
#include <utility>
#include <vector>

// What a task asked for: the service and the hub or task addressed.
struct RequestKind
{
    qint32 task = 0;
    qint32 service = 0;      // the service byte (argument1)
    qint32 targetNode = 0;   // node of the hub or task addressed (argument3)
    qint32 target = 0;       // index of the hub or task addressed (argument2)

    friend bool operator==(const RequestKind &a, const RequestKind &b)
    {
        return std::tie(a.task, a.service, a.targetNode, a.target) == std::tie(b.task, b.service, b.targetNode, b.target);
    }
    friend bool operator<(const RequestKind &a, const RequestKind &b)
    {
        return std::tie(a.task, a.service, a.targetNode, a.target) < std::tie(b.task, b.service, b.targetNode, b.target);
    }
};

// One service request of a task: from its L1_SERVICE_REQUEST (type 1) to
// its L1_SERVICE_COMPLETED (type -1) in the same task, the time the task
// waited for the kernel, a hub or another node.
struct ServiceRequest
{
    enum Outcome : quint8 {
        Answered = 0,
        TimedOut = 1,           // answered when its time limit ran out (see ServiceRequestFinder)
        Open = 2,               // never completed: end is the trace's end, or the begin of the
                                // task's next request, which the task can only issue once it runs
        BegunBeforeTrace = 3,   // only its completion is in the trace: begin is the trace's start
    };

    RequestKind kind;
    qint32 requestEvent = -1;      // the type-1 event; -1 when begun before the trace
    qint32 completionEvent = -1;   // the type -1 event; -1 when open
    qint32 endEvent = -1;          // the event at end: the completion, or where an open one ends
    TraceTime begin = 0;
    TraceTime end = 0;
    Outcome outcome = Answered;

    TraceTime length() const { return end - begin; }
    // Whole requests, with both ends in the trace.
    bool isWhole() const { return outcome == Answered || outcome == TimedOut; }
};

// Whether findServiceRequests can tell a time-out for requests of this kind
// on node nodeId: only for requests that wait on this node, in a hub or on
// the task's input port (ANY_PACKET).
bool timeOutsVisible(const RequestKind &kind, const ServiceTable &services, qint32 nodeId);

// Finds the service requests of a node's events (nodeId: the node's own id),
// one event at a time, for a pass over the events that serves several
// purposes (forEachTimedEvent). The requests come in the order the trace
// first shows them (a request begun before the trace at its completion).
//
// The trace does not record a request's status, so a time-out is inferred:
// when a time limit runs out the timer driver posts an AWAKE_TASK packet,
// and the kernel answers the waiting request from that servicing (a type-2
// event of AWAKE_TASK). A request counts as timed out when, before its task
// is next switched in, the latest kernel servicing that could have woken the
// task is such an awake servicing: later than the request itself, than every
// servicing addressed to the hub or task the request waits on, and than
// every servicing addressed to the task itself (a returning answer, say).
// Limits: a time-out that falls in the same kernel run as the servicing that
// would have answered the request is told wrongly one way or the other; a
// request to another node waits there, so its time-out is not visible in
// this node's trace and it counts as answered (see timeOutsVisible).
//
// Before the trace's first task switch the running task is not recorded: a
// request issued there is paired with the first completion of the same
// service and target and takes that completion's task; a completion there
// cannot be given to a task and is left out.
class ServiceRequestFinder
{
public:
    // The services table must outlive the finder. eventCount bounds the
    // number of requests; the memory is reserved once and only the part used
    // is ever touched.
    ServiceRequestFinder(const ServiceTable &services, qint32 nodeId, std::size_t eventCount);
    ServiceRequestFinder(const ServiceRequestFinder &) = delete;
    ServiceRequestFinder &operator=(const ServiceRequestFinder &) = delete;
    // Precondition: every event in file order from event 0, with its
    // TraceTime, the first after a requests() call following on from the
    // last before it.
    void onEvent(qint32 index, const NodeEvent &event, TraceTime time);
    // The requests of the events so far; end: the time of the latest event,
    // where open requests end. More events may follow: those requests are
    // then taken up again where they were. The list stays at this address;
    // onEvent() changes it until the next requests() call.
    const std::vector<ServiceRequest> &requests(TraceTime end);
    // The same, for a finder that gets no more events.
    std::vector<ServiceRequest> finish(TraceTime end);

private:
    // Task, hub and node indices are one byte in decoded events.
    static constexpr std::size_t TaskSlots = 256;
    static constexpr qint32 NoRequest = -1;
    static constexpr qint32 NoEvent = -1;

    void requested(qint32 index, const NodeEvent &event, TraceTime time);
    void switchedIn(qint32 task);
    void completed(qint32 index, const NodeEvent &event, TraceTime time);
    void serviced(qint32 index, const NodeEvent &event);
    void close(ServiceRequest &request, qint32 index, TraceTime time);
    // Undoes what requests() did to the open requests.
    void reopen();
    void decide(std::size_t task);
    bool timedOut(const ServiceRequest &request) const;

    const ServiceTable &m_services;
    qint32 m_nodeId;
    std::vector<ServiceRequest> m_requests;
    // Per task: its outstanding request (index into m_requests) and whether
    // it still waits for the task's next switch-in to be judged.
    std::array<qint32, TaskSlots> m_open;
    std::array<bool, TaskSlots> m_verdictPending;
    // Per hub or task address: the latest kernel servicing addressed to it.
    std::vector<qint32> m_lastServiced;
    qint32 m_lastAwake = NoEvent;
    qint32 m_lastEvent = NoEvent;
    bool m_tasksKnown = false;   // a task switch has been seen
    ServiceRequest m_leading;    // a request issued before the first switch
    bool m_hasLeading = false;
    // The open requests as they were before requests() ended them.
    std::vector<std::pair<qint32, ServiceRequest>> m_reopen;
};

// The service requests of a node's events in one pass (see
// ServiceRequestFinder).
std::vector<ServiceRequest> findServiceRequests(const std::vector<NodeEvent> &events, const ServiceTable &services,
                                                qint32 nodeId);

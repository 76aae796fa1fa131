#pragma once

#include "traceeventflows.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <utility>
#include <vector>

class Node;

// How the nodes of one project map onto the processes and threads of a
// Trace Event file: each node's event times, the threads of its tasks and
// the lanes of the hubs its requests go to.
namespace TraceEvent {

// Hub threads are numbered after the tasks', from here or from the task id
// after the highest, whichever is larger: task ids are one byte in events.
constexpr qint32 FirstHubThread = 1000;

// Each event's time on the node's axis with its own tenths, counted from
// the first event's, plus offset: never earlier than the event before.
std::vector<Tenths> eventTimes(const std::vector<NodeEvent> &events, Tenths offset);

// A request a hub serves, on the requesting node's clock plus its offset.
// One per request to a hub: 24 bytes. A hub has no more lanes than the
// group has tasks with a request open at one time.
struct HubRequest
{
    Tenths begin = 0;
    Tenths end = 0;
    qint32 request = 0;   // index into that node's TimingStats::requests()
    quint16 node = 0;     // the requesting node, index in its group
    quint16 lane = 0;     // the hub's thread it goes to, 0 the first
};

// The hub a request goes to, by its node's id and its own.
using HubKey = std::pair<qint32, qint32>;

struct HubThreads
{
    QString name;           // the first lane's thread name
    std::vector<HubRequest> requests;
    std::size_t expected = 0;   // the requests counted before they are collected
    qint32 lanes = 1;
    qint32 firstTid = 0;
};

// One node as a process of the trace.
struct Process
{
    const Node *node = nullptr;
    std::vector<Tenths> times;              // of each event, offset applied
    qint32 pid = 0;
    std::map<qint32, qint32> taskThreads;   // task id -> tid, for the tasks that ran
    std::map<qint32, QByteArray> taskNames;   // task id -> the quoted task name
    std::map<HubKey, HubThreads> hubs;      // this node's hubs first, by key
};

// Every request for a hub, on the thread of the hub's node when that node
// is in the group, else on a thread of the requesting node's own; the
// requests laid into the fewest lanes in which none overlaps another.
// Precondition: each process has its node, times and hubs of its own.
void collectHubRequests(std::vector<Process> &processes);

// Gives the process its threads: tasks that ran keep their id, hub lanes
// follow. Precondition: collectHubRequests has run.
void numberThreads(Process &process);

// The endpoints the group's nodes make (see addEndpoints), counted so that
// their vector takes one allocation of its size.
std::size_t endpointCount(const std::vector<Process> &processes);

}

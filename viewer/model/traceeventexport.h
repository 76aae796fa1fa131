#pragma once

#include "exports.h"

#include <QList>
#include <QStringList>
#include <QtGlobal>

class Node;
class Project;
class QIODevice;
class Workspace;

// The nodes written as a trace in the Trace Event format (the JSON that
// common trace viewers open), streamed like the JSON export:
// - one process per node ("[id] name"), one thread per task that runs and
//   per hub that requests reach, sorted by id (tasks first);
// - a slice (a complete event, or a begin and an end event where it ends
//   just as the next on its thread begins) for each run slice of each
//   task, on the task's thread, and for each request a hub serves, on the
//   hub's thread;
//   requests that overlap in time go to further threads of the hub, so
//   that the slices of one thread never overlap without nesting;
// - an instant event for each marker, on the thread of the running task;
// - for every packet between two nodes of one project a flow (flow events,
//   a fresh id for each) from the run slice in which the sending node
//   recorded it to the one in which the receiving node did;
// - every event with a category; times in µs with the tenths of the node
//   clocks, on each node's own axis plus its clock offset, so that the
//   nodes of a project line up as the chart shows them.
// The manual's page on exports lists every field.
namespace TraceEventExport {

// A node of the export and the offset (µs) added to its times.
struct NodeClock
{
    const Node *node = nullptr;
    qint64 offset = 0;
};

// The nodes of one project: only between them do packets become flows.
using NodeGroup = QList<NodeClock>;

// Writes the groups' nodes, each group's offsets shifted together so that
// none is negative. A node's process id is its node id, unless an earlier
// group used it already; then it is the next free number. Returns whether
// every write succeeded.
bool write(QIODevice &out, const QList<NodeGroup> &groups);

// The groups of the projects opened by a command line, each node offset as
// the axis function lines it up (none: all offsets 0).
QList<NodeGroup> projectGroups(const QList<Project *> &projects, const QList<Node *> &openingOrder,
                               const Exports::AxisFunction &axis);

// Opens every trace as the command line does and writes the trace of all
// nodes to out. Failure messages go to errorOutput, one line each.
Exports::Outcome run(Workspace &workspace, const QStringList &traces, QIODevice &out, QIODevice &errorOutput,
                     const Exports::AxisFunction &axis = {});

}

#pragma once

#include <QList>
#include <QStringList>

#include <functional>

class Node;
class Project;
class QIODevice;
class Workspace;

// The headless export: every loaded project, node, task, hub, service and
// event, and each node's timing statistics, as one JSON document. It is
// written while it is made, never held whole in memory, with each object's
// keys in ascending order.
namespace TraceExport {

// 2: the nodes' timing statistics ("timing") were added.
constexpr int Version = 2;

// How the chart lines up the clocks of one project's nodes: each node's
// offset and computed offset, and the ends of both time axes.
struct ProjectAxis
{
    struct NodeOffset
    {
        const Node *node;
        qint32 offset;
        qint32 computedOffset;
    };
    QList<NodeOffset> nodes;
    qint32 endTime = 0;
    qint32 endLogPos = 0;

    // The node's offset; 0 for a node not listed.
    qint32 offsetOf(const Node *node) const;
};

// Computes the alignment of a project's nodes, given in the order they were
// opened. The chart library provides it; without one the document leaves
// the alignment out.
using AxisFunction = std::function<ProjectAxis(const QList<Node *> &nodes)>;

// Writes the document to out. openingOrder: every node in the order it was
// opened (see nodesInOpeningOrder). Returns whether every write succeeded.
bool write(QIODevice &out, const QList<Project *> &projects, const QStringList &errors,
           const AxisFunction &axis = {}, const QList<Node *> &openingOrder = {});

// What a command that opens traces and writes one output achieved.
struct Outcome
{
    bool allOpened = false;   // every trace opened
    bool written = false;     // every write of the output succeeded
    explicit operator bool() const { return allOpened && written; }
};

// Opens every trace as the command line does and writes the document to
// out. Failure messages go to errorOutput, one line each.
Outcome run(Workspace &workspace, const QStringList &traces, QIODevice &out, QIODevice &errorOutput,
            const AxisFunction &axis = {});

}

#pragma once

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <functional>

class Node;
class Project;
class QIODevice;
class Workspace;

// The headless export: every loaded project, node, task, hub, service and
// event as one JSON document.
namespace TraceExport {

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
};

// Computes the alignment of a project's nodes, given in the order they were
// opened. The chart library provides it; without one the document leaves
// the alignment out.
using AxisFunction = std::function<ProjectAxis(const QList<Node *> &nodes)>;

QJsonObject nodeObject(Node &node);
// openingOrder: every node in the order it was opened; nodes missing from it
// follow in their project's order.
QJsonObject document(const QList<Project *> &projects, const QStringList &errors, const AxisFunction &axis = {},
                     const QList<Node *> &openingOrder = {});

// Opens every trace as the command line does and writes the document to
// out. Failure messages go to errorOutput, one line each. Returns true when
// every file opened.
bool run(Workspace &workspace, const QStringList &traces, QIODevice &out, QIODevice &errorOutput,
         const AxisFunction &axis = {});

}

#pragma once

#include <QList>

#include <functional>

class Node;

// What the exports of the command line share: how the nodes' clocks are
// lined up, and what a run achieved.
namespace Exports {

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
// opened. The chart library provides it; without one an export leaves the
// alignment out or lines nothing up.
using AxisFunction = std::function<ProjectAxis(const QList<Node *> &nodes)>;

// What a command that opens traces and writes one output achieved.
struct Outcome
{
    bool allOpened = false;   // every trace opened
    bool written = false;     // every write of the output succeeded
    explicit operator bool() const { return allOpened && written; }
};

}

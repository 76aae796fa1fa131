#pragma once

#include "exports.h"

#include <QList>
#include <QStringList>

class Node;
class Project;
class QIODevice;
class Workspace;

// The headless export: every loaded project, node, task, hub, service and
// event, and each node's timing statistics, as one JSON document. It is
// written while it is made, never held whole in memory, with each object's
// keys in ascending order.
namespace JsonDocumentExport {

// 2: the nodes' timing statistics ("timing") were added.
constexpr int Version = 2;

// Writes the document to out; without an axis function the document leaves
// the alignment out. openingOrder: every node in the order it was opened
// (see nodesInOpeningOrder). Returns whether every write succeeded.
bool write(QIODevice &out, const QList<Project *> &projects, const QStringList &errors,
           const Exports::AxisFunction &axis = {}, const QList<Node *> &openingOrder = {});

// Opens every trace as the command line does and writes the document to
// out. Failure messages go to errorOutput, one line each.
Exports::Outcome run(Workspace &workspace, const QStringList &traces, QIODevice &out, QIODevice &errorOutput,
                     const Exports::AxisFunction &axis = {});

}

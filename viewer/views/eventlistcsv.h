#pragma once

#include "exports.h"

#include <QStringList>

class Node;
class QAbstractItemModel;
class QIODevice;
class Workspace;

// Event lists as CSV: a header row ("Node" and the list's column titles),
// then one row per event the list shows, the node's title first and each
// cell as the list shows it (see CsvExport::cellText: the type and service
// names for the cells that show icons).
namespace EventListCsv {

// The rows of one node's list as its model shows them (with whatever
// filter stands in front of it). Returns whether every write succeeded.
bool write(QIODevice &out, const QAbstractItemModel &list, const QString &nodeTitle);

// The whole event list of every node, in the order given, under one header
// row. Returns whether every write succeeded.
bool writeNodes(QIODevice &out, const QList<Node *> &nodes);

// Opens every trace as the command line does and writes the whole event
// list of every node, in the order opened, under one header row. Failure
// messages go to errorOutput, one line each. The axis is not used: the
// list shows each node's own time stamps.
Exports::Outcome run(Workspace &workspace, const QStringList &traces, QIODevice &out, QIODevice &errorOutput,
                     const Exports::AxisFunction &axis = {});

}

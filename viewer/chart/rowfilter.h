#pragma once

#include <QList>
#include <QtGlobal>

class ViewItem;
class ViewNode;
class ViewRoot;

// Hiding, showing and collapsing the task and hub rows of a chart. The rows
// belong to one view's ViewRoot, so what one view hides the other views of
// the same node still show, and a view keeps its choice while it lives.
// Every change renumbers the root's rows; the chart relays itself out.
namespace RowFilter {

// Hides the task (kind TASK) or hub (kind HUB) row with that id.
void hideRow(ViewRoot &root, ViewNode &node, int kind, qint32 id);
// Leaves only that row shown in its group, and the group expanded.
void showOnly(ViewRoot &root, ViewNode &node, int kind, qint32 id);
// Shows every task and hub row of the node and expands both groups.
void showAll(ViewRoot &root, ViewNode &node);
// Collapses or expands the Tasks (kind TASKS) or Hubs (kind HUBS) group.
void setCollapsed(ViewRoot &root, ViewNode &node, int groupKind, bool collapsed);
bool isCollapsed(const ViewNode &node, int groupKind);
// Ids of the hidden task (TASK) or hub (HUB) rows, ascending.
QList<qint32> hiddenIds(const ViewNode &node, int kind);

// The node row a row belongs to (itself for a node row); null for the root.
ViewNode *nodeRowOf(ViewItem *row);

}

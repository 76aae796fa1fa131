/*
 * Builds a temporary ViewRoot from the nodes and copies its row order, offsets and end times into
 * the export axis.
 */
#include "exportaxis.h"

#include "viewroot.h"

Exports::ProjectAxis chartAxisForExport(const QList<Node *> &nodes)
{
    ViewRoot root;
    for (Node *node : nodes)
        root.addNode(node);
    Exports::ProjectAxis axis;
    for (const ViewNode *row : root.nodeOrder())
        axis.nodes.append({row->node, row->offset, row->computedOffset});
    axis.endTime = root.endTime();
    axis.endLogPos = root.endLogPos();
    return axis;
}

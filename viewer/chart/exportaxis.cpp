#include "exportaxis.h"

#include "viewroot.h"

TraceExport::ProjectAxis chartAxisForExport(const QList<Node *> &nodes)
{
    ViewRoot root;
    for (Node *node : nodes)
        root.addNode(node);
    TraceExport::ProjectAxis axis;
    for (const ViewNode *row : root.nodeOrder())
        axis.nodes.append({row->node, row->offset, row->computedOffset});
    axis.endTime = root.endTime();
    axis.endLogPos = root.endLogPos();
    return axis;
}

/*
 * Finds a node's clock offset in a project's alignment by a linear search.
 */
#include "exports.h"

namespace Exports {

qint32 ProjectAxis::offsetOf(const Node *node) const
{
    for (const NodeOffset &offset : nodes) {
        if (offset.node == node)
            return offset.offset;
    }
    return 0;
}

}

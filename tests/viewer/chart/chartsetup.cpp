/*
 * Keeps each added node's view state under its file name and adds the node to the root's rows.
 */
#include "chartsetup.h"

#include "node.h"

void ChartHarness::add(Node *node)
{
    NodeViewState state;
    state.node = node;
    states.insert(node->fileName(), state);
    root.addNode(node);
}

NodeViewState &ChartHarness::state(Node *node)
{
    return states[node->fileName()];
}

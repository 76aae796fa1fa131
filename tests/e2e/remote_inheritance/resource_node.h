/*
 * The resource node (node 0) of the remote inheritance test: the resource,
 * the semaphore that starts High, and High, who waits for the resource while
 * Low on node 1 holds it. Server side of the link.
 */
#ifndef REMOTE_INHERITANCE_RESOURCE_NODE_H
#define REMOTE_INHERITANCE_RESOURCE_NODE_H

#include "fennic/L1_types.h"

/* High's course; a task of the resource node, started with the node. */
void inheritanceHigh(L1_TaskArguments arguments);

#endif

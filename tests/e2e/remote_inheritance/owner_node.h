/*
 * The owner node (node 1) of the remote inheritance test: Low, who holds the
 * resource of node 0; Mid, busy between Low and the CPU; the director, who
 * waits for the end and judges the course. Client side of the link.
 */
#ifndef REMOTE_INHERITANCE_OWNER_NODE_H
#define REMOTE_INHERITANCE_OWNER_NODE_H

#include "fennic/L1_types.h"

/* Tasks of the owner node, started with the node. */
void inheritanceDirector(L1_TaskArguments arguments);
void inheritanceLow(L1_TaskArguments arguments);
void inheritanceMid(L1_TaskArguments arguments);

/* The course so far, for a failure message. Any thread. */
const char *ownerNodeCourse(void);

#endif

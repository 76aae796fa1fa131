/*
 * Station1: node 0 of the two-node example, the peer of Station2. Four tasks,
 * three hubs, the server side of the TCP link (127.0.0.1:3000). Its console
 * output and its trace file go through Station2's stdio and trace host server.
 */
#ifndef STATION1_NODE_CONFIG_H
#define STATION1_NODE_CONFIG_H

#include "kernel/L1_types.h"

#define STATION1_NODE 0u
#define STATION1_NUMBER_OF_TASKS 4u
#define STATION1_NUMBER_OF_HUBS 3u

/* This node's semaphore hub 0, which Station2 tests. */
#define STATION1_SEMA1_ID 0x000u
/* Station2's semaphore Sema2, which this node tests. */
#define STATION1_SEMA2_ID 0x100u
/* Station2's stdio and trace host server input port. */
#define STATION1_STDIO_SERVER_PORT 0x101u

/* The example task: loops with Station2, then dumps its trace there. */
void SemaphoreLoop1(L1_TaskArguments arguments);

#endif

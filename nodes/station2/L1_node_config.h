/*
 * Station2: node 1 of the two-node example. Five tasks, six hubs, a TCP link
 * to node 0 (client side, 127.0.0.1:3000), the stdio and trace host server.
 */
#ifndef STATION2_NODE_CONFIG_H
#define STATION2_NODE_CONFIG_H

#include "kernel/L1_types.h"

#define STATION2_NODE 1u
#define STATION2_NUMBER_OF_TASKS 5u
#define STATION2_NUMBER_OF_HUBS 6u

/* This node's semaphore Sema2, signalled by the example task. */
#define STATION2_SEMA2_ID 0x100u
/* The stdio and trace host server's input port; its output port and its
 * client lock are the next two hubs. */
#define STATION2_STDIO_SERVER_PORT 0x101u
/* Node 0's semaphore hub 0, which the example task tests. */
#define STATION2_NODE0_SEMAPHORE_ID 0x000u

/* The example task: loops with node 0, dumps its trace and waits for a key. */
void SemaphoreLoop2(L1_TaskArguments arguments);

#endif

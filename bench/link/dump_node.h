/*
 * The trace dump benchmark's node: node 1 with the stdio and trace host
 * server and a client task on the same node, so that a dump crosses no link.
 * The client fills the trace ring, dumps it again and again, and prints the
 * figures.
 */
#ifndef FENNIC_BENCH_DUMP_NODE_H
#define FENNIC_BENCH_DUMP_NODE_H

#include "fennic/L1_types.h"

enum DumpTask : uint32_t {
  DUMP_KERNEL = 0,
  DUMP_IDLE = 1,
  DUMP_SERVER = 2,
  DUMP_CLIENT = 3,
  DUMP_NUMBER_OF_TASKS = 4
};
/* The server's group of hubs: input port, output port, client lock (Ths). */
enum DumpHub : uint32_t {
  DUMP_SERVER_INPUT = 0,
  DUMP_SERVER_OUTPUT = 1,
  DUMP_SERVER_LOCK = 2,
  DUMP_KERNEL_POOL = 3,
  DUMP_NUMBER_OF_HUBS = 4
};
#define DUMP_NODE 1u
#define DUMP_ID(index) ((uint32_t)((DUMP_NODE << 8) | (index)))

/* The client task: runs the benchmark and ends the process. */
void dumpClient(L1_TaskArguments arguments);

/* Set by main before the node starts, read by the client. */
extern uint32_t dumpRuns;
extern double dumpFloorNs;

#endif

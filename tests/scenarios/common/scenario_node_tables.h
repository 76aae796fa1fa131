/*
 * The tables every scenario node configures alike: no routes (a scenario
 * node has no links), the kernel packet pool, the key store and the trace
 * ring. Each node's own tables add its tasks and hubs, among them a pool hub
 * over ScenarioKernelPool; its interrupts and link hooks are the linkless
 * node's.
 */
#ifndef SCENARIO_NODE_TABLES_H
#define SCENARIO_NODE_TABLES_H

#include "fennic/L1_node_tables.h"

/* Kernel packets for deferred work; the scenarios need few. */
#define SCENARIO_KERNEL_POOL_SIZE 2u

extern L1_PacketPoolTable<SCENARIO_KERNEL_POOL_SIZE> ScenarioKernelPool;

#endif

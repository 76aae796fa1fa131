/*
 * The dump benchmark node's tables, laid out like Station2's host server
 * part: kernel, idle, server (64) and client (128); no link (the linkless
 * node's interrupt table and hooks).
 */
#include "bench/link/dump_node.h"
#include "fennic/detail/StdioHostServer.h"
#include "fennic/L1_api.h"
#include "fennic/L1_node_tables.h"

#define PRIO_KERNEL 1
#define PRIO_SERVER 64
#define PRIO_CLIENT 128
#define PRIO_IDLE 255
/* The server lock's ceiling, as on Station2. */
#define PRIO_SERVER_CEILING 32
/* Node numbers the routing table covers: node 0 (unreachable) and this one. */
#define DUMP_NODES 2u
#define KERNEL_POOL_SIZE 2u
/* The client holds the server lock; one more key for a lock being admitted. */
#define USED_RESOURCES 2u
/* Station2's ring: 4096 elements, of which 4095 hold events when full. */
#define TRACE_ELEMENTS 4096

static L1_Packet PreallocatedPackets[DUMP_NUMBER_OF_TASKS] = {
    L1_requestPacket(DUMP_ID(DUMP_KERNEL), PRIO_KERNEL),
    L1_requestPacket(DUMP_ID(DUMP_IDLE), PRIO_IDLE),
    L1_requestPacket(DUMP_ID(DUMP_SERVER), PRIO_SERVER),
    L1_requestPacket(DUMP_ID(DUMP_CLIENT), PRIO_CLIENT),
};

L1_Port L1_TaskInputPorts[DUMP_NUMBER_OF_TASKS];

L1_TaskControlRecord L1_TaskControlBlock[DUMP_NUMBER_OF_TASKS] = {
    L1_startedTaskAt(DUMP_ID(DUMP_KERNEL), L1_KernelEntryPoint, NULL, PRIO_KERNEL, PreallocatedPackets),
    L1_startedTaskAt(DUMP_ID(DUMP_IDLE), L1_idleTask, NULL, PRIO_IDLE, PreallocatedPackets),
    L1_startedTaskAt(DUMP_ID(DUMP_SERVER), StdioHostServerEntryPoint,
                     (L1_TaskArguments)(uintptr_t)DUMP_ID(DUMP_SERVER_INPUT), PRIO_SERVER, PreallocatedPackets),
    L1_startedTaskAt(DUMP_ID(DUMP_CLIENT), dumpClient, NULL, PRIO_CLIENT, PreallocatedPackets),
};

static L1_Resource_HubState ServerLock_HubState = L1_freeResource(PRIO_SERVER_CEILING);
static L1_PacketPoolTable<KERNEL_POOL_SIZE> KernelPacketPool;

L1_Hub L1_LocalHubs[DUMP_NUMBER_OF_HUBS] = {
    L1_portHub(),
    L1_portHub(),
    L1_resourceHub(&ServerLock_HubState),
    L1_packetPoolHub(&KernelPacketPool.State),
};

/* No link and so no receive pool: an identifier naming no hub. */
const L1_HubID L1_RxPacketPoolID = DUMP_ID(0xFF);
const L1_HubID L1_KernelPacketPoolID = DUMP_ID(DUMP_KERNEL_POOL);

L1_TaskControlRecord *L1_RoutingTable[DUMP_NODES] = {NULL, NULL};
const uint32_t L1_RoutingTableSize = DUMP_NODES;

L1_KeyedListElement L1_KeyListElements[USED_RESOURCES];
const uint32_t L1_NumberOfUsedResources = USED_RESOURCES;

L1_Trace_TraceBufferElement L1_Trace_TraceBuffer[TRACE_ELEMENTS];
const int32_t L1_Trace_NumberOfTraceElements = TRACE_ELEMENTS;

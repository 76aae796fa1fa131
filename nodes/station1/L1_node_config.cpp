/*
 * Station1's configuration tables. Identifiers are (node << 8) | index with
 * node 0: tasks 0x000 to 0x003, hubs 0x000 to 0x002.
 */
#include "kernel/L1_api.h"
#include "nodes/common/L1_node_tables.h"
#include "nodes/common/L1_single_link_node.h"
#include "nodes/station1/L1_node_config.h"

/* Task priorities: smaller is more urgent. */
#define PRIO_KERNEL 1
#define PRIO_LINK_DRIVER 3
#define PRIO_EXAMPLE 128
#define PRIO_IDLE 255

/* Node numbers the routing tables cover: this node and node 1. */
#define STATION1_NODES 2u
/* Receive pool: enough for every packet node 1 can have in flight towards us. */
#define RX_POOL_SIZE 21u
/* Kernel pool: packets the kernel sends on its own behalf (priority changes). */
#define KERNEL_POOL_SIZE 2u
/* Resources a task may hold at once on this node. */
#define USED_RESOURCES 2u
#define TRACE_ELEMENTS 4096

#define TASK(index) ((STATION1_NODE << 8) | (index))

/* ---- Link towards node 1. */

const L1_BOOL L1_SingleLinkListens = 1;
Win32SocketConnection *linkPort_RoutingTable[STATION1_NODES] = {NULL, &Win32SocketConnection_TCPPort_socket};

/* ---- Tasks. */

static L1_Packet PreallocatedPackets[STATION1_NUMBER_OF_TASKS] = {
    L1_requestPacket(TASK(0), PRIO_KERNEL),
    L1_requestPacket(TASK(1), PRIO_IDLE),
    L1_requestPacket(TASK(2), PRIO_LINK_DRIVER),
    L1_requestPacket(TASK(3), PRIO_EXAMPLE),
};

L1_Port L1_TaskInputPorts[STATION1_NUMBER_OF_TASKS];

L1_TaskControlRecord L1_TaskControlBlock[STATION1_NUMBER_OF_TASKS] = {
    L1_startedTaskAt(TASK(0), L1_KernelEntryPoint, NULL, PRIO_KERNEL, PreallocatedPackets),
    L1_startedTaskAt(TASK(1), L1_idleTask, NULL, PRIO_IDLE, PreallocatedPackets),
    L1_startedTaskAt(TASK(2), win32SocketCom_EntryPoint, &Win32SocketDevice_winsocket_dev, PRIO_LINK_DRIVER,
                     PreallocatedPackets),
    L1_startedTaskAt(TASK(3), SemaphoreLoop1, NULL, PRIO_EXAMPLE, PreallocatedPackets),
};

/* ---- Hubs. */

static L1_Semaphore_HubState Sema1_HubState = {0};
static L1_Packet PacketPool_RxPacketPool_Data[RX_POOL_SIZE];
static L1_PacketPool_HubState RxPacketPool_HubState = {RX_POOL_SIZE, PacketPool_RxPacketPool_Data, {}};
static L1_Packet PacketPool_KernelPacketPool_Data[KERNEL_POOL_SIZE];
static L1_PacketPool_HubState KernelPacketPool_HubState = {KERNEL_POOL_SIZE, PacketPool_KernelPacketPool_Data, {}};

L1_Hub L1_LocalHubs[STATION1_NUMBER_OF_HUBS] = {
    L1_semaphoreHub(&Sema1_HubState),
    L1_packetPoolHub(&RxPacketPool_HubState),
    L1_packetPoolHub(&KernelPacketPool_HubState),
};

const L1_HubID L1_RxPacketPoolID = 0x001;
const L1_HubID L1_KernelPacketPoolID = 0x002;

/* ---- Routing, resources, trace. */

L1_TaskControlRecord *L1_RoutingTable[STATION1_NODES] = {NULL, &L1_TaskControlBlock[2]};
const uint32_t L1_RoutingTableSize = STATION1_NODES;

L1_KeyedListElement L1_KeyListElements[USED_RESOURCES];
const uint32_t L1_NumberOfUsedResources = USED_RESOURCES;

L1_Trace_TraceBufferElement L1_Trace_TraceBuffer[TRACE_ELEMENTS];
const int32_t L1_Trace_NumberOfTraceElements = TRACE_ELEMENTS;

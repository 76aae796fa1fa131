/*
 * Station2's configuration tables. Identifiers are (node << 8) | index:
 * tasks 0x100 to 0x104, hubs 0x100 to 0x105.
 */
#include "hostservices/StdioHostServer.h"
#include "kernel/L1_api.h"
#include "nodes/common/L1_node_tables.h"
#include "nodes/common/L1_single_link_node.h"
#include "nodes/station2/L1_node_config.h"

/* Task priorities: smaller is more urgent. */
#define PRIO_KERNEL 1
#define PRIO_LINK_DRIVER 3
#define PRIO_STDIO_SERVER 64
#define PRIO_EXAMPLE 128
#define PRIO_IDLE 255
/* The server lock's ceiling: the most urgent priority its holder is raised to. */
#define PRIO_SERVER_CEILING 32

/* Node numbers the routing tables cover: node 0 and this node. */
#define STATION2_NODES 2u
/* Receive pool: enough for every packet node 0 can have in flight towards us. */
#define RX_POOL_SIZE 21u
/* Kernel pool: packets the kernel sends on its own behalf (priority changes). */
#define KERNEL_POOL_SIZE 2u
/* Resources a task may hold at once on this node (the server lock and one more). */
#define USED_RESOURCES 2u
#define TRACE_ELEMENTS 4096

#define TASK(index) ((STATION2_NODE << 8) | (index))

/* ---- Link towards node 0. */

const L1_BOOL L1_SingleLinkListens = 0;
Win32SocketConnection *linkPort_RoutingTable[STATION2_NODES] = {&Win32SocketConnection_TCPPort_socket, NULL};

/* ---- Tasks. */

static L1_Packet PreallocatedPackets[STATION2_NUMBER_OF_TASKS] = {
    L1_requestPacket(TASK(0), PRIO_KERNEL),       L1_requestPacket(TASK(1), PRIO_IDLE),
    L1_requestPacket(TASK(2), PRIO_LINK_DRIVER),  L1_requestPacket(TASK(3), PRIO_EXAMPLE),
    L1_requestPacket(TASK(4), PRIO_STDIO_SERVER),
};

L1_Port L1_TaskInputPorts[STATION2_NUMBER_OF_TASKS];

L1_TaskControlRecord L1_TaskControlBlock[STATION2_NUMBER_OF_TASKS] = {
    L1_startedTaskAt(TASK(0), L1_KernelEntryPoint, NULL, PRIO_KERNEL, PreallocatedPackets),
    L1_startedTaskAt(TASK(1), L1_idleTask, NULL, PRIO_IDLE, PreallocatedPackets),
    L1_startedTaskAt(TASK(2), win32SocketCom_EntryPoint, &Win32SocketDevice_winsocket_dev, PRIO_LINK_DRIVER,
                     PreallocatedPackets),
    L1_startedTaskAt(TASK(3), SemaphoreLoop2, NULL, PRIO_EXAMPLE, PreallocatedPackets),
    L1_startedTaskAt(TASK(4), StdioHostServerEntryPoint, (L1_TaskArguments)(uintptr_t)STATION2_STDIO_SERVER_PORT,
                     PRIO_STDIO_SERVER, PreallocatedPackets),
};

/* ---- Hubs. */

static L1_Semaphore_HubState Sema2_HubState = {0};
static L1_Resource_HubState StdioHostServer2_Resource_HubState = L1_freeResource(PRIO_SERVER_CEILING);
static L1_Packet PacketPool_RxPacketPool_Data[RX_POOL_SIZE];
static L1_PacketPool_HubState RxPacketPool_HubState = {RX_POOL_SIZE, PacketPool_RxPacketPool_Data, {}};
static L1_Packet PacketPool_KernelPacketPool_Data[KERNEL_POOL_SIZE];
static L1_PacketPool_HubState KernelPacketPool_HubState = {KERNEL_POOL_SIZE, PacketPool_KernelPacketPool_Data, {}};

L1_Hub L1_LocalHubs[STATION2_NUMBER_OF_HUBS] = {
    L1_semaphoreHub(&Sema2_HubState),
    L1_portHub(),
    L1_portHub(),
    L1_resourceHub(&StdioHostServer2_Resource_HubState),
    L1_packetPoolHub(&RxPacketPool_HubState),
    L1_packetPoolHub(&KernelPacketPool_HubState),
};

const L1_HubID L1_RxPacketPoolID = 0x104;
const L1_HubID L1_KernelPacketPoolID = 0x105;

/* ---- Routing, resources, trace. */

L1_TaskControlRecord *L1_RoutingTable[STATION2_NODES] = {&L1_TaskControlBlock[2], NULL};
const uint32_t L1_RoutingTableSize = STATION2_NODES;

L1_KeyedListElement L1_KeyListElements[USED_RESOURCES];
const uint32_t L1_NumberOfUsedResources = USED_RESOURCES;

L1_Trace_TraceBufferElement L1_Trace_TraceBuffer[TRACE_ELEMENTS];
const int32_t L1_Trace_NumberOfTraceElements = TRACE_ELEMENTS;

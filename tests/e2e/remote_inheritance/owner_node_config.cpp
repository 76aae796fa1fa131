/*
 * The owner node's tables: six tasks, three semaphores, the receive and
 * kernel pools; the link and interrupts are the one-link node's.
 */
#include "kernel/L1_api.h"
#include "nodes/common/L1_node_tables.h"
#include "nodes/common/L1_single_link_node.h"
#include "owner_node.h"
#include "remote_inheritance.h"

/* Node 0 has at most three packets on their way here at once (an answer to
 * Low, a request of High, a priority change); a few spare. */
#define RX_POOL_SIZE 8u
/* Kernel packets the kernel sends on its own behalf; none are needed here,
 * but every node has the pool. */
#define KERNEL_POOL_SIZE 2u
/* Low holds node 0's resource; one more key for a lock being admitted. */
#define USED_RESOURCES 2u
/* Far more than the short course writes; the director reads it whole. */
#define TRACE_ELEMENTS 1024

#define TASK(index) INHERITANCE_ID(OWNER_NODE, index)

/* The test gives both nodes a free port through the environment. */
const L1_BOOL L1_SingleLinkListens = 0;
Win32SocketConnection *linkPort_RoutingTable[INHERITANCE_NODES] = {&Win32SocketConnection_TCPPort_socket, NULL};

static L1_Packet PreallocatedPackets[OWNER_NODE_NUMBER_OF_TASKS] = {
    L1_requestPacket(TASK(OWNER_NODE_KERNEL), INHERITANCE_PRIO_KERNEL),
    L1_requestPacket(TASK(OWNER_NODE_IDLE), INHERITANCE_PRIO_IDLE),
    L1_requestPacket(TASK(OWNER_NODE_LINK_DRIVER), INHERITANCE_PRIO_LINK_DRIVER),
    L1_requestPacket(TASK(OWNER_NODE_DIRECTOR), INHERITANCE_PRIO_DIRECTOR),
    L1_requestPacket(TASK(OWNER_NODE_LOW), INHERITANCE_PRIO_LOW),
    L1_requestPacket(TASK(OWNER_NODE_MID), INHERITANCE_PRIO_MID),
};

L1_Port L1_TaskInputPorts[OWNER_NODE_NUMBER_OF_TASKS];

L1_TaskControlRecord L1_TaskControlBlock[OWNER_NODE_NUMBER_OF_TASKS] = {
    L1_startedTask(TASK(OWNER_NODE_KERNEL), L1_KernelEntryPoint, NULL, INHERITANCE_PRIO_KERNEL, &L1_TaskInputPorts[0],
                   &PreallocatedPackets[0]),
    L1_startedTask(TASK(OWNER_NODE_IDLE), L1_idleTask, NULL, INHERITANCE_PRIO_IDLE, &L1_TaskInputPorts[1],
                   &PreallocatedPackets[1]),
    L1_startedTask(TASK(OWNER_NODE_LINK_DRIVER), win32SocketCom_EntryPoint, &Win32SocketDevice_winsocket_dev,
                   INHERITANCE_PRIO_LINK_DRIVER, &L1_TaskInputPorts[2], &PreallocatedPackets[2]),
    L1_startedTask(TASK(OWNER_NODE_DIRECTOR), inheritanceDirector, NULL, INHERITANCE_PRIO_DIRECTOR,
                   &L1_TaskInputPorts[3], &PreallocatedPackets[3]),
    L1_startedTask(TASK(OWNER_NODE_LOW), inheritanceLow, NULL, INHERITANCE_PRIO_LOW, &L1_TaskInputPorts[4],
                   &PreallocatedPackets[4]),
    L1_startedTask(TASK(OWNER_NODE_MID), inheritanceMid, NULL, INHERITANCE_PRIO_MID, &L1_TaskInputPorts[5],
                   &PreallocatedPackets[5]),
};

static L1_Semaphore_HubState MidGo_HubState = {0};
static L1_Semaphore_HubState LowGo_HubState = {0};
static L1_Semaphore_HubState Done_HubState = {0};
static L1_Packet RxPacketPool_Data[RX_POOL_SIZE];
static L1_PacketPool_HubState RxPacketPool_HubState = {RX_POOL_SIZE, RxPacketPool_Data, {}};
static L1_Packet KernelPacketPool_Data[KERNEL_POOL_SIZE];
static L1_PacketPool_HubState KernelPacketPool_HubState = {KERNEL_POOL_SIZE, KernelPacketPool_Data, {}};

L1_Hub L1_LocalHubs[OWNER_NODE_NUMBER_OF_HUBS] = {
    L1_hub(L1_SEMAPHORE, SemaphoreUpdate, SemaphoreSyncCondition, NULL, &MidGo_HubState),
    L1_hub(L1_SEMAPHORE, SemaphoreUpdate, SemaphoreSyncCondition, NULL, &LowGo_HubState),
    L1_hub(L1_SEMAPHORE, SemaphoreUpdate, SemaphoreSyncCondition, NULL, &Done_HubState),
    L1_hub(L1_PACKETPOOL, PacketPoolUpdate, PacketPoolSyncCondition, PacketPoolIoctl, &RxPacketPool_HubState),
    L1_hub(L1_PACKETPOOL, PacketPoolUpdate, PacketPoolSyncCondition, PacketPoolIoctl, &KernelPacketPool_HubState),
};

const L1_HubID L1_RxPacketPoolID = INHERITANCE_ID(OWNER_NODE, OWNER_NODE_RX_POOL);
const L1_HubID L1_KernelPacketPoolID = INHERITANCE_ID(OWNER_NODE, OWNER_NODE_KERNEL_POOL);

L1_TaskControlRecord *L1_RoutingTable[INHERITANCE_NODES] = {&L1_TaskControlBlock[OWNER_NODE_LINK_DRIVER], NULL};
const uint32_t L1_RoutingTableSize = INHERITANCE_NODES;

L1_KeyedListElement L1_KeyListElements[USED_RESOURCES];
const uint32_t L1_NumberOfUsedResources = USED_RESOURCES;

L1_Trace_TraceBufferElement L1_Trace_TraceBuffer[TRACE_ELEMENTS];
const int32_t L1_Trace_NumberOfTraceElements = TRACE_ELEMENTS;

/*
 * The resource node's tables: four tasks, the resource, the start semaphore,
 * the receive and kernel pools; the link and interrupts are the one-link
 * node's.
 */
#include "kernel/L1_api.h"
#include "nodes/common/L1_node_tables.h"
#include "nodes/common/L1_single_link_node.h"
#include "remote_inheritance.h"
#include "resource_node.h"

/* Node 1 has at most two packets on their way here at once (a request of
 * Low and an answer to High); a few spare. */
#define RX_POOL_SIZE 8u
/* Kernel packets for priority changes sent to node 1. */
#define KERNEL_POOL_SIZE 2u
/* High holds one resource; one more key for a lock being admitted. */
#define USED_RESOURCES 2u
#define TRACE_ELEMENTS 1024

#define TASK(index) INHERITANCE_ID(RESOURCE_NODE, index)

/* The test gives both nodes a free port through the environment. */
const L1_BOOL L1_SingleLinkListens = 1;
Win32SocketConnection *linkPort_RoutingTable[INHERITANCE_NODES] = {NULL, &Win32SocketConnection_TCPPort_socket};

static L1_Packet PreallocatedPackets[RESOURCE_NODE_NUMBER_OF_TASKS] = {
    L1_requestPacket(TASK(RESOURCE_NODE_KERNEL), INHERITANCE_PRIO_KERNEL),
    L1_requestPacket(TASK(RESOURCE_NODE_IDLE), INHERITANCE_PRIO_IDLE),
    L1_requestPacket(TASK(RESOURCE_NODE_LINK_DRIVER), INHERITANCE_PRIO_LINK_DRIVER),
    L1_requestPacket(TASK(RESOURCE_NODE_HIGH), INHERITANCE_PRIO_HIGH),
};

L1_Port L1_TaskInputPorts[RESOURCE_NODE_NUMBER_OF_TASKS];

L1_TaskControlRecord L1_TaskControlBlock[RESOURCE_NODE_NUMBER_OF_TASKS] = {
    L1_startedTask(TASK(RESOURCE_NODE_KERNEL), L1_KernelEntryPoint, NULL, INHERITANCE_PRIO_KERNEL,
                   &L1_TaskInputPorts[0], &PreallocatedPackets[0]),
    L1_startedTask(TASK(RESOURCE_NODE_IDLE), L1_idleTask, NULL, INHERITANCE_PRIO_IDLE, &L1_TaskInputPorts[1],
                   &PreallocatedPackets[1]),
    L1_startedTask(TASK(RESOURCE_NODE_LINK_DRIVER), win32SocketCom_EntryPoint, &Win32SocketDevice_winsocket_dev,
                   INHERITANCE_PRIO_LINK_DRIVER, &L1_TaskInputPorts[2], &PreallocatedPackets[2]),
    L1_startedTask(TASK(RESOURCE_NODE_HIGH), inheritanceHigh, NULL, INHERITANCE_PRIO_HIGH, &L1_TaskInputPorts[3],
                   &PreallocatedPackets[3]),
};

static L1_Resource_HubState Resource_HubState = {L1_FALSE, 0, INHERITANCE_CEILING, 255};
static L1_Semaphore_HubState Go_HubState = {0};
static L1_Packet RxPacketPool_Data[RX_POOL_SIZE];
static L1_PacketPool_HubState RxPacketPool_HubState = {RX_POOL_SIZE, RxPacketPool_Data, {}};
static L1_Packet KernelPacketPool_Data[KERNEL_POOL_SIZE];
static L1_PacketPool_HubState KernelPacketPool_HubState = {KERNEL_POOL_SIZE, KernelPacketPool_Data, {}};

L1_Hub L1_LocalHubs[RESOURCE_NODE_NUMBER_OF_HUBS] = {
    L1_hub(L1_RESOURCE, ResourceUpdate, ResourceSyncCondition, NULL, &Resource_HubState),
    L1_hub(L1_SEMAPHORE, SemaphoreUpdate, SemaphoreSyncCondition, NULL, &Go_HubState),
    L1_hub(L1_PACKETPOOL, PacketPoolUpdate, PacketPoolSyncCondition, PacketPoolIoctl, &RxPacketPool_HubState),
    L1_hub(L1_PACKETPOOL, PacketPoolUpdate, PacketPoolSyncCondition, PacketPoolIoctl, &KernelPacketPool_HubState),
};

const L1_HubID L1_RxPacketPoolID = INHERITANCE_ID(RESOURCE_NODE, RESOURCE_NODE_RX_POOL);
const L1_HubID L1_KernelPacketPoolID = INHERITANCE_ID(RESOURCE_NODE, RESOURCE_NODE_KERNEL_POOL);

L1_TaskControlRecord *L1_RoutingTable[INHERITANCE_NODES] = {NULL, &L1_TaskControlBlock[RESOURCE_NODE_LINK_DRIVER]};
const uint32_t L1_RoutingTableSize = INHERITANCE_NODES;

L1_KeyedListElement L1_KeyListElements[USED_RESOURCES];
const uint32_t L1_NumberOfUsedResources = USED_RESOURCES;

L1_Trace_TraceBufferElement L1_Trace_TraceBuffer[TRACE_ELEMENTS];
const int32_t L1_Trace_NumberOfTraceElements = TRACE_ELEMENTS;

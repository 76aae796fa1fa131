/*
 * The resource node's tables: four tasks, the resource, the start semaphore,
 * the receive and kernel pools; the pools, keys and trace ring are the
 * test's shared ones, the link and interrupts the one-link node's.
 */
#include "inheritance_node_tables.h"
#include "fennic/L1_api.h"
#include "fennic/L1_single_link_node.h"
#include "remote_inheritance.h"
#include "resource_node.h"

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
    L1_startedTaskAt(TASK(RESOURCE_NODE_KERNEL), L1_KernelEntryPoint, NULL, INHERITANCE_PRIO_KERNEL,
                     PreallocatedPackets),
    L1_startedTaskAt(TASK(RESOURCE_NODE_IDLE), L1_idleTask, NULL, INHERITANCE_PRIO_IDLE, PreallocatedPackets),
    L1_startedTaskAt(TASK(RESOURCE_NODE_LINK_DRIVER), win32SocketCom_EntryPoint, &Win32SocketDevice_winsocket_dev,
                     INHERITANCE_PRIO_LINK_DRIVER, PreallocatedPackets),
    L1_startedTaskAt(TASK(RESOURCE_NODE_HIGH), inheritanceHigh, NULL, INHERITANCE_PRIO_HIGH, PreallocatedPackets),
};

static L1_Resource_HubState Resource_HubState = L1_freeResource(INHERITANCE_CEILING);
static L1_Semaphore_HubState Go_HubState = {0};

L1_Hub L1_LocalHubs[RESOURCE_NODE_NUMBER_OF_HUBS] = {
    L1_resourceHub(&Resource_HubState),
    L1_semaphoreHub(&Go_HubState),
    L1_packetPoolHub(&InheritanceRxPool.State),
    L1_packetPoolHub(&InheritanceKernelPool.State),
};

const L1_HubID L1_RxPacketPoolID = INHERITANCE_ID(RESOURCE_NODE, RESOURCE_NODE_RX_POOL);
const L1_HubID L1_KernelPacketPoolID = INHERITANCE_ID(RESOURCE_NODE, RESOURCE_NODE_KERNEL_POOL);

L1_TaskControlRecord *L1_RoutingTable[INHERITANCE_NODES] = {NULL, &L1_TaskControlBlock[RESOURCE_NODE_LINK_DRIVER]};
const uint32_t L1_RoutingTableSize = INHERITANCE_NODES;

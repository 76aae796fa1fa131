/*
 * The owner node's tables: six tasks, three semaphores, the receive and
 * kernel pools; the pools, keys and trace ring are the test's shared ones,
 * the link and interrupts the one-link node's.
 */
#include "inheritance_node_tables.h"
#include "fennic/L1_api.h"
#include "fennic/L1_single_link_node.h"
#include "owner_node.h"
#include "remote_inheritance.h"

// Builds the ID of this node's task or hub at the given index.
#define TASK(index) INHERITANCE_ID(OWNER_NODE, index)

/* The test gives both nodes a free port through the environment. */
const L1_BOOL L1_SingleLinkListens = 0;
// Node 0's slot reaches the TCP socket connection; this node's own slot, 1, is NULL.
Win32SocketConnection *linkPort_RoutingTable[INHERITANCE_NODES] = {&Win32SocketConnection_TCPPort_socket, NULL};

// Each task gets a request packet at its task's priority, listed in the same order as the task
// table.
static L1_Packet PreallocatedPackets[OWNER_NODE_NUMBER_OF_TASKS] = {
    L1_requestPacket(TASK(OWNER_NODE_KERNEL), INHERITANCE_PRIO_KERNEL),
    L1_requestPacket(TASK(OWNER_NODE_IDLE), INHERITANCE_PRIO_IDLE),
    L1_requestPacket(TASK(OWNER_NODE_LINK_DRIVER), INHERITANCE_PRIO_LINK_DRIVER),
    L1_requestPacket(TASK(OWNER_NODE_DIRECTOR), INHERITANCE_PRIO_DIRECTOR),
    L1_requestPacket(TASK(OWNER_NODE_LOW), INHERITANCE_PRIO_LOW),
    L1_requestPacket(TASK(OWNER_NODE_MID), INHERITANCE_PRIO_MID),
};

// One zero-initialized input port per task, indexed like L1_TaskControlBlock.
L1_Port L1_TaskInputPorts[OWNER_NODE_NUMBER_OF_TASKS];

// Entries must sit at their OWNER_NODE_* index because TASK(index) and the routing table refer to
// them by that index. The link driver runs the socket entry point with the socket device as its
// argument.
L1_TaskControlRecord L1_TaskControlBlock[OWNER_NODE_NUMBER_OF_TASKS] = {
    L1_startedTaskAt(TASK(OWNER_NODE_KERNEL), L1_KernelEntryPoint, NULL, INHERITANCE_PRIO_KERNEL, PreallocatedPackets),
    L1_startedTaskAt(TASK(OWNER_NODE_IDLE), L1_idleTask, NULL, INHERITANCE_PRIO_IDLE, PreallocatedPackets),
    L1_startedTaskAt(TASK(OWNER_NODE_LINK_DRIVER), win32SocketCom_EntryPoint, &Win32SocketDevice_winsocket_dev,
                     INHERITANCE_PRIO_LINK_DRIVER, PreallocatedPackets),
    L1_startedTaskAt(TASK(OWNER_NODE_DIRECTOR), inheritanceDirector, NULL, INHERITANCE_PRIO_DIRECTOR,
                     PreallocatedPackets),
    L1_startedTaskAt(TASK(OWNER_NODE_LOW), inheritanceLow, NULL, INHERITANCE_PRIO_LOW, PreallocatedPackets),
    L1_startedTaskAt(TASK(OWNER_NODE_MID), inheritanceMid, NULL, INHERITANCE_PRIO_MID, PreallocatedPackets),
};

// The semaphore states start zeroed.
static L1_Semaphore_HubState MidGo_HubState = {0};
static L1_Semaphore_HubState LowGo_HubState = {0};
static L1_Semaphore_HubState Done_HubState = {0};

// The hub order must match the OWNER_NODE_* hub indices, because the pool IDs below are built from
// those indices.
L1_Hub L1_LocalHubs[OWNER_NODE_NUMBER_OF_HUBS] = {
    L1_semaphoreHub(&MidGo_HubState),
    L1_semaphoreHub(&LowGo_HubState),
    L1_semaphoreHub(&Done_HubState),
    L1_packetPoolHub(&InheritanceRxPool.State),
    L1_packetPoolHub(&InheritanceKernelPool.State),
};

const L1_HubID L1_RxPacketPoolID = INHERITANCE_ID(OWNER_NODE, OWNER_NODE_RX_POOL);
const L1_HubID L1_KernelPacketPoolID = INHERITANCE_ID(OWNER_NODE, OWNER_NODE_KERNEL_POOL);

// Packets for node 0 go to the link driver task; packets for this node's own slot are not routed.
L1_TaskControlRecord *L1_RoutingTable[INHERITANCE_NODES] = {&L1_TaskControlBlock[OWNER_NODE_LINK_DRIVER], NULL};
const uint32_t L1_RoutingTableSize = INHERITANCE_NODES;

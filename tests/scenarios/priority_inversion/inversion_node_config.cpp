/*
 * The inversion node's tables: six tasks, the shared resource, the
 * semaphore that ends the course, the kernel packet pool, no links and the
 * timer as the only interrupt.
 */
#include "inversion_node.h"
#include "kernel/L1_hub_api.h"
#include "kernel/L1_kernel_api.h"
#include "kernel/L1_node_config.h"
#include "nodes/common/L1_node_tables.h"
#include "platforms/win32/driver/wtimer.h"
#include "platforms/win32/kernel/L1_hal.h"

#define PRIO_KERNEL 1
#define PRIO_IDLE 255
/* Kernel packets for deferred inheritance work; no remote owners here. */
#define KERNEL_POOL_SIZE 2u
/* Node numbers the routing table covers: nodes 0 to 3, none reachable. */
#define INVERSION_NODES 4u
/* One key per resource held at once plus one for a lock being admitted. */
#define INVERSION_KEYS 2u
#define INVERSION_TRACE_ELEMENTS 1024

static L1_Packet PreallocatedPackets[INVERSION_NUMBER_OF_TASKS] = {
    L1_requestPacket(INVERSION_TASK_ID(INVERSION_KERNEL), PRIO_KERNEL),
    L1_requestPacket(INVERSION_TASK_ID(INVERSION_IDLE), PRIO_IDLE),
    L1_requestPacket(INVERSION_TASK_ID(INVERSION_DIRECTOR), INVERSION_PRIO_DIRECTOR),
    L1_requestPacket(INVERSION_TASK_ID(INVERSION_HIGH), INVERSION_PRIO_HIGH),
    L1_requestPacket(INVERSION_TASK_ID(INVERSION_MID), INVERSION_PRIO_MID),
    L1_requestPacket(INVERSION_TASK_ID(INVERSION_LOW), INVERSION_PRIO_LOW)};

L1_Port L1_TaskInputPorts[INVERSION_NUMBER_OF_TASKS];

/* A started task with its own input port and request packet. */
static L1_TaskControlRecord taskRecord(uint32_t index, L1_TaskFunction entry, L1_Priority priority) {
  return L1_startedTask(INVERSION_TASK_ID(index), entry, NULL, priority, &L1_TaskInputPorts[index],
                        &PreallocatedPackets[index]);
}

L1_TaskControlRecord L1_TaskControlBlock[INVERSION_NUMBER_OF_TASKS] = {
    taskRecord(INVERSION_KERNEL, L1_KernelEntryPoint, PRIO_KERNEL),
    taskRecord(INVERSION_IDLE, L1_idleTask, PRIO_IDLE),
    taskRecord(INVERSION_DIRECTOR, inversionDirector, INVERSION_PRIO_DIRECTOR),
    taskRecord(INVERSION_HIGH, inversionHigh, INVERSION_PRIO_HIGH),
    taskRecord(INVERSION_MID, inversionMid, INVERSION_PRIO_MID),
    taskRecord(INVERSION_LOW, inversionLow, INVERSION_PRIO_LOW)};

L1_Resource_HubState Inversion_Resource_HubState = {L1_FALSE, 0, INVERSION_CEILING, 255};
static L1_Semaphore_HubState Done_HubState = {0};
static L1_Packet KernelPacketPool_Data[KERNEL_POOL_SIZE];
static L1_PacketPool_HubState KernelPacketPool_HubState = {KERNEL_POOL_SIZE, KernelPacketPool_Data, {{NULL, NULL, 0}}};

L1_Hub L1_LocalHubs[INVERSION_NUMBER_OF_HUBS] = {
    L1_hub(L1_RESOURCE, ResourceUpdate, ResourceSyncCondition, NULL, &Inversion_Resource_HubState),
    L1_hub(L1_SEMAPHORE, SemaphoreUpdate, SemaphoreSyncCondition, NULL, &Done_HubState),
    L1_hub(L1_PACKETPOOL, PacketPoolUpdate, PacketPoolSyncCondition, PacketPoolIoctl, &KernelPacketPool_HubState)};

L1_TaskControlRecord *L1_RoutingTable[INVERSION_NODES] = {NULL, NULL, NULL, NULL};
const uint32_t L1_RoutingTableSize = INVERSION_NODES;
L1_KeyedListElement L1_KeyListElements[INVERSION_KEYS];
const uint32_t L1_NumberOfUsedResources = INVERSION_KEYS;
const L1_HubID L1_KernelPacketPoolID = INVERSION_HUB_ID(INVERSION_KERNEL_POOL);
/* No link and so no receive pool: an identifier naming no hub. */
const L1_HubID L1_RxPacketPoolID = INVERSION_HUB_ID(0xFF);
L1_Trace_TraceBufferElement L1_Trace_TraceBuffer[INVERSION_TRACE_ELEMENTS];
const int32_t L1_Trace_NumberOfTraceElements = INVERSION_TRACE_ELEMENTS;

void L1_initLinkDriver(void) {}

L1_Win32_IsrThread L1_Win32_IsrThreads[1] = {{Win32Timer_ISR, NULL, {NULL, NULL, NULL, TASK_STATE_CREATED, 0, 0, 0}}};
const uint32_t L1_Win32_NbrOfIsrs = 1;

void L1_initializePlatformNodeSockets(void) {}

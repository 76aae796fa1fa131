/*
 * The scenario node's tables: six tasks, the kernel packet pool as its only
 * hub, no links, and the timer as its only interrupt.
 */
#include "kernel/L1_hub_api.h"
#include "kernel/L1_kernel_api.h"
#include "kernel/L1_node_config.h"
#include "nodes/common/L1_node_tables.h"
#include "platforms/win32/driver/wtimer.h"
#include "platforms/win32/kernel/L1_hal.h"
#include "scenario_node.h"

/* Priorities: smaller is more urgent. */
#define PRIO_KERNEL 1
#define PRIO_DIRECTOR 10
#define PRIO_HIGH 20
#define PRIO_MID 25
#define PRIO_LOW 30
#define PRIO_IDLE 255

/* Kernel packets for deferred work; the scenario needs few. */
#define SCENARIO_KERNEL_POOL_SIZE 2u
/* Node numbers the routing table covers: nodes 0 to 2, none reachable. */
#define SCENARIO_NODES 3u
#define SCENARIO_TRACE_ELEMENTS 1024

static char nameHigh = 'H';
static char nameMid = 'M';
static char nameLow = 'L';

static L1_Packet PreallocatedPackets[SCENARIO_NUMBER_OF_TASKS] = {
    L1_requestPacket(SCENARIO_TASK_ID(SCENARIO_KERNEL), PRIO_KERNEL), L1_requestPacket(SCENARIO_TASK_ID(SCENARIO_IDLE), PRIO_IDLE),
    L1_requestPacket(SCENARIO_TASK_ID(SCENARIO_DIRECTOR), PRIO_DIRECTOR), L1_requestPacket(SCENARIO_TASK_ID(SCENARIO_HIGH), PRIO_HIGH),
    L1_requestPacket(SCENARIO_TASK_ID(SCENARIO_MID), PRIO_MID), L1_requestPacket(SCENARIO_TASK_ID(SCENARIO_LOW), PRIO_LOW)};

L1_Port L1_TaskInputPorts[SCENARIO_NUMBER_OF_TASKS];

/* A started task with its own input port and request packet. */
static L1_TaskControlRecord taskRecord(uint32_t index, L1_TaskFunction entry, L1_TaskArguments arguments,
                                       L1_Priority priority) {
  return L1_startedTask(SCENARIO_TASK_ID(index), entry, arguments, priority, &L1_TaskInputPorts[index],
                        &PreallocatedPackets[index]);
}

L1_TaskControlRecord L1_TaskControlBlock[SCENARIO_NUMBER_OF_TASKS] = {
    taskRecord(SCENARIO_KERNEL, L1_KernelEntryPoint, NULL, PRIO_KERNEL),
    taskRecord(SCENARIO_IDLE, L1_idleTask, NULL, PRIO_IDLE),
    taskRecord(SCENARIO_DIRECTOR, scenarioDirector, NULL, PRIO_DIRECTOR),
    taskRecord(SCENARIO_HIGH, scenarioWorker, &nameHigh, PRIO_HIGH),
    taskRecord(SCENARIO_MID, scenarioWorker, &nameMid, PRIO_MID),
    taskRecord(SCENARIO_LOW, scenarioWorker, &nameLow, PRIO_LOW)};

static L1_Packet KernelPacketPool_Data[SCENARIO_KERNEL_POOL_SIZE];
static L1_PacketPool_HubState KernelPacketPool_HubState = {SCENARIO_KERNEL_POOL_SIZE, KernelPacketPool_Data,
                                                           {{NULL, NULL, 0}}};

L1_Hub L1_LocalHubs[SCENARIO_NUMBER_OF_HUBS] = {
    L1_hub(L1_PACKETPOOL, PacketPoolUpdate, PacketPoolSyncCondition, PacketPoolIoctl, &KernelPacketPool_HubState)};

L1_TaskControlRecord *L1_RoutingTable[SCENARIO_NODES] = {NULL, NULL, NULL};
const uint32_t L1_RoutingTableSize = SCENARIO_NODES;
L1_KeyedListElement L1_KeyListElements[1];
const uint32_t L1_NumberOfUsedResources = 1;
const L1_HubID L1_KernelPacketPoolID = 0x200;
/* The node has no link and so no receive pool: an identifier naming no hub. */
const L1_HubID L1_RxPacketPoolID = 0x2FF;
L1_Trace_TraceBufferElement L1_Trace_TraceBuffer[SCENARIO_TRACE_ELEMENTS];
const int32_t L1_Trace_NumberOfTraceElements = SCENARIO_TRACE_ELEMENTS;

void L1_initLinkDriver(void) {}

L1_Win32_IsrThread L1_Win32_IsrThreads[1] = {{Win32Timer_ISR, NULL, {NULL, NULL, NULL, TASK_STATE_CREATED, 0, 0, 0}}};
const uint32_t L1_Win32_NbrOfIsrs = 1;

void L1_initializePlatformNodeSockets(void) {}

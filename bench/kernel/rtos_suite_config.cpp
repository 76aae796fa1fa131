/*
 * The suite node's tables: the kernel, idle and director tasks started, the
 * test tasks inactive until the director starts them; the hubs of the tests
 * and the kernel packet pool; no links; the timer and the two emulated
 * interrupts of the interrupt tests.
 */
#include "bench/kernel/rtos_suite.h"
#include "fennic/L1_hub_api.h"
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_node_tables.h"
#include "fennic/detail/wtimer.h"
#include "fennic/detail/L1_hal.h"

/* The memory test holds one packet at a time; one spare. */
#define SUITE_POOL_SIZE 2u
/* Kernel packets for deferred inheritance work; the suite has no resources. */
#define SUITE_KERNEL_POOL_SIZE 2u
/* Node numbers the routing table covers: nodes 0 and 1, none reachable. */
#define SUITE_NODES 2u
/* The key store needs an element; no test locks a resource. */
#define SUITE_KEYS 1u
#define SUITE_TRACE_ELEMENTS 1024

#define PRE_PRIO(k) ((L1_Priority)(SUITE_PRIO_URGENT + (k) * SUITE_PRIO_CHAIN_STEP))

/* Each task's priority, by index. */
static const L1_Priority TaskPriorities[SUITE_NUMBER_OF_TASKS] = {
    SUITE_PRIO_KERNEL, SUITE_PRIO_IDLE, SUITE_PRIO_DIRECTOR,
    SUITE_PRIO_TEST,                                                      /* basic */
    SUITE_PRIO_TEST,   SUITE_PRIO_TEST, SUITE_PRIO_TEST, SUITE_PRIO_TEST, SUITE_PRIO_TEST, /* cooperative */
    PRE_PRIO(0),       PRE_PRIO(1),     PRE_PRIO(2),     PRE_PRIO(3),     PRE_PRIO(4),     /* preemptive */
    SUITE_PRIO_TEST,                                                      /* interrupt processing */
    SUITE_PRIO_TEST,   SUITE_PRIO_URGENT,                                 /* interrupt preemption */
    SUITE_PRIO_TEST,   SUITE_PRIO_URGENT,                                 /* message processing */
    SUITE_PRIO_TEST,                                                      /* synchronization */
    SUITE_PRIO_TEST,                                                      /* memory allocation */
};

static const L1_TaskFunction TaskEntries[SUITE_NUMBER_OF_TASKS] = {
    L1_KernelEntryPoint, L1_idleTask, Suite_director, Suite_basicTask,
    Suite_cooperativeTask, Suite_cooperativeTask, Suite_cooperativeTask, Suite_cooperativeTask, Suite_cooperativeTask,
    Suite_preemptiveTask, Suite_preemptiveTask, Suite_preemptiveTask, Suite_preemptiveTask, Suite_preemptiveTask,
    Suite_interruptTakerTask, Suite_interruptLowTask, Suite_interruptHighTask,
    Suite_messageSenderTask, Suite_messageEchoTask, Suite_synchronizationTask, Suite_memoryTask,
};

L1_TaskControlRecord L1_TaskControlBlock[SUITE_NUMBER_OF_TASKS];
L1_Port L1_TaskInputPorts[SUITE_NUMBER_OF_TASKS];
static L1_Packet PreallocatedPackets[SUITE_NUMBER_OF_TASKS];

void Suite_fillTaskTable(void) {
  for (uint32_t i = 0; i < SUITE_NUMBER_OF_TASKS; i++) {
    PreallocatedPackets[i] = L1_requestPacket(SUITE_TASK_ID(i), TaskPriorities[i]);
    L1_TaskControlBlock[i] = L1_startedTask(SUITE_TASK_ID(i), TaskEntries[i], NULL, TaskPriorities[i],
                                            &L1_TaskInputPorts[i], &PreallocatedPackets[i]);
    if (i > SUITE_DIRECTOR) {
      L1_TaskControlBlock[i].TaskState = L1_INACTIVE;
    }
  }
}

static L1_Semaphore_HubState IrqSemaphoreState;
static L1_Semaphore_HubState SyncSemaphoreState;
static L1_Packet SuitePool_Data[SUITE_POOL_SIZE];
static L1_PacketPool_HubState SuitePool_HubState = {SUITE_POOL_SIZE, SuitePool_Data, {{NULL, NULL, 0}}};
static L1_Packet KernelPacketPool_Data[SUITE_KERNEL_POOL_SIZE];
static L1_PacketPool_HubState KernelPacketPool_HubState = {SUITE_KERNEL_POOL_SIZE, KernelPacketPool_Data,
                                                           {{NULL, NULL, 0}}};

L1_Hub L1_LocalHubs[SUITE_NUMBER_OF_HUBS] = {
    L1_hub(L1_SEMAPHORE, SemaphoreUpdate, SemaphoreSyncCondition, NULL, &IrqSemaphoreState),
    L1_hub(L1_PORT, NULL, LocalPortSyncCondition, NULL, NULL),
    L1_hub(L1_SEMAPHORE, SemaphoreUpdate, SemaphoreSyncCondition, NULL, &SyncSemaphoreState),
    L1_hub(L1_PACKETPOOL, PacketPoolUpdate, PacketPoolSyncCondition, PacketPoolIoctl, &SuitePool_HubState),
    L1_hub(L1_PACKETPOOL, PacketPoolUpdate, PacketPoolSyncCondition, PacketPoolIoctl, &KernelPacketPool_HubState),
};

L1_TaskControlRecord *L1_RoutingTable[SUITE_NODES] = {NULL, NULL};
const uint32_t L1_RoutingTableSize = SUITE_NODES;
L1_KeyedListElement L1_KeyListElements[SUITE_KEYS];
const uint32_t L1_NumberOfUsedResources = SUITE_KEYS;
const L1_HubID L1_KernelPacketPoolID = SUITE_HUB_ID(SUITE_KERNEL_POOL);
/* No link and so no receive pool: an identifier naming no hub. */
const L1_HubID L1_RxPacketPoolID = SUITE_HUB_ID(0xFF);
L1_Trace_TraceBufferElement L1_Trace_TraceBuffer[SUITE_TRACE_ELEMENTS];
const int32_t L1_Trace_NumberOfTraceElements = SUITE_TRACE_ELEMENTS;

void L1_initLinkDriver(void) {}
void L1_initializePlatformNodeSockets(void) {}

/* The timer first; the interrupt tests' sources after it. */
L1_Win32_IsrThread L1_Win32_IsrThreads[3] = {
    {Win32Timer_ISR, NULL, {NULL, NULL, NULL, TASK_STATE_CREATED, 0, 0, 0}},
    {Suite_interruptThread, &Suite_SemaphoreInterrupt, {NULL, NULL, NULL, TASK_STATE_CREATED, 0, 0, 0}},
    {Suite_interruptThread, &Suite_ResumeInterrupt, {NULL, NULL, NULL, TASK_STATE_CREATED, 0, 0, 0}}};
const uint32_t L1_Win32_NbrOfIsrs = 3;

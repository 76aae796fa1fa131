/*
 * The scenario node's tables: six tasks, the kernel packet pool as its only
 * hub; the routes, keys and trace ring are the scenario nodes' shared ones,
 * the interrupts and link hooks the linkless node's.
 */
#include "fennic/L1_kernel_api.h"
#include "scenario_node.h"
#include "tests/scenarios/common/scenario_node_tables.h"

/* Priorities: smaller is more urgent. */
#define PRIO_KERNEL 1
#define PRIO_DIRECTOR 10
#define PRIO_HIGH 20
#define PRIO_MID 25
#define PRIO_LOW 30
#define PRIO_IDLE 255

static char nameHigh = 'H';
static char nameMid = 'M';
static char nameLow = 'L';

static L1_Packet PreallocatedPackets[SCENARIO_NUMBER_OF_TASKS] = {
    L1_requestPacket(SCENARIO_TASK_ID(SCENARIO_KERNEL), PRIO_KERNEL), L1_requestPacket(SCENARIO_TASK_ID(SCENARIO_IDLE), PRIO_IDLE),
    L1_requestPacket(SCENARIO_TASK_ID(SCENARIO_DIRECTOR), PRIO_DIRECTOR), L1_requestPacket(SCENARIO_TASK_ID(SCENARIO_HIGH), PRIO_HIGH),
    L1_requestPacket(SCENARIO_TASK_ID(SCENARIO_MID), PRIO_MID), L1_requestPacket(SCENARIO_TASK_ID(SCENARIO_LOW), PRIO_LOW)};

L1_Port L1_TaskInputPorts[SCENARIO_NUMBER_OF_TASKS];

L1_TaskControlRecord L1_TaskControlBlock[SCENARIO_NUMBER_OF_TASKS] = {
    L1_startedTaskAt(SCENARIO_TASK_ID(SCENARIO_KERNEL), L1_KernelEntryPoint, NULL, PRIO_KERNEL, PreallocatedPackets),
    L1_startedTaskAt(SCENARIO_TASK_ID(SCENARIO_IDLE), L1_idleTask, NULL, PRIO_IDLE, PreallocatedPackets),
    L1_startedTaskAt(SCENARIO_TASK_ID(SCENARIO_DIRECTOR), scenarioDirector, NULL, PRIO_DIRECTOR, PreallocatedPackets),
    L1_startedTaskAt(SCENARIO_TASK_ID(SCENARIO_HIGH), scenarioWorker, &nameHigh, PRIO_HIGH, PreallocatedPackets),
    L1_startedTaskAt(SCENARIO_TASK_ID(SCENARIO_MID), scenarioWorker, &nameMid, PRIO_MID, PreallocatedPackets),
    L1_startedTaskAt(SCENARIO_TASK_ID(SCENARIO_LOW), scenarioWorker, &nameLow, PRIO_LOW, PreallocatedPackets)};

L1_Hub L1_LocalHubs[SCENARIO_NUMBER_OF_HUBS] = {L1_packetPoolHub(&ScenarioKernelPool.State)};

const L1_HubID L1_KernelPacketPoolID = 0x200;
/* The node has no link and so no receive pool: an identifier naming no hub. */
const L1_HubID L1_RxPacketPoolID = 0x2FF;

/*
 * The inversion node's tables: six tasks, the shared resource, the
 * semaphore that ends the course, the kernel packet pool; the routes, keys
 * and trace ring are the scenario nodes' shared ones, the interrupts and link
 * hooks the linkless node's.
 */
#include "inversion_node.h"
#include "fennic/L1_kernel_api.h"
#include "tests/scenarios/common/scenario_node_tables.h"

#define PRIO_KERNEL 1
#define PRIO_IDLE 255

static L1_Packet PreallocatedPackets[INVERSION_NUMBER_OF_TASKS] = {
    L1_requestPacket(INVERSION_TASK_ID(INVERSION_KERNEL), PRIO_KERNEL),
    L1_requestPacket(INVERSION_TASK_ID(INVERSION_IDLE), PRIO_IDLE),
    L1_requestPacket(INVERSION_TASK_ID(INVERSION_DIRECTOR), INVERSION_PRIO_DIRECTOR),
    L1_requestPacket(INVERSION_TASK_ID(INVERSION_HIGH), INVERSION_PRIO_HIGH),
    L1_requestPacket(INVERSION_TASK_ID(INVERSION_MID), INVERSION_PRIO_MID),
    L1_requestPacket(INVERSION_TASK_ID(INVERSION_LOW), INVERSION_PRIO_LOW)};

L1_Port L1_TaskInputPorts[INVERSION_NUMBER_OF_TASKS];

L1_TaskControlRecord L1_TaskControlBlock[INVERSION_NUMBER_OF_TASKS] = {
    L1_startedTaskAt(INVERSION_TASK_ID(INVERSION_KERNEL), L1_KernelEntryPoint, NULL, PRIO_KERNEL, PreallocatedPackets),
    L1_startedTaskAt(INVERSION_TASK_ID(INVERSION_IDLE), L1_idleTask, NULL, PRIO_IDLE, PreallocatedPackets),
    L1_startedTaskAt(INVERSION_TASK_ID(INVERSION_DIRECTOR), inversionDirector, NULL, INVERSION_PRIO_DIRECTOR,
                     PreallocatedPackets),
    L1_startedTaskAt(INVERSION_TASK_ID(INVERSION_HIGH), inversionHigh, NULL, INVERSION_PRIO_HIGH, PreallocatedPackets),
    L1_startedTaskAt(INVERSION_TASK_ID(INVERSION_MID), inversionMid, NULL, INVERSION_PRIO_MID, PreallocatedPackets),
    L1_startedTaskAt(INVERSION_TASK_ID(INVERSION_LOW), inversionLow, NULL, INVERSION_PRIO_LOW, PreallocatedPackets)};

L1_Resource_HubState Inversion_Resource_HubState = L1_freeResource(INVERSION_CEILING);
static L1_Semaphore_HubState Done_HubState = {0};

L1_Hub L1_LocalHubs[INVERSION_NUMBER_OF_HUBS] = {
    L1_resourceHub(&Inversion_Resource_HubState),
    L1_semaphoreHub(&Done_HubState),
    L1_packetPoolHub(&ScenarioKernelPool.State)};

const L1_HubID L1_KernelPacketPoolID = INVERSION_HUB_ID(INVERSION_KERNEL_POOL);
/* No link and so no receive pool: an identifier naming no hub. */
const L1_HubID L1_RxPacketPoolID = INVERSION_HUB_ID(0xFF);

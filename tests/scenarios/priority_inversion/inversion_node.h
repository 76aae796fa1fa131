/*
 * The classic priority inversion, on the real kernel and platform: Low holds
 * a resource that High needs while Mid, between them, is ready. With
 * inheritance Low is raised to the resource's ceiling, runs before Mid,
 * hands the resource to High and drops back. The director checks the course
 * and ends the process with its verdict.
 */
#ifndef INVERSION_NODE_H
#define INVERSION_NODE_H

#include "fennic/L1_types.h"
#include "tests/scenarios/common/scenario_harness.h"

/* Task indexes; the node is node 3, so task i has identifier 0x300 + i. */
enum InversionTask : uint32_t {
  INVERSION_KERNEL = 0,
  INVERSION_IDLE = 1,
  INVERSION_DIRECTOR = 2,
  INVERSION_HIGH = 3,
  INVERSION_MID = 4,
  INVERSION_LOW = 5,
  INVERSION_NUMBER_OF_TASKS = 6
};
enum InversionHub : uint32_t {
  INVERSION_RESOURCE = 0,  /* the lock High and Low share */
  INVERSION_DONE = 1,      /* semaphore Low signals when the course is over */
  INVERSION_KERNEL_POOL = 2,
  INVERSION_NUMBER_OF_HUBS = 3
};
#define INVERSION_TASK_ID(index) ((L1_TaskID)(0x300u + (index)))
#define INVERSION_HUB_ID(index) ((L1_HubID)(0x300u + (index)))

/* Priorities: smaller is more urgent. The ceiling lies between High and Mid:
 * Low is raised above Mid, but not as far as High's own priority. */
#define INVERSION_PRIO_DIRECTOR 5
#define INVERSION_PRIO_HIGH 20
#define INVERSION_CEILING 22
#define INVERSION_PRIO_MID 25
#define INVERSION_PRIO_LOW 30

void inversionDirector(L1_TaskArguments arguments);
void inversionHigh(L1_TaskArguments arguments);
void inversionMid(L1_TaskArguments arguments);
void inversionLow(L1_TaskArguments arguments);

#endif

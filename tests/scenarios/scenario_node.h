/*
 * A small node that runs the real kernel on the Win32 platform and checks
 * itself: boot, tasks taking turns by priority, suspend and resume, a request
 * that times out, and an idle node that burns no CPU. The director task runs
 * the script; the other tasks only mark that they ran.
 */
#ifndef SCENARIO_NODE_H
#define SCENARIO_NODE_H

#include "fennic/L1_types.h"
#include "tests/scenarios/common/scenario_harness.h"

/* Task indexes; the node is node 2, so task i has identifier 0x200 + i. */
enum ScenarioTask : uint32_t {
  SCENARIO_KERNEL = 0,
  SCENARIO_IDLE = 1,
  SCENARIO_DIRECTOR = 2,
  SCENARIO_HIGH = 3,
  SCENARIO_MID = 4,
  SCENARIO_LOW = 5,
  SCENARIO_NUMBER_OF_TASKS = 6
};
#define SCENARIO_NUMBER_OF_HUBS 1u
#define SCENARIO_TASK_ID(index) ((L1_TaskID)(0x200u + (index)))
/* Far beyond the scenario's own waits (about 1.1 s). */
#define SCENARIO_WATCHDOG_MS 30000u

void scenarioDirector(L1_TaskArguments arguments);
/* Marks that the task ran (its argument is its one-letter name) and returns,
 * which stops the task. */
void scenarioWorker(L1_TaskArguments arguments);

#endif

/*
 * The scenario's tasks. The director, most urgent after the kernel task,
 * drives the node through its requests; the workers each mark once that they
 * ran and stop; the idle task sleeps.
 *
 * Expected course: the director runs first and suspends Low; while it waits
 * with a 20 ms limit, High and then Mid run (priority order) and Low, though
 * ready, is passed over; the wait ends with RC_TO; after Low is resumed it
 * runs while the director waits again. Then the node idles for a second.
 */
#include <time.h>

#include <cstdio>
#include <cstring>

#include "fennic/L1_kernel_api.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"
#include "scenario_node.h"

/* The request limit the scenario waits with: long enough for all ready
 * workers to run first on any machine state that still schedules them. */
#define SCENARIO_WAIT_LIMIT_MS 20u
/* The idle period whose CPU use is reported. */
#define SCENARIO_IDLE_PERIOD_MS 1000u
/* Room for the names of the workers in the order they ran. */
#define SCENARIO_LOG_SIZE 8u

static char ranOrder[SCENARIO_LOG_SIZE];
static uint32_t ranCount;

/* Workers run one at a time on the emulated processor, so the log needs no lock. */
void scenarioWorker(L1_TaskArguments arguments) {
  if (ranCount < SCENARIO_LOG_SIZE - 1u) {
    ranOrder[ranCount++] = *(const char *)arguments;
  }
}

static L1_Status requestOnTask(uint32_t task, uint8_t service) {
  return L1_buildAndInsertPacket(SCENARIO_TASK_ID(task), L1_CurrentTaskCR->RequestPacket, service,
                                 L1_INFINITE_TIMEOUT);
}

/* Waits for a packet that never comes; the limit must end the wait with
 * RC_TO, and no earlier than the limit. */
static void waitForNothing(L1_Timeout limit, const char *what) {
  L1_Packet *packet = NULL;
  L1_Time before = L1_Timer_getCurrentTime();
  L1_Status status = L1_WaitForPacket(&packet, limit);
  L1_Time waited = L1_Timer_getCurrentTime() - before;
  if (status != RC_TO) {
    scenarioFail(what);
  }
  if (waited < limit) {
    scenarioFail("a time limit expired before it was due");
  }
}

static void expectOrder(const char *expected, const char *what) {
  if (strcmp(ranOrder, expected) != 0) {
    scenarioFail(what);
  }
}

static double processCpuMilliseconds(void) {
  struct timespec used;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return (double)used.tv_sec * 1e3 + (double)used.tv_nsec / 1e6;
}

void scenarioDirector(L1_TaskArguments arguments) {
  (void)arguments;
  expectOrder("", "a worker ran before the most urgent task");
  if (requestOnTask(SCENARIO_LOW, L1_SID_SUSPEND_TASK) != RC_OK) {
    scenarioFail("suspending Low failed");
  }
  waitForNothing(SCENARIO_WAIT_LIMIT_MS, "a wait for a packet did not time out with RC_TO");
  expectOrder("HM", "while the director waited, High and Mid did not run in priority order, or suspended Low ran");

  if (requestOnTask(SCENARIO_LOW, L1_SID_RESUME_TASK) != RC_OK) {
    scenarioFail("resuming Low failed");
  }
  waitForNothing(SCENARIO_WAIT_LIMIT_MS, "the second wait did not time out with RC_TO");
  expectOrder("HML", "Low did not run after it was resumed");

  double before = processCpuMilliseconds();
  waitForNothing(SCENARIO_IDLE_PERIOD_MS, "the idle wait did not time out with RC_TO");
  char line[96];
  snprintf(line, sizeof line, "scenario: an idle second used %.1f ms of CPU\n", processCpuMilliseconds() - before);
  scenarioPrint(line);
  scenarioPass("passed");
}

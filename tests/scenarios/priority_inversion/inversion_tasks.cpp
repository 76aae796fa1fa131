/*
 * The inversion node's tasks. The director, most urgent, suspends High and
 * Mid and waits for the end of the course; Low then runs alone and locks the
 * resource. Expected course, one letter per step in `course`:
 *   a  Low holds the resource (at its own priority) and resumes High;
 *   W  High, more urgent, runs, resumes Mid and locks: it has to wait;
 *   r  Low runs again, raised to the ceiling, although Mid is ready;
 *   G  Low unlocks: High gets the resource at once, runs and stops;
 *   M  Mid runs and stops;
 *   d  Low, back at its own priority, signals the director.
 * The tasks run one at a time on the emulated processor: no lock is needed.
 */
#include <cstring>

#include "inversion_node.h"
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_packet_api.h"

/* Room for the course's letters and its end. */
#define COURSE_SIZE 16u

static char course[COURSE_SIZE];
static uint32_t courseLength;
static L1_Priority lowRaisedTo;
static L1_Priority lowDroppedTo;

extern L1_Resource_HubState Inversion_Resource_HubState;

static void step(char letter) {
  if (courseLength < COURSE_SIZE - 1u) {
    course[courseLength++] = letter;
  }
}

static L1_Priority currentPriority(void) { return L1_CurrentTaskCR->ListElement.Priority; }

static L1_Status onTask(uint32_t task, uint8_t service) {
  return L1_buildAndInsertPacket(INVERSION_TASK_ID(task), L1_CurrentTaskCR->RequestPacket, service,
                                 L1_INFINITE_TIMEOUT);
}

static L1_Status onHub(uint32_t hub, uint16_t service) {
  return L1_buildAndInsertPacket(INVERSION_HUB_ID(hub), L1_CurrentTaskCR->RequestPacket, service,
                                 L1_INFINITE_TIMEOUT);
}

void inversionHigh(L1_TaskArguments arguments) {
  (void)arguments;
  step('W');
  if (onTask(INVERSION_MID, L1_SID_RESUME_TASK) != RC_OK) {
    scenarioFail("High could not resume Mid");
  }
  if (onHub(INVERSION_RESOURCE, L1_RESOURCE_LOCK) != RC_OK) {
    scenarioFail("High's lock was not granted");
  }
  step('G');
  if (onHub(INVERSION_RESOURCE, L1_RESOURCE_UNLOCK) != RC_OK) {
    scenarioFail("High's unlock was refused");
  }
}

void inversionMid(L1_TaskArguments arguments) {
  (void)arguments;
  step('M');
}

void inversionLow(L1_TaskArguments arguments) {
  (void)arguments;
  if (onHub(INVERSION_RESOURCE, L1_RESOURCE_LOCK) != RC_OK) {
    scenarioFail("Low's lock of the free resource was refused");
  }
  if (currentPriority() != INVERSION_PRIO_LOW) {
    scenarioFail("Low was raised before anyone waited");
  }
  step('a');
  if (onTask(INVERSION_HIGH, L1_SID_RESUME_TASK) != RC_OK) {
    scenarioFail("Low could not resume High");
  }
  step('r');
  lowRaisedTo = currentPriority();
  if (onHub(INVERSION_RESOURCE, L1_RESOURCE_UNLOCK) != RC_OK) {
    scenarioFail("Low's unlock was refused");
  }
  step('d');
  lowDroppedTo = currentPriority();
  onHub(INVERSION_DONE, L1_SEMAPHORE_SIGNAL);
}

void inversionDirector(L1_TaskArguments arguments) {
  (void)arguments;
  if (onTask(INVERSION_HIGH, L1_SID_SUSPEND_TASK) != RC_OK || onTask(INVERSION_MID, L1_SID_SUSPEND_TASK) != RC_OK) {
    scenarioFail("the director could not suspend High and Mid");
  }
  if (onHub(INVERSION_DONE, L1_SEMAPHORE_TEST) != RC_OK) {
    scenarioFail("the director's wait for the end failed");
  }
  if (strcmp(course, "aWrGMd") != 0) {
    scenarioFail(strcmp(course, "aWMrGd") == 0 ? "Mid ran before the owner: priority inversion"
                                                 : "the course was not a, W, r, G, M, d");
  }
  if (lowRaisedTo != INVERSION_CEILING) {
    scenarioFail("the owner did not run at the resource's ceiling while High waited");
  }
  if (lowDroppedTo != INVERSION_PRIO_LOW) {
    scenarioFail("the owner did not drop back to its own priority on unlock");
  }
  if (Inversion_Resource_HubState.Locked != L1_FALSE) {
    scenarioFail("the resource was left locked");
  }
  scenarioPass("owner raised to the ceiling, ran before Mid, dropped back on unlock");
}

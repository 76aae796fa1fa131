/*
 * The owner node's tasks. Expected course, one letter per step:
 *   a  Low holds node 0's resource, at its own priority, and lets High start;
 *      Low then waits until Mid is busy;
 *   M  Mid, started by High, makes Low ready and spins: with Low at its own
 *      priority nothing below Mid would run again;
 *   r  Low runs although Mid is still busy: High's wait on node 0 has raised
 *      it to the resource's ceiling through a change-priority packet; Low
 *      releases Mid and unlocks the resource;
 *   m  Mid sees that Low ran and ends;
 *   d  Low, its unlock answered, is back at its own priority.
 * Without inheritance Mid gives up after MID_PATIENCE_MS and records x.
 * The director waits for Low's and High's reports, then judges the course,
 * Low's priorities and this node's trace.
 */
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "fennic/L1_api.h"
#include "owner_node.h"
#include "remote_inheritance.h"
#include "verdict.h"

/* Room for the course's letters and its end. */
#define COURSE_SIZE 16u
/* How long Mid stays busy waiting for Low at most: far beyond the round
 * trips the raise takes, so that only a missing raise runs it out. */
#define MID_PATIENCE_MS 20000
/* Reports the director waits for: Low's and High's. */
#define DONE_REPORTS 2

/* Written by one task at a time; the length is published last so that the
 * watchdog thread reads only finished letters. */
static char course[COURSE_SIZE];
static std::atomic<uint32_t> courseLength{0};
/* Set by Low when it runs while Mid is busy; read by Mid's spin. */
static std::atomic<bool> lowRan{false};
static L1_Priority lowLockedAt;
static L1_Priority lowRaisedTo;
static L1_Priority lowDroppedTo;

static void step(char letter) {
  uint32_t length = courseLength.load(std::memory_order_relaxed);
  if (length < COURSE_SIZE - 1u) {
    course[length] = letter;
    courseLength.store(length + 1u, std::memory_order_release);
  }
}

const char *ownerNodeCourse(void) {
  static char copy[COURSE_SIZE];
  uint32_t length = courseLength.load(std::memory_order_acquire);
  memcpy(copy, course, length);
  copy[length] = '\0';
  return copy;
}

static L1_Priority currentPriority(void) { return L1_CurrentTaskCR->ListElement.Priority; }

static L1_Status request(L1_HubID hub, uint16_t service) {
  return L1_buildAndInsertPacket(hub, L1_CurrentTaskCR->RequestPacket, service, L1_INFINITE_TIMEOUT);
}

void inheritanceLow(L1_TaskArguments arguments) {
  (void)arguments;
  if (request(INHERITANCE_RESOURCE_ID, L1_RESOURCE_LOCK) != RC_OK) {
    failNode("node 1: Low's lock of node 0's free resource was refused", ownerNodeCourse());
  }
  lowLockedAt = currentPriority();
  step('a');
  if (request(INHERITANCE_GO_ID, L1_SEMAPHORE_SIGNAL) != RC_OK) {
    failNode("node 1: Low could not start High on node 0", ownerNodeCourse());
  }
  if (request(INHERITANCE_LOW_GO_ID, L1_SEMAPHORE_TEST) != RC_OK) {
    failNode("node 1: Low's wait for Mid failed", ownerNodeCourse());
  }
  step('r');
  lowRaisedTo = currentPriority();
  lowRan.store(true, std::memory_order_release);
  if (request(INHERITANCE_RESOURCE_ID, L1_RESOURCE_UNLOCK) != RC_OK) {
    failNode("node 1: Low's unlock of node 0's resource was refused", ownerNodeCourse());
  }
  step('d');
  lowDroppedTo = currentPriority();
  request(INHERITANCE_DONE_ID, L1_SEMAPHORE_SIGNAL);
}

/* Busy without a request, so only a task raised above Mid can run meanwhile. */
static bool spinUntilLowRan(void) {
  std::chrono::steady_clock::time_point giveUp =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(MID_PATIENCE_MS);
  while (!lowRan.load(std::memory_order_acquire)) {
    if (std::chrono::steady_clock::now() > giveUp) {
      return false;
    }
  }
  return true;
}

void inheritanceMid(L1_TaskArguments arguments) {
  (void)arguments;
  if (request(INHERITANCE_MID_GO_ID, L1_SEMAPHORE_TEST) != RC_OK) {
    failNode("node 1: Mid's wait for High failed", ownerNodeCourse());
  }
  step('M');
  if (request(INHERITANCE_LOW_GO_ID, L1_SEMAPHORE_SIGNAL) != RC_OK) {
    failNode("node 1: Mid could not release Low", ownerNodeCourse());
  }
  step(spinUntilLowRan() ? 'm' : 'x');
}

/* Whether this node's kernel served a change-priority packet for Low. Reads
 * the trace ring with tracing off, oldest entry first. */
static bool traceShowsChangePriorityForLow(void) {
  L1_Trace_disableTracing();
  uint32_t available = L1_Trace_getNumberOfAvailableTraceLines();
  uint32_t index = L1_Trace_getOldestTraceLine();
  bool found = false;
  for (uint32_t i = 0; i < available && !found; ++i) {
    const L1_TraceEvent *event = &L1_Trace_TraceBuffer[index];
    found = (event->param0 & 0xFFu) == L1_KERNEL_SERVICING_REQUEST && event->param2 == L1_CHANGE_PRIORITY &&
            event->param3 == INHERITANCE_LOW_ID;
    index = (index + 1u) % (uint32_t)L1_Trace_NumberOfTraceElements;
  }
  L1_Trace_enableTracing();
  return found;
}

void inheritanceDirector(L1_TaskArguments arguments) {
  (void)arguments;
  for (int report = 0; report < DONE_REPORTS; ++report) {
    if (request(INHERITANCE_DONE_ID, L1_SEMAPHORE_TEST) != RC_OK) {
      failNode("node 1: the director's wait for the end failed", ownerNodeCourse());
    }
  }
  const char *seen = ownerNodeCourse();
  if (strcmp(seen, "aMrmd") != 0) {
    failNode(strcmp(seen, "aMxrd") == 0 ? "node 1: Mid ran before the remote owner: priority inversion"
                                        : "node 1: the course was not a, M, r, m, d",
             seen);
  }
  char priorities[64];
  snprintf(priorities, sizeof priorities, "locked at %u, ran at %u, dropped to %u", (unsigned)lowLockedAt,
           (unsigned)lowRaisedTo, (unsigned)lowDroppedTo);
  if (lowLockedAt != INHERITANCE_PRIO_LOW) {
    failNode("node 1: Low was raised before anyone waited for its resource", priorities);
  }
  if (lowRaisedTo != INHERITANCE_CEILING) {
    failNode("node 1: Low did not run at the resource's ceiling while High waited", priorities);
  }
  if (lowDroppedTo != INHERITANCE_PRIO_LOW) {
    failNode("node 1: Low did not drop back to its own priority after the unlock", priorities);
  }
  if (!traceShowsChangePriorityForLow()) {
    failNode("node 1: the trace shows no change-priority request served for Low", "");
  }
  passNode("node 1: the remote owner was raised to the ceiling, ran before Mid and dropped back on unlock");
}

/*
 * The suite's table of tests and its director, the node's most urgent task
 * after the kernel. For every test in turn it starts the test's tasks, sleeps
 * for the interval while they run, reads their counters the moment it wakes
 * (which ends their turn: they are less urgent) and stops them. The figures
 * of the run go to the parent process as one record.
 */
#include <time.h>
#include <unistd.h>

#include "bench/kernel/rtos_suite.h"
#include "bench/kernel/thread_switches.h"
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_packet_api.h"

/* Reference rates: a widely used open real-time kernel's POSIX port (one
 * host thread per task, as here), measured side by side with this suite on
 * one of our machines, each pinned to one CPU, runs alternating (issue 14);
 * 0 where none was measured that way. */
#define REFERENCE_COOPERATIVE 67000.0
#define REFERENCE_PREEMPTIVE 40500.0
#define REFERENCE_INTERRUPT_PREEMPTION 16700.0

const SuiteTest Suite_Tests[] = {
    {"basic processing", "computation rounds", SUITE_BASIC, 1, 0.0},
    {"cooperative scheduling", "yields", SUITE_COOP_0, SUITE_TURN_TAKERS, REFERENCE_COOPERATIVE},
    {"preemptive scheduling", "task runs", SUITE_PRE_0, SUITE_TURN_TAKERS, REFERENCE_PREEMPTIVE},
    {"interrupt processing", "interrupt + semaphore take", SUITE_IRQ_TAKER, 1, 0.0},
    {"interrupt preemption", "preemptions", SUITE_IRQP_LOW, 2, REFERENCE_INTERRUPT_PREEMPTION},
    {"message processing", "messages there and back", SUITE_MSG_SENDER, 2, 0.0},
    {"synchronization", "signal + test cycles", SUITE_SYNC, 1, 0.0},
    {"memory allocation", "allocate + free cycles", SUITE_MEMORY, 1, 0.0},
};
const uint32_t Suite_NumberOfTests = sizeof Suite_Tests / sizeof Suite_Tests[0];
static_assert(sizeof Suite_Tests / sizeof Suite_Tests[0] <= SUITE_MAX_TESTS, "a run reports at most SUITE_MAX_TESTS");

std::atomic<uint64_t> Suite_Counters[SUITE_NUMBER_OF_TASKS];

static double readClockNs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1e9 + (double)ts.tv_nsec;
}

/* A request of the director on a task of this node. */
static L1_Status requestOnTask(uint32_t task, uint16_t service, L1_Timeout timeout) {
  return L1_buildAndInsertPacket(SUITE_TASK_ID(task), L1_CurrentTaskCR->RequestPacket, service, timeout);
}

/* Runs one test for the interval and records its operations per second and
 * thread switches per operation under index. Director only. */
static void runTest(uint32_t index, SuiteRun *run) {
  const SuiteTest *test = &Suite_Tests[index];
  uint32_t end = test->firstTask + test->numberOfTasks;
  for (uint32_t task = test->firstTask; task < end; task++) {
    Suite_Counters[task].store(0, std::memory_order_relaxed);
  }
  for (uint32_t task = test->firstTask; task < end; task++) {
    if (requestOnTask(task, L1_SID_START_TASK, L1_INFINITE_TIMEOUT) != RC_OK) {
      Suite_fail("the director could not start a test task");
    }
  }
  double switchesAtStart = ThreadSwitches_count();
  double start = readClockNs();
  if (requestOnTask(SUITE_DIRECTOR, L1_SID_WAIT_TASK, Suite_IntervalMs) != RC_TO) {
    Suite_fail("the director's sleep did not end by its time limit");
  }
  double elapsed = readClockNs() - start;
  double switches = ThreadSwitches_count() - switchesAtStart;
  uint64_t operations = 0;
  for (uint32_t task = test->firstTask; task < end; task++) {
    operations += Suite_Counters[task].load(std::memory_order_relaxed);
  }
  for (uint32_t task = test->firstTask; task < end; task++) {
    if (requestOnTask(task, L1_SID_STOP_TASK, L1_INFINITE_TIMEOUT) != RC_OK) {
      Suite_fail("the director could not stop a test task");
    }
  }
  run->perSecond[index] = (double)operations * 1e9 / elapsed;
  run->switchesPerOp[index] = operations > 0 ? switches / (double)operations : 0.0;
}

/* Hands the run's record to the parent in one write (it fits a pipe's
 * atomic write size). */
static void reportRun(const SuiteRun *run) {
  if (write(Suite_ResultFd, run, sizeof *run) != (ssize_t)sizeof *run) {
    Suite_fail("the run's figures could not be handed to the parent");
  }
}

void Suite_director(L1_TaskArguments arguments) {
  (void)arguments;
  SuiteRun run = {};
  run.floorNs = Suite_FloorNs;
  for (uint32_t test = 0; test < Suite_NumberOfTests; test++) {
    runTest(test, &run);
  }
  reportRun(&run);
  _exit(0);
}

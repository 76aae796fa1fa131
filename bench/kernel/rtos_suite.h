/*
 * The eight-test RTOS benchmark suite as one node: every test is a group of
 * tasks that the director starts, lets run for a fixed interval and stops;
 * the test's figure is the sum of its tasks' counters per second.
 *
 * The node is node 1: task i has identifier 0x100 + i, hub i 0x100 + i.
 */
#ifndef FENNIC_BENCH_RTOS_SUITE_H
#define FENNIC_BENCH_RTOS_SUITE_H

#include <atomic>

#include "fennic/L1_types.h"
#include "fennic/detail/L1_win32_api.h"

/* Task indexes. A test's tasks are contiguous; the chain of the preemptive
 * test runs from PRE_0 (most urgent) to PRE_4 (least urgent). */
enum SuiteTask : uint32_t {
  SUITE_KERNEL = 0,
  SUITE_IDLE = 1,
  SUITE_DIRECTOR = 2,
  SUITE_BASIC = 3,
  SUITE_COOP_0 = 4,
  SUITE_PRE_0 = 9,
  SUITE_PRE_4 = 13,
  SUITE_IRQ_TAKER = 14,
  SUITE_IRQP_LOW = 15,
  SUITE_IRQP_HIGH = 16,
  SUITE_MSG_SENDER = 17,
  SUITE_MSG_ECHO = 18,
  SUITE_SYNC = 19,
  SUITE_MEMORY = 20,
  SUITE_NUMBER_OF_TASKS = 21
};

/* Tasks that take turns in the cooperative and the preemptive test. */
#define SUITE_TURN_TAKERS 5u

enum SuiteHub : uint32_t {
  SUITE_SEM_IRQ = 0,   /* signalled by the interrupt of the interrupt processing test */
  SUITE_PORT_ECHO = 1, /* the message test's port, both ways */
  SUITE_SEM_SYNC = 2,  /* signalled and tested by the synchronization test */
  SUITE_POOL = 3,      /* the memory allocation test's pool */
  SUITE_KERNEL_POOL = 4,
  SUITE_NUMBER_OF_HUBS = 5
};

#define SUITE_TASK_ID(index) ((L1_TaskID)(0x100u + (index)))
#define SUITE_HUB_ID(index) ((L1_HubID)(0x100u + (index)))

/* Priorities: smaller is more urgent. Every test task is below the
 * director, so the director's wake-up ends a test at once. */
#define SUITE_PRIO_KERNEL 1
#define SUITE_PRIO_DIRECTOR 2
#define SUITE_PRIO_URGENT 20   /* the echo and the interrupt-resumed task; PRE_0 */
#define SUITE_PRIO_CHAIN_STEP 4 /* between neighbours of the preemptive chain */
#define SUITE_PRIO_TEST 40     /* every other test task */
#define SUITE_PRIO_IDLE 255

/* Bytes of the message test's message. */
#define SUITE_MESSAGE_SIZE 16u

/* One test of the suite: its tasks and the reference rate of a widely used
 * open real-time kernel's POSIX port with the same test, measured side by
 * side on one of our machines (0 where there is none). */
typedef struct SuiteTest {
  const char *name;
  const char *operation;
  uint32_t firstTask;
  uint32_t numberOfTasks;
  double referencePerSecond;
} SuiteTest;

extern const SuiteTest Suite_Tests[];
extern const uint32_t Suite_NumberOfTests;
/* Room for the figures of every test in one run. */
#define SUITE_MAX_TESTS 8u

/* What one run reports to the parent process. */
typedef struct SuiteRun {
  double floorNs;                       /* futex hand-over floor of the run */
  double perSecond[SUITE_MAX_TESTS];    /* operations per second, by test */
  double switchesPerOp[SUITE_MAX_TESTS]; /* the process's thread switches per operation, by test */
} SuiteRun;

/* Per task: operations done in the current test. Written by the task,
 * read and cleared by the director while the test's tasks do not run. */
extern std::atomic<uint64_t> Suite_Counters[SUITE_NUMBER_OF_TASKS];

/* Set by main in the run's process before the node starts. */
extern uint32_t Suite_IntervalMs;
extern int Suite_ResultFd;
extern double Suite_FloorNs;

/* One emulated interrupt source: a thread of the node's interrupt table
 * that, each time trigger is set, queues packet into the kernel input port
 * as an interrupt and sets taken before it leaves. */
typedef struct SuiteInterrupt {
  HANDLE trigger;
  HANDLE taken;
  L1_Packet packet;
} SuiteInterrupt;

/* Signals SUITE_SEM_IRQ. */
extern SuiteInterrupt Suite_SemaphoreInterrupt;
/* Resumes SUITE_IRQP_HIGH. */
extern SuiteInterrupt Suite_ResumeInterrupt;

/* Fills the task table from the suite's priorities and entry points: the
 * kernel, idle and director tasks started, the test tasks inactive. Caller:
 * main, before the node starts. */
void Suite_fillTaskTable(void);

/* Creates the events of both interrupt sources; main, before the node starts. */
void Suite_createInterrupts(void);
/* Start routine of an interrupt thread; parameter is its SuiteInterrupt. */
DWORD WINAPI Suite_interruptThread(LPVOID parameter);
/* Raises the interrupt and returns once it has been taken, like a software
 * interrupt instruction. Caller: the running task. */
void Suite_raiseInterrupt(SuiteInterrupt *source);

/* Task entry points, named in the task table; the kernel runs each in its
 * task's thread. The director is started with the node; the test tasks run
 * from the director's start request to its stop request. */
void Suite_director(L1_TaskArguments arguments);
void Suite_basicTask(L1_TaskArguments arguments);
void Suite_cooperativeTask(L1_TaskArguments arguments);
void Suite_preemptiveTask(L1_TaskArguments arguments);
void Suite_interruptTakerTask(L1_TaskArguments arguments);
void Suite_interruptLowTask(L1_TaskArguments arguments);
void Suite_interruptHighTask(L1_TaskArguments arguments);
void Suite_messageSenderTask(L1_TaskArguments arguments);
void Suite_messageEchoTask(L1_TaskArguments arguments);
void Suite_synchronizationTask(L1_TaskArguments arguments);
void Suite_memoryTask(L1_TaskArguments arguments);

/* Ends the run's process with a one-line reason on standard error. Any thread. */
[[noreturn]] void Suite_fail(const char *what);

#endif

/*
 * A node of scripted threads for the platform's hand-over tests: the kernel
 * task, one ordinary task and two interrupt threads each run a loop that
 * executes commands given by the test's own thread (the controller), which
 * stands outside the emulated processor and watches the platform state.
 *
 * Every case runs in a process of its own: the platform is set up once per
 * process and its threads never end.
 */
#ifndef SCRIPTED_NODE_H
#define SCRIPTED_NODE_H

#include <atomic>
#include <cstdint>

#include "fennic/L1_types.h"
#include "fennic/detail/L1_hal.h"

enum ScriptedTask : uint32_t { KERNEL = 0, TASK_A = 1, NUMBER_OF_TASKS = 2 };
enum ScriptedIsr : uint32_t { ISR_0 = 0, ISR_1 = 1, NUMBER_OF_ISRS = 2 };

enum ScriptCommand : int {
  CMD_PING,                  /* nothing: answering shows the thread is not stopped */
  CMD_SWITCH_TO,             /* L1_switchContext(self, target) under the node lock */
  CMD_SET_SCHEDULE_REQUEST,  /* what a task does when it queues a request */
  CMD_STOP_TASK,             /* the stop-task service's platform part, on target */
  CMD_START_TASK,            /* the start-task service's platform part, on target */
  CMD_ENTER_ISR,
  CMD_LEAVE_ISR,
  CMD_TAKE_TURNS,            /* kernel task and task A: hand the processor to each other until A has
                                handed it back `target` times, as the kernel's rescheduling does */
  CMD_RAISE_INTERRUPTS       /* an interrupt: enter and leave `target` times */
};

/* Agents check, while they run task code or an interrupt body, that they
 * run alone: a running task is L1_CurrentTaskCR and meets no interrupt body,
 * and an interrupt body finds the current task stopped. A violation ends the
 * case at once. */

/* One scripted thread: a task or an interrupt. */
struct ScriptedAgent {
  HANDLE commandEvent;
  std::atomic<int> command;
  std::atomic<uint32_t> target;
  std::atomic<uint32_t> done;      /* commands completed */
  std::atomic<uint32_t> entries;   /* times a task's entry point was called */
  std::atomic<long> osThreadId;    /* kernel thread id of the latest thread */
};

extern ScriptedAgent taskAgents[NUMBER_OF_TASKS];
extern ScriptedAgent isrAgents[NUMBER_OF_ISRS];

/* Sets up the platform for all tasks and starts the node in a thread of its
 * own; returns once the kernel task runs. Controller only, once per process. */
void bootScriptedNode(void);

/* Hands agent a command; returns the done count that marks its completion.
 * The agent must have completed its previous command. */
uint32_t issue(ScriptedAgent *agent, ScriptCommand command, uint32_t target = 0);
/* Waits (bounded) until agent has completed `count` commands; fails otherwise. */
void awaitDone(ScriptedAgent *agent, uint32_t count, const char *what);
/* Fails when agent completes `count` commands within a grace period: for
 * threads that must stay stopped whatever the timing. */
void expectStillPending(ScriptedAgent *agent, uint32_t count, const char *what);
/* Waits (bounded) until condition() holds; fails otherwise. */
void awaitCondition(bool (*condition)(void), const char *what);
/* Fails the case unless ok. */
void check(bool ok, const char *what);
/* Ends the case's process: 0 for success. */
[[noreturn]] void passCase(void);

/* Takes and releases the node lock from the controller: returns only after
 * whatever thread held it has released it. */
void passNodeLock(void);

L1_TaskControlRecord *taskRecord(ScriptedTask task);
L1_TaskContext *taskContext(ScriptedTask task);

#endif

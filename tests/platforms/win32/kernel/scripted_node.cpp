/*
 * The scripted node: its tables, the kernel's stand-ins the platform calls
 * (L1_runTask and the kernel state it reads), and the command loops.
 */
#include "scripted_node.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "fennic/L1_kernel_api.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"

/* Bound of every wait for something that must happen; far above any
 * scheduling delay of a loaded machine. */
#define SCRIPT_BOUND_MS 20000u
/* Time given to a thread that must stay stopped to show that it does not. */
#define SCRIPT_GRACE_MS 100u

ScriptedAgent taskAgents[NUMBER_OF_TASKS];
ScriptedAgent isrAgents[NUMBER_OF_ISRS];

/* ---- Kernel stand-ins. */

L1_TaskControlRecord *L1_CurrentTaskCR;
volatile L1_BOOL L1_ScheduleRequest;
uint16_t L1_ISRNesting;

static void runScriptedTask(L1_TaskArguments arguments);

L1_Port L1_TaskInputPorts[NUMBER_OF_TASKS];
L1_TaskControlRecord L1_TaskControlBlock[NUMBER_OF_TASKS] = {
    {{NULL, NULL, 1}, 0x100, runScriptedTask, &taskAgents[KERNEL], L1_STARTED, {{NULL, NULL, 0}}, 1, 0,
     &L1_TaskInputPorts[KERNEL], NULL, NULL},
    {{NULL, NULL, 64}, 0x101, runScriptedTask, &taskAgents[TASK_A], L1_STARTED, {{NULL, NULL, 0}}, 64, 0,
     &L1_TaskInputPorts[TASK_A], NULL, NULL}};

void L1_runTask(L1_TaskControlRecord *task) { task->EntryPoint(task->Arguments); }

/* The timer driver is part of the platform objects; these serve its links. */
L1_BOOL L1_List_isInAList(const L1_ListElement *element) { return element->Prev != NULL; }
void L1_List_insertPacket(L1_List *list, L1_Packet *packet) {
  packet->ListElement.Prev = &list->SentinelElement;
  packet->ListElement.Next = NULL;
  list->SentinelElement.Next = &packet->ListElement;
}
uint32_t L1_takeSequenceNumber_IsrSafe(void) { return 0; }

static DWORD WINAPI runScriptedIsr(LPVOID parameter);

L1_Win32_IsrThread L1_Win32_IsrThreads[NUMBER_OF_ISRS] = {
    {runScriptedIsr, &isrAgents[ISR_0], {NULL, NULL, NULL, TASK_STATE_CREATED, 0, 0, 0}},
    {runScriptedIsr, &isrAgents[ISR_1], {NULL, NULL, NULL, TASK_STATE_CREATED, 0, 0, 0}}};
const uint32_t L1_Win32_NbrOfIsrs = NUMBER_OF_ISRS;

void L1_initializePlatformNodeSockets(void) {}

/* ---- Command loops. */

/* Interrupt bodies of CMD_RAISE_INTERRUPTS running now. */
static std::atomic<uint32_t> interruptBodies;
/* Hand-overs to the kernel task task A has made in its CMD_TAKE_TURNS. */
static std::atomic<uint32_t> turnsOfA;

/* Called from task code: self must hold the processor alone. */
static void checkRunsAlone(L1_TaskControlRecord *self) {
  check(L1_CurrentTaskCR == self, "a task runs while another holds the processor");
  check(interruptBodies.load() == 0, "a task runs while an interrupt body runs");
}

/* The kernel task's side of CMD_TAKE_TURNS. Like the kernel's rescheduling
 * it keeps the processor for another pass when an interrupt ended while it
 * ran (L1_ScheduleRequest), and otherwise gives it to task A. It gets it back
 * from A, or from an interrupt that preempted A. */
static void kernelTakesTurns(L1_TaskControlRecord *self, uint32_t turns) {
  while (turnsOfA.load() < turns) {
    checkRunsAlone(self);
    L1_enterCriticalSection();
    if (L1_ScheduleRequest == 1) {
      L1_ScheduleRequest = 0;
    } else {
      L1_switchContext(self, &L1_TaskControlBlock[TASK_A]);
    }
    L1_leaveCriticalSection();
  }
}

/* Task A's side of CMD_TAKE_TURNS, shaped like a request: it announces work
 * for the kernel task (an interrupt that ends now lets it go on), then hands
 * over. Its last hand-over returns only when it is next switched to. */
static void taskTakesTurns(L1_TaskControlRecord *self, uint32_t turns) {
  turnsOfA.store(0);
  for (uint32_t i = 0; i < turns; i++) {
    checkRunsAlone(self);
    L1_enterCriticalSection();
    L1_ScheduleRequest = 1;
    L1_leaveCriticalSection();
    checkRunsAlone(self);
    L1_enterCriticalSection();
    L1_ScheduleRequest = 0;
    turnsOfA.fetch_add(1);
    L1_switchContext(self, &L1_TaskControlBlock[KERNEL]);
    L1_leaveCriticalSection();
  }
}

/* One interrupt of CMD_RAISE_INTERRUPTS; every other body gives up the host
 * processor for a moment, so that the other interrupt can nest into it. */
static void raiseInterrupt(uint32_t index) {
  L1_enterISR();
  interruptBodies.fetch_add(1);
  L1_enterCriticalSection();
  L1_TaskContext *running = L1_CurrentTaskCR->Context;
  check(running->State == TASK_STATE_SUSPENDED && running->Interrupted >= 1,
        "an interrupt body runs while the current task is not stopped");
  L1_leaveCriticalSection();
  if (index % 2u == 1u) {
    Sleep(0);
  }
  interruptBodies.fetch_sub(1);
  L1_leaveISR();
}

static void switchTo(L1_TaskControlRecord *self, uint32_t target) {
  L1_enterCriticalSection();
  L1_switchContext(self, &L1_TaskControlBlock[target]);
  L1_leaveCriticalSection();
}

static void execute(ScriptedAgent *agent, L1_TaskControlRecord *self) {
  uint32_t target = agent->target.load();
  switch (agent->command.load()) {
    case CMD_PING:
      break;
    case CMD_SWITCH_TO:
      switchTo(self, target);
      break;
    case CMD_SET_SCHEDULE_REQUEST:
      L1_enterCriticalSection();
      L1_ScheduleRequest = 1;
      L1_leaveCriticalSection();
      break;
    case CMD_STOP_TASK:
      L1_TaskControlBlock[target].TaskState = L1_INACTIVE;
      L1_deinitializeContextOfTask(&L1_TaskControlBlock[target]);
      break;
    case CMD_START_TASK:
      L1_TaskControlBlock[target].TaskState = L1_STARTED;
      L1_initializeContextOfTask(&L1_TaskControlBlock[target]);
      break;
    case CMD_ENTER_ISR:
      L1_enterISR();
      break;
    case CMD_LEAVE_ISR:
      L1_leaveISR();
      break;
    case CMD_TAKE_TURNS:
      if (self == &L1_TaskControlBlock[KERNEL]) {
        kernelTakesTurns(self, target);
      } else {
        taskTakesTurns(self, target);
      }
      break;
    case CMD_RAISE_INTERRUPTS:
      for (uint32_t i = 0; i < target; i++) {
        raiseInterrupt(i);
        Sleep(0);
      }
      break;
  }
}

/* Runs commands for ever; self is NULL for an interrupt. */
static void serveCommands(ScriptedAgent *agent, L1_TaskControlRecord *self) {
  agent->osThreadId.store(syscall(SYS_gettid));
  for (;;) {
    WaitForSingleObject(agent->commandEvent, INFINITE);
    execute(agent, self);
    agent->done.fetch_add(1);
  }
}

static void runScriptedTask(L1_TaskArguments arguments) {
  ScriptedAgent *agent = (ScriptedAgent *)arguments;
  agent->entries.fetch_add(1);
  serveCommands(agent, &L1_TaskControlBlock[agent - taskAgents]);
}

static DWORD WINAPI runScriptedIsr(LPVOID parameter) {
  serveCommands((ScriptedAgent *)parameter, NULL);
  return 0;
}

/* ---- Controller. */

static DWORD WINAPI startNode(LPVOID parameter) {
  (void)parameter;
  L1_startTasks();
  return 0;
}

void bootScriptedNode(void) {
  for (ScriptedAgent &agent : taskAgents) {
    agent.commandEvent = CreateEventA(NULL, FALSE, FALSE, NULL);
  }
  for (ScriptedAgent &agent : isrAgents) {
    agent.commandEvent = CreateEventA(NULL, FALSE, FALSE, NULL);
  }
  L1_initializePlatform(NUMBER_OF_TASKS);
  CreateThread(NULL, 0, startNode, NULL, 0, NULL);
  awaitDone(&taskAgents[KERNEL], issue(&taskAgents[KERNEL], CMD_PING), "the kernel task runs after the start");
}

uint32_t issue(ScriptedAgent *agent, ScriptCommand command, uint32_t target) {
  uint32_t expected = agent->done.load() + 1;
  agent->command.store(command);
  agent->target.store(target);
  SetEvent(agent->commandEvent);
  return expected;
}

static void fail(const char *what) {
  static const char prefix[] = "hand-over case failed: ";
  if (write(2, prefix, sizeof prefix - 1) < 0 || write(2, what, strlen(what)) < 0 || write(2, "\n", 1) < 0) {
    _exit(2);
  }
  _exit(1);
}

void check(bool ok, const char *what) {
  if (!ok) {
    fail(what);
  }
}

void awaitDone(ScriptedAgent *agent, uint32_t count, const char *what) {
  for (uint32_t waited = 0; agent->done.load() < count; waited++) {
    check(waited < SCRIPT_BOUND_MS, what);
    Sleep(1);
  }
}

void expectStillPending(ScriptedAgent *agent, uint32_t count, const char *what) {
  Sleep(SCRIPT_GRACE_MS);
  check(agent->done.load() < count, what);
}

void awaitCondition(bool (*condition)(void), const char *what) {
  for (uint32_t waited = 0; !condition(); waited++) {
    check(waited < SCRIPT_BOUND_MS, what);
    Sleep(1);
  }
}

void passCase(void) { _exit(0); }

void passNodeLock(void) {
  L1_enterCriticalSection();
  L1_leaveCriticalSection();
}

L1_TaskControlRecord *taskRecord(ScriptedTask task) { return &L1_TaskControlBlock[task]; }

L1_TaskContext *taskContext(ScriptedTask task) { return L1_TaskControlBlock[task].Context; }

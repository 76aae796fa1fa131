/*
 * Task threads and the node lock: every kernel task runs in a thread of its
 * own that does nothing until it is first handed the processor, and gives the
 * processor away only through L1_switchContext (L1_handover_*.cpp).
 */
#include <cstdlib>

#include "fennic/L1_kernel_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_platform_api.h"
#include "fennic/detail/L1_hal.h"

HANDLE L1_criticalSection;
HANDLE L1_IsrMutex;

/* The process's CPU set: CPU 0 only. */
#define L1_WIN32_CPU0_MASK ((DWORD_PTR)1)

void L1_Win32_EnterCriticalSection(HANDLE mutex) {
  if (WaitForSingleObject(mutex, INFINITE) == WAIT_FAILED) {
    L1_Win32_failNode("cannot take a platform mutex");
  }
}

void L1_Win32_LeaveCriticalSection(HANDLE mutex) { ReleaseMutex(mutex); }

void L1_enterCriticalSection(void) { L1_Win32_EnterCriticalSection(L1_criticalSection); }

void L1_leaveCriticalSection(void) { L1_Win32_LeaveCriticalSection(L1_criticalSection); }

L1_INTERRUPT_STATUS L1_saveStatusRegister(void) {
  L1_Win32_EnterCriticalSection(L1_criticalSection);
  return 0;
}

void L1_restoreStatusRegister(L1_INTERRUPT_STATUS status) {
  (void)status;
  L1_Win32_LeaveCriticalSection(L1_criticalSection);
}

/* Creates an unowned, unnamed mutex; the node cannot run without it. */
static HANDLE createMutex(const char *failure) {
  HANDLE mutex = CreateMutexA(NULL, FALSE, NULL);
  if (mutex == NULL) {
    L1_Win32_failNode(failure);
  }
  return mutex;
}

/* Creates an auto-reset, unsignalled, unnamed event; the node cannot run
 * without it. */
static HANDLE createEvent(const char *failure) {
  HANDLE event = CreateEventA(NULL, FALSE, FALSE, NULL);
  if (event == NULL) {
    L1_Win32_failNode(failure);
  }
  return event;
}

/* Start routine of every task thread. parameter points to the task's TaskID,
 * whose low byte is its index in L1_TaskControlBlock. The thread waits for its
 * first hand-over before the task's code runs. */
static DWORD WINAPI L1_hal_runTask(LPVOID parameter) {
  L1_TaskControlRecord *task = &L1_TaskControlBlock[L1_INDEX_OF(*(const L1_TaskID *)parameter)];
  if (WaitForSingleObject(task->Context->ResumeEvent, INFINITE) != WAIT_OBJECT_0) {
    L1_Win32_failNode("a task thread cannot wait for its first hand-over");
  }
  task->Context->State = TASK_STATE_RUNNING;
  L1_runTask(task);
  return 0;
}

void L1_initializeContextOfTask(L1_TaskControlRecord *task) {
  if (task->Context == NULL) {
    task->Context = (L1_TaskContext *)calloc(1, sizeof(L1_TaskContext));
    if (task->Context == NULL) {
      L1_Win32_failNode("cannot allocate a task context");
    }
  }
  L1_TaskContext *context = task->Context;
  context->State = TASK_STATE_CREATED;
  context->SuspendEvent = createEvent("cannot create a task's suspend event");
  context->ResumeEvent = createEvent("cannot create a task's resume event");
  DWORD threadId = 0;
  context->Thread = CreateThread(NULL, 0, L1_hal_runTask, &task->TaskID, 0, &threadId);
  if (context->Thread == NULL) {
    L1_Win32_failNode("cannot create a task thread");
  }
  context->ThreadId = threadId;
  /* A task thread that is handed the processor must not preempt the thread
   * that handed it over: that thread is on its way to block and would only
   * have to run once more to get there. Interrupt threads keep the boost, so
   * that they still preempt a running task at once. Without it (a host that
   * refuses) each hand-over costs one host thread switch more, nothing else. */
  SetThreadPriorityBoost(context->Thread, TRUE);
}

/* Called by the stop-task service in the kernel task. The task's thread is
 * stopped in its wait for ResumeEvent, in a suspension (anywhere outside a
 * critical section, also inside a Win32 call), or on its way into that wait;
 * it is ended and waited for before its events are closed, so that it never
 * reaches a cleared or re-created event and a restart never meets the old
 * thread. A thread stopped inside a Win32 call finishes that call before it
 * ends, which is why the wait is needed even for a stopped thread. Interrupted is cleared with SelfSuspended, so that a task
 * stopped while interrupted gets its first hand-over by its ResumeEvent when
 * it is started again. */
void L1_deinitializeContextOfTask(L1_TaskControlRecord *task) {
  L1_TaskContext *context = task->Context;
  if (context == NULL || context->Thread == NULL || task->TaskState != L1_INACTIVE) {
    return;
  }
  TerminateThread(context->Thread, 0);
  if (WaitForSingleObject(context->Thread, INFINITE) != WAIT_OBJECT_0) {
    L1_Win32_failNode("cannot wait for the end of a stopped task's thread");
  }
  CloseHandle(context->SuspendEvent);
  context->SuspendEvent = NULL;
  CloseHandle(context->ResumeEvent);
  context->ResumeEvent = NULL;
  CloseHandle(context->Thread);
  context->Thread = NULL;
  context->State = TASK_STATE_TERMINATED;
  context->SelfSuspended = 0;
  context->Interrupted = 0;
}

void L1_initializePlatform(uint32_t NodeNumberOfTasks) {
  if (!SetProcessAffinityMask(GetCurrentProcess(), L1_WIN32_CPU0_MASK)) {
    L1_Win32_failNode("cannot pin the process to one CPU");
  }
  L1_criticalSection = createMutex("cannot create the node lock");
  L1_IsrMutex = createMutex("cannot create the interrupt mutex");
  L1_Win32_prepareHandOver();
  L1_initializePlatformNodeSockets();
  L1_Win32_initializeContextOfISR();
  for (uint32_t i = 0; i < NodeNumberOfTasks; i++) {
    if (L1_TaskControlBlock[i].TaskState == L1_STARTED) {
      L1_initializeContextOfTask(&L1_TaskControlBlock[i]);
    }
  }
  if (L1_TaskControlBlock[0].Context == NULL) {
    L1_Win32_failNode("the kernel task is not started");
  }
}

void L1_startTasks(void) {
  L1_CurrentTaskCR = &L1_TaskControlBlock[0];
  L1_Win32_startHandOver();
  SetEvent(L1_CurrentTaskCR->Context->ResumeEvent);
  for (uint32_t i = 0; i < L1_Win32_NbrOfIsrs; i++) {
    ResumeThread(L1_Win32_IsrThreads[i].context.Thread);
  }
  if (SuspendThread(GetCurrentThread()) == (DWORD)-1) {
    L1_Win32_failNode("the starting thread cannot suspend itself");
  }
}

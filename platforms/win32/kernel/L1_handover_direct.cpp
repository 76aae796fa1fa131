/*
 * The direct hand-over: a task that gives the processor away records the
 * switch under the node lock, releases the lock and then wakes the next task
 * itself. The scheduler thread serves interrupts only. Protocol and the
 * interleavings it allows: L1_hal.h.
 */
#include "kernel/L1_kernel_api.h"
#include "kernel/L1_node_config.h"
#include "kernel/L1_platform_api.h"
#include "platforms/win32/kernel/L1_hal.h"

/* How the thread of a task handed the processor is let go: by its
 * ResumeEvent when it waits there, by ResumeThread when an interrupt stopped
 * it. The handle is taken under the node lock. */
typedef struct L1_Win32_Wakeup {
  HANDLE handle;
  BOOL byResumeThread;
} L1_Win32_Wakeup;

/* Records that task holds the processor from now on and returns how to let
 * its thread go. Caller holds L1_criticalSection and lets the thread go with
 * letGo only after releasing it, so that the thread never meets the lock
 * still held. */
static L1_Win32_Wakeup recordSwitchTo(L1_TaskControlRecord *task) {
  L1_TaskContext *context = task->Context;
  L1_CurrentTaskCR = task;
  context->State = TASK_STATE_RUNNING;
  if (context->Interrupted != 0) {
    context->Interrupted = 0;
    return L1_Win32_Wakeup{context->Thread, TRUE};
  }
  context->SelfSuspended = 0;
  return L1_Win32_Wakeup{context->ResumeEvent, FALSE};
}

static void letGo(L1_Win32_Wakeup wakeup) {
  BOOL done = wakeup.byResumeThread ? ResumeThread(wakeup.handle) != (DWORD)-1 : SetEvent(wakeup.handle);
  if (!done) {
    L1_Win32_failNode("a task cannot be handed the processor");
  }
}

/* Called by L1_Reschedule holding L1_criticalSection once; returns holding it
 * when TaskCR2Preempt has been handed the processor again. */
void L1_switchContext(L1_TaskControlRecord *TaskCR2Preempt, L1_TaskControlRecord *TaskCR2Restore) {
  L1_TaskContext *self = TaskCR2Preempt->Context;
  self->State = TASK_STATE_SUSPENDED;
  self->SelfSuspended = 1;
  L1_Win32_Wakeup next = recordSwitchTo(TaskCR2Restore);
  L1_Win32_LeaveCriticalSection(L1_criticalSection);
  letGo(next);
  if (WaitForSingleObject(self->ResumeEvent, INFINITE) != WAIT_OBJECT_0) {
    L1_Win32_failNode("a task cannot wait for its hand-over");
  }
  L1_Win32_EnterCriticalSection(L1_criticalSection);
}

void L1_Win32_switchToThread(L1_TaskControlRecord *task) {
  L1_Win32_EnterCriticalSection(L1_criticalSection);
  L1_Win32_Wakeup wakeup = recordSwitchTo(task);
  L1_Win32_LeaveCriticalSection(L1_criticalSection);
  letGo(wakeup);
}

/* Waits for an interrupt's request for the processor; returns its index.
 * Scheduler thread only. */
static DWORD waitForInterrupt(const HANDLE *isrSuspendEvents, DWORD count) {
  for (;;) {
    DWORD result = WaitForMultipleObjects(count, isrSuspendEvents, FALSE, INFINITE);
    if (result == WAIT_FAILED) {
      L1_Win32_failNode("the scheduler thread cannot wait for interrupts");
    }
    if (result - WAIT_OBJECT_0 < count) {
      return result - WAIT_OBJECT_0;
    }
  }
}

/* Stops the running task for interrupt isr and lets the interrupt in. The
 * node lock is taken first, so the task is never stopped inside a critical
 * section; a task on its way out of a switch has already named its
 * successor, which is the task stopped. */
static void stopRunningTaskFor(L1_TaskContext *isr) {
  L1_Win32_EnterCriticalSection(L1_criticalSection);
  L1_TaskContext *running = L1_CurrentTaskCR->Context;
  running->Interrupted += 1;
  running->State = TASK_STATE_SUSPENDED;
  if (SuspendThread(running->Thread) == (DWORD)-1) {
    L1_Win32_failNode("the scheduler thread cannot stop a task for an interrupt");
  }
  SetEvent(isr->ResumeEvent);
  L1_Win32_LeaveCriticalSection(L1_criticalSection);
}

DWORD WINAPI L1_Win32_schedulerThreadProc(LPVOID parameter) {
  (void)parameter;
  const DWORD count = L1_Win32_NbrOfIsrs;
  HANDLE isrSuspendEvents[L1_WIN32_MAX_ISRS];
  for (DWORD i = 0; i < count; i++) {
    isrSuspendEvents[i] = L1_Win32_IsrThreads[i].context.SuspendEvent;
  }
  for (;;) {
    stopRunningTaskFor(&L1_Win32_IsrThreads[waitForInterrupt(isrSuspendEvents, count)].context);
    /* Nested entries do not ask; the next request is the outermost exit. */
    DWORD last = waitForInterrupt(isrSuspendEvents, count);
    L1_TaskControlRecord *next = ISRTaskCR2Resume;
    SetEvent(L1_Win32_IsrThreads[last].context.ResumeEvent);
    L1_Win32_switchToThread(next);
  }
}

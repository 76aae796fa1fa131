/*
 * The direct hand-over: a thread that gives the processor away records the
 * switch under the node lock, releases the lock and then wakes the next task
 * itself. A task does so in its voluntary switch; an interrupt thread stops
 * the running task on the outermost entry and gives the processor to the
 * chosen task on the outermost exit, all under the same lock. No scheduler
 * thread takes part. Protocol and the interleavings it allows: L1_hal.h.
 */
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_platform_api.h"
#include "fennic/detail/L1_hal.h"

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
static L1_Win32_Wakeup L1_Win32_switchToThread(L1_TaskControlRecord *task) {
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

void (*L1_Win32_handOverSeam)(L1_Win32_HandOverStep step) = NULL;

/* Costs a node one test of a null pointer per step. */
static void passSeam(L1_Win32_HandOverStep step) {
  if (L1_Win32_handOverSeam != NULL) {
    L1_Win32_handOverSeam(step);
  }
}

/* Called by L1_Reschedule holding L1_criticalSection once; returns holding it
 * when TaskCR2Preempt has been handed the processor again. */
void L1_switchContext(L1_TaskControlRecord *TaskCR2Preempt, L1_TaskControlRecord *TaskCR2Restore) {
  L1_TaskContext *self = TaskCR2Preempt->Context;
  self->State = TASK_STATE_SUSPENDED;
  self->SelfSuspended = 1;
  L1_Win32_Wakeup next = L1_Win32_switchToThread(TaskCR2Restore);
  passSeam(L1_WIN32_SWITCH_RECORDED);
  L1_Win32_LeaveCriticalSection(L1_criticalSection);
  passSeam(L1_WIN32_LOCK_RELEASED);
  letGo(next);
  if (WaitForSingleObject(self->ResumeEvent, INFINITE) != WAIT_OBJECT_0) {
    L1_Win32_failNode("a task cannot wait for its hand-over");
  }
  L1_Win32_EnterCriticalSection(L1_criticalSection);
}

/* Every thread hands the processor over by itself: nothing to create or
 * start besides the task and interrupt threads. */
void L1_Win32_prepareHandOver(void) {}

void L1_Win32_startHandOver(void) {}

/* Stops the running task for an interrupt. The caller holds the node lock,
 * so the task is not inside a critical section; a task on its way out of a
 * switch has already named its successor, which is the task stopped. The
 * call does not wait until the task has stopped: on the node's one CPU it
 * cannot run while this thread does, and it stops before it next runs task
 * code. The task is marked only once it is stopped: a new task thread marks
 * itself running without the lock when its first wait returns, and would
 * otherwise overwrite the mark if this thread were preempted between the
 * two. */
static void stopRunningTask(void) {
  L1_TaskContext *running = L1_CurrentTaskCR->Context;
  if (SuspendThreadWithoutWait(running->Thread) == (DWORD)-1) {
    L1_Win32_failNode("an interrupt cannot stop the running task");
  }
  running->Interrupted += 1;
  running->State = TASK_STATE_SUSPENDED;
}

void L1_enterISR(void) {
  L1_Win32_takeIsrLocks();
  L1_ISRNesting++;
  if (L1_ISRNesting == 1) {
    stopRunningTask();
  }
  L1_Win32_releaseIsrLocks();
}

void L1_leaveISR(void) {
  L1_Win32_takeIsrLocks();
  L1_ISRNesting--;
  BOOL outermost = L1_ISRNesting == 0;
  L1_Win32_Wakeup next = {NULL, FALSE};
  if (outermost) {
    next = L1_Win32_switchToThread(L1_Win32_chooseTaskAfterIsr());
    passSeam(L1_WIN32_SWITCH_RECORDED);
  }
  L1_Win32_releaseIsrLocks();
  if (outermost) {
    passSeam(L1_WIN32_LOCK_RELEASED);
    letGo(next);
  }
}

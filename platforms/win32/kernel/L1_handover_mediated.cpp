/*
 * The mediated hand-over, the reference behaviour (FENNIC_MEDIATED_HANDOVER):
 * every hand-over passes through the scheduler thread. A task that gives the
 * processor away sets its SuspendEvent and waits; the scheduler thread gives
 * the processor to the task named by TaskCR2Resume. An interrupt thread asks
 * the same thread for the processor on entry (the running task is stopped
 * with SuspendThread, outside its critical sections) and hands it back on the
 * outermost exit, to the task the exit chose. Protocol: L1_hal.h.
 */
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_platform_api.h"
#include "platforms/win32/kernel/L1_handover_mediated.h"

HANDLE L1_Win32_schedulerThread;
L1_TaskControlRecord *TaskCR2Resume;
L1_TaskControlRecord *ISRTaskCR2Resume;

void L1_Win32_prepareHandOver(void) {
  L1_Win32_schedulerThread = CreateThread(NULL, 0, L1_Win32_schedulerThreadProc, NULL, CREATE_SUSPENDED, NULL);
  if (L1_Win32_schedulerThread == NULL) {
    L1_Win32_failNode("cannot create the scheduler thread");
  }
}

void L1_Win32_startHandOver(void) { ResumeThread(L1_Win32_schedulerThread); }

/* Called by L1_Reschedule holding L1_criticalSection once; returns holding it
 * when TaskCR2Preempt has been handed the processor again. */
void L1_switchContext(L1_TaskControlRecord *TaskCR2Preempt, L1_TaskControlRecord *TaskCR2Restore) {
  L1_TaskContext *context = TaskCR2Preempt->Context;
  TaskCR2Resume = TaskCR2Restore;
  L1_CurrentTaskCR->Context->State = TASK_STATE_SUSPENDED;
  SetEvent(context->SuspendEvent);
  L1_Win32_LeaveCriticalSection(L1_criticalSection);
  if (WaitForSingleObject(context->ResumeEvent, INFINITE) != WAIT_OBJECT_0) {
    L1_Win32_failNode("a task cannot wait for its hand-over");
  }
  TaskCR2Resume = NULL;
  context->State = TASK_STATE_RUNNING;
  L1_Win32_EnterCriticalSection(L1_criticalSection);
}

/* The calling interrupt thread's context: the last table entry with its
 * thread id, entry 0 when none has it. Caller: an interrupt thread. */
static L1_TaskContext *findCallingIsr(void) {
  DWORD self = GetCurrentThreadId();
  uint32_t found = 0;
  for (uint32_t i = 0; i < L1_Win32_NbrOfIsrs; i++) {
    if (L1_Win32_IsrThreads[i].context.ThreadId == self) {
      found = i;
    }
  }
  return &L1_Win32_IsrThreads[found].context;
}

/* Asks the scheduler thread for a hand-over and waits for it. Caller: an
 * interrupt thread holding L1_criticalSection once and L1_IsrMutex; it holds
 * both again on return, L1_IsrMutex throughout. */
static void handOverAndWait(L1_TaskContext *isr) {
  SetEvent(isr->SuspendEvent);
  L1_Win32_LeaveCriticalSection(L1_criticalSection);
  if (WaitForSingleObject(isr->ResumeEvent, INFINITE) != WAIT_OBJECT_0) {
    L1_Win32_failNode("an interrupt thread cannot wait for its hand-over");
  }
}

void L1_enterISR(void) {
  L1_Win32_takeIsrLocks();
  L1_ISRNesting++;
  L1_TaskContext *isr = findCallingIsr();
  if (L1_ISRNesting == 1) {
    handOverAndWait(isr);
    L1_Win32_EnterCriticalSection(L1_criticalSection);
  }
  L1_Win32_releaseIsrLocks();
}

void L1_leaveISR(void) {
  L1_Win32_takeIsrLocks();
  L1_ISRNesting--;
  if (L1_ISRNesting == 0) {
    L1_TaskControlRecord *next = L1_Win32_chooseTaskAfterIsr();
    L1_TaskContext *isr = findCallingIsr();
    ISRTaskCR2Resume = next;
    handOverAndWait(isr);
    ISRTaskCR2Resume = NULL;
    L1_Win32_EnterCriticalSection(L1_criticalSection);
  }
  L1_Win32_releaseIsrLocks();
}

void L1_Win32_switchToThread(L1_TaskControlRecord *task) {
  L1_TaskContext *context = task->Context;
  L1_CurrentTaskCR = task;
  if (context->Interrupted != 0) {
    context->Interrupted = 0;
    context->State = TASK_STATE_RUNNING;
    ResumeThread(context->Thread);
  } else {
    context->SelfSuspended = 0;
    SetEvent(context->ResumeEvent);
  }
}

/* The scheduler thread's wait set: entry i is interrupt i's SuspendEvent, the
 * entry after the last interrupt is the running task's, refreshed before
 * every wait. */
static HANDLE threadSuspendEvents[MAXIMUM_WAIT_OBJECTS];

/* Waits for any hand-over request: an interrupt's (index below count) or the
 * running task's (index count). Scheduler thread only. */
static DWORD waitForRequest(DWORD count) {
  threadSuspendEvents[count] = L1_CurrentTaskCR->Context->SuspendEvent;
  DWORD result = WaitForMultipleObjects(count + 1, threadSuspendEvents, FALSE, INFINITE);
  if (result == WAIT_FAILED) {
    L1_Win32_failNode("the scheduler thread cannot wait for requests");
  }
  return result - WAIT_OBJECT_0;
}

/* Lets a task stopped for an interrupt go on running. */
static void resumeInterrupted(L1_TaskContext *context) {
  context->Interrupted = 0;
  context->State = TASK_STATE_RUNNING;
  ResumeThread(context->Thread);
}

/* Lets a task stopped for an interrupt while it was handing over go on into
 * its wait for ResumeEvent. */
static void resumeSelfSuspended(L1_TaskContext *context) {
  context->Interrupted = 0;
  context->State = TASK_STATE_SUSPENDED;
  context->SelfSuspended = 1;
  ResumeThread(context->Thread);
}

/* Stops the running task for interrupt isr and lets the interrupt in. The
 * node lock is taken first, so the task is never stopped inside a critical
 * section. The task is marked only once it has stopped: a task just back
 * from its wait for ResumeEvent marks itself running without the lock, and
 * would otherwise overwrite the mark if this thread were preempted between
 * the two. */
static void stopRunningTaskFor(L1_TaskContext *running, L1_TaskContext *isr) {
  L1_Win32_EnterCriticalSection(L1_criticalSection);
  if (SuspendThread(running->Thread) == (DWORD)-1) {
    L1_Win32_failNode("the scheduler thread cannot stop a task for an interrupt");
  }
  running->Interrupted += 1;
  running->State = TASK_STATE_SUSPENDED;
  SetEvent(isr->ResumeEvent);
  L1_Win32_LeaveCriticalSection(L1_criticalSection);
}

/* Serves one interrupt group, from the entry of interrupt first to the
 * outermost exit, and gives the processor to the task that exit chose.
 * Scheduler thread only. */
static void serveInterruptGroup(DWORD first, DWORD count) {
  L1_TaskControlRecord *kernel = &L1_TaskControlBlock[0];
  L1_TaskControlRecord *running = L1_CurrentTaskCR;
  L1_TaskContext *context = running->Context;
  stopRunningTaskFor(context, &L1_Win32_IsrThreads[first].context);

  BOOL handingOver = FALSE;
  DWORD last = waitForRequest(count);
  while (last >= count) {
    if (last == count) {
      handingOver = TRUE;
    }
    last = waitForRequest(count);
  }
  L1_TaskControlRecord *next = ISRTaskCR2Resume;
  SetEvent(L1_Win32_IsrThreads[last].context.ResumeEvent);

  if (!handingOver) {
    handingOver = WaitForSingleObject(context->SuspendEvent, 0) == WAIT_OBJECT_0;
  }
  if (!handingOver) {
    if (next == running) {
      resumeInterrupted(context);
    } else {
      L1_Win32_switchToThread(next);
    }
    return;
  }
  if (running == kernel && next == kernel) {
    resumeInterrupted(context);
    SetEvent(context->ResumeEvent);
    return;
  }
  resumeSelfSuspended(context);
  L1_Win32_switchToThread(next == running ? TaskCR2Resume : next);
}

DWORD WINAPI L1_Win32_schedulerThreadProc(LPVOID parameter) {
  (void)parameter;
  const DWORD count = L1_Win32_NbrOfIsrs;
  for (DWORD i = 0; i < count; i++) {
    threadSuspendEvents[i] = L1_Win32_IsrThreads[i].context.SuspendEvent;
  }
  for (;;) {
    DWORD request = waitForRequest(count);
    if (request == count) {
      L1_CurrentTaskCR->Context->SelfSuspended = 1;
      L1_Win32_switchToThread(TaskCR2Resume);
    } else if (request < count) {
      serveInterruptGroup(request, count);
    }
  }
}

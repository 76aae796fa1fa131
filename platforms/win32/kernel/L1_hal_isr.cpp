/*
 * Emulated interrupts. An interrupt thread asks the scheduler thread for the
 * processor on entry (the running task is stopped with SuspendThread, outside
 * its critical sections) and hands it back on the outermost exit, to the task
 * the exit chose (the scheduler thread: L1_handover_*.cpp).
 */
#include "kernel/L1_kernel_api.h"
#include "kernel/L1_node_config.h"
#include "kernel/L1_platform_api.h"
#include "platforms/win32/kernel/L1_hal.h"

L1_TaskControlRecord *ISRTaskCR2Resume;

void L1_Win32_initializeContextOfISR(void) {
  if (L1_Win32_NbrOfIsrs > L1_WIN32_MAX_ISRS) {
    L1_Win32_failNode("the node has more interrupt sources than the scheduler can wait for");
  }
  for (uint32_t i = 0; i < L1_Win32_NbrOfIsrs; i++) {
    L1_Win32_IsrThread *isr = &L1_Win32_IsrThreads[i];
    DWORD threadId = 0;
    isr->context.State = TASK_STATE_RUNNING;
    isr->context.Thread = CreateThread(NULL, 0, isr->entryPoint, isr->param, CREATE_SUSPENDED, &threadId);
    isr->context.SuspendEvent = CreateEventA(NULL, FALSE, FALSE, NULL);
    isr->context.ResumeEvent = CreateEventA(NULL, FALSE, FALSE, NULL);
    if (isr->context.Thread == NULL || isr->context.SuspendEvent == NULL || isr->context.ResumeEvent == NULL) {
      L1_Win32_failNode("cannot create an interrupt thread or its events");
    }
    isr->context.ThreadId = threadId;
  }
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
  L1_Win32_EnterCriticalSection(L1_IsrMutex);
  L1_Win32_EnterCriticalSection(L1_criticalSection);
  L1_ISRNesting++;
  L1_TaskContext *isr = findCallingIsr();
  if (L1_ISRNesting == 1) {
    handOverAndWait(isr);
    L1_Win32_EnterCriticalSection(L1_criticalSection);
  }
  L1_Win32_LeaveCriticalSection(L1_criticalSection);
  L1_Win32_LeaveCriticalSection(L1_IsrMutex);
}

L1_TaskControlRecord *L1_Win32_chooseTaskAfterIsr(void) {
  L1_TaskControlRecord *kernel = &L1_TaskControlBlock[0];
  if (L1_CurrentTaskCR == kernel) {
    L1_ScheduleRequest = 1;
    return kernel;
  }
  if (L1_ScheduleRequest == 1) {
    return L1_CurrentTaskCR;
  }
  L1_ScheduleRequest = 0;
  return kernel;
}

void L1_leaveISR(void) {
  L1_Win32_EnterCriticalSection(L1_IsrMutex);
  L1_Win32_EnterCriticalSection(L1_criticalSection);
  L1_ISRNesting--;
  if (L1_ISRNesting == 0) {
    L1_TaskControlRecord *next = L1_Win32_chooseTaskAfterIsr();
    L1_TaskContext *isr = findCallingIsr();
    ISRTaskCR2Resume = next;
    handOverAndWait(isr);
    ISRTaskCR2Resume = NULL;
    L1_Win32_EnterCriticalSection(L1_criticalSection);
  }
  L1_Win32_LeaveCriticalSection(L1_criticalSection);
  L1_Win32_LeaveCriticalSection(L1_IsrMutex);
}

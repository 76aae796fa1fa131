/*
 * Emulated interrupts: their threads, and the rule that chooses the task to
 * run after the outermost interrupt exit, and the locks that frame entry and
 * exit. Entry and exit themselves belong to the hand-over
 * (L1_handover_*.cpp).
 */
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_platform_api.h"
#include "fennic/detail/L1_hal.h"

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

void L1_Win32_takeIsrLocks(void) {
  L1_Win32_EnterCriticalSection(L1_IsrMutex);
  L1_Win32_EnterCriticalSection(L1_criticalSection);
}

void L1_Win32_releaseIsrLocks(void) {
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

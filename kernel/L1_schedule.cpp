/*
 * The scheduling rule: the kernel task runs while there is work for it;
 * otherwise the first ready task that is not suspended runs.
 */
#include "fennic/L1_kernel_api.h"
#include "fennic/L1_list_api.h"
#include "fennic/L1_platform_api.h"
#include "fennic/L1_trace_api.h"

/* Marks a task switch in the trace. */
#define L1_TASK_SWITCH_MARK 1u

/* The first ready task that is not suspended, or NULL when there is none. */
static L1_TaskControlRecord *firstRunnableTask(void) {
  for (L1_ListElement *e = L1_List_HeadElement(&L1_ReadyList); e != NULL; e = e->Next) {
    L1_TaskControlRecord *task = (L1_TaskControlRecord *)e;
    if (task->isSuspended != L1_TRUE) {
      return task;
    }
  }
  return NULL;
}

/* A task enters the kernel; returns when the task runs again. */
static void switchToKernel(L1_TaskControlRecord *task) {
  L1_INTERRUPT_STATUS status = L1_saveStatusRegister();
  L1_ScheduleRequest = L1_FALSE;
  L1_Trace_write_IsrSafe(L1_TASK_SWITCH, L1_TASK_SWITCH_MARK, L1_kernelTask()->TaskID);
  L1_switchContext(task, L1_kernelTask());
  L1_restoreStatusRegister(status);
}

/* The kernel task gives up the processor unless work arrived meanwhile. With
 * no runnable task at all the kernel task keeps the processor and its loop
 * goes on; a configured node never gets there, because its idle task is
 * always ready and no request may stop or suspend it. */
static void descheduleKernel(void) {
  L1_TaskControlRecord *next = firstRunnableTask();
  if (next == NULL || next == L1_kernelTask()) {
    L1_ScheduleRequest = L1_FALSE;
    return;
  }
  if (L1_ScheduleRequest) {
    L1_ScheduleRequest = L1_FALSE;
    return;
  }
  L1_INTERRUPT_STATUS status = L1_saveStatusRegister();
  if (L1_ScheduleRequest) {
    L1_ScheduleRequest = L1_FALSE;
    L1_restoreStatusRegister(status);
    return;
  }
  L1_Trace_write_IsrSafe(L1_TASK_SWITCH, L1_TASK_SWITCH_MARK, next->TaskID);
  L1_switchContext(L1_kernelTask(), next);
  L1_restoreStatusRegister(status);
}

void L1_Reschedule(L1_TaskControlRecord *task) {
  if (task == L1_kernelTask()) {
    descheduleKernel();
  } else {
    switchToKernel(task);
  }
}

/* A task already in the ready list stays where it is: inserting it twice
 * would corrupt the list. */
void L1_makeTaskReady(L1_TaskControlRecord *task) {
  if (!L1_List_isInAList(&task->ListElement)) {
    L1_List_insertTask(&L1_ReadyList, task);
  }
}

void L1_changeTaskPriority(L1_TaskControlRecord *task, L1_Priority newPriority) {
  task->ListElement.Priority = newPriority;
  if (L1_List_isInAList(&task->ListElement)) {
    L1_List_removeTask(task);
    L1_List_insertTask(&L1_ReadyList, task);
  }
}

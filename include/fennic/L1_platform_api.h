/*
 * What the kernel requires of its platform: the node lock, context switches,
 * task threads, and the timer driver with its time stamps. The Win32 platform
 * provides them on a host; tests provide fakes.
 */
#ifndef L1_PLATFORM_API_H
#define L1_PLATFORM_API_H

#include "fennic/L1_types.h"

/* Creates the node lock, the scheduling machinery and a thread for every
 * started task among the first NodeNumberOfTasks; no task runs yet. */
void L1_initializePlatform(uint32_t NodeNumberOfTasks);
/* Gives the processor to the kernel task and starts the interrupt sources. */
void L1_startTasks(void);
void L1_enterCriticalSection(void);
void L1_leaveCriticalSection(void);
L1_INTERRUPT_STATUS L1_saveStatusRegister(void);
void L1_restoreStatusRegister(L1_INTERRUPT_STATUS status);
/* Called holding the node lock; returns holding it when TaskCR2Preempt runs again. */
void L1_switchContext(L1_TaskControlRecord *TaskCR2Preempt, L1_TaskControlRecord *TaskCR2Restore);
/* Creates the task's thread, which runs L1_runTask when first given the processor. */
void L1_initializeContextOfTask(L1_TaskControlRecord *task);
/* Ends the thread of a task whose TaskState is already L1_INACTIVE. */
void L1_deinitializeContextOfTask(L1_TaskControlRecord *task);
/* Interrupt prologue and epilogue; only emulated interrupt threads call them. */
void L1_enterISR(void);
void L1_leaveISR(void);

/* ---- Timer driver: one one-shot timeout per node, millisecond ticks. */
void L1_initTimer(void);
L1_Timeout L1_msec2ticks(L1_Timeout timeout_ms);
L1_Time L1_Timer_getCurrentTime(void);
/* Ticks until the armed timeout fires; 0 when none is armed or it has fired. */
L1_Time L1_Timer_getRemainingTimeoutTicks(void);
/* Arms the node's timeout; on expiry the awake packet carrying id is queued. */
void L1_Timer_setTimeout(L1_Timeout time, uint32_t id);
void L1_Timer_cancelTimeout(void);
L1_Status L1_Timer_getTimeStamp(L1_TimeStamp *pTimeStamp);
uint32_t L1_Timer_getHighCounterFrequency(void);
uint32_t L1_Timer_getLowCounterFrequency(void);
/* Writes the time stamp into param0 (low byte 0) and param1. */
L1_Status L1_Trace_TimeStamp(L1_TraceEvent *pEvent);
uint32_t L1_Trace_getHighCounterFrequency(void);
uint32_t L1_Trace_getLowCounterFrequency(void);

#endif

/**
 * @file
 * What the kernel requires of its platform: the node lock, context switches,
 * task threads, and the timer driver with its time stamps. The Win32 platform
 * provides them on a host; tests provide fakes.
 */
#ifndef L1_PLATFORM_API_H
#define L1_PLATFORM_API_H

#include "fennic/L1_types.h"

/** @addtogroup platform
 * @{ */

/** Creates the node lock, the scheduling machinery and a thread for every
 * started task among the first NodeNumberOfTasks; no task runs yet. */
void L1_initializePlatform(uint32_t NodeNumberOfTasks);
/** Gives the processor to the kernel task and starts the interrupt sources. */
void L1_startTasks(void);
/** Takes the node lock (on this platform the same as disabling interrupts);
 * blocks while another thread holds it. */
void L1_enterCriticalSection(void);
/** Gives the node lock back. */
void L1_leaveCriticalSection(void);
/** Disables interrupts (takes the node lock) and returns the state to restore. */
L1_INTERRUPT_STATUS L1_saveStatusRegister(void);
/** Restores the state L1_saveStatusRegister() returned. */
void L1_restoreStatusRegister(L1_INTERRUPT_STATUS status);
/** Called holding the node lock; returns holding it when TaskCR2Preempt runs again. */
void L1_switchContext(L1_TaskControlRecord *TaskCR2Preempt, L1_TaskControlRecord *TaskCR2Restore);
/** Creates the task's thread, which runs L1_runTask when first given the processor. */
void L1_initializeContextOfTask(L1_TaskControlRecord *task);
/** Ends the thread of a task whose TaskState is already L1_INACTIVE. */
void L1_deinitializeContextOfTask(L1_TaskControlRecord *task);
/** Interrupt prologue; only emulated interrupt threads call it. */
void L1_enterISR(void);
/** Interrupt epilogue; only emulated interrupt threads call it. */
void L1_leaveISR(void);

/* ---- Timer driver: one one-shot timeout per node, millisecond ticks. */
/** Starts the node's timer; kernel task, before its loop. */
void L1_initTimer(void);
/** Milliseconds to ticks; on this platform a tick is a millisecond. */
L1_Timeout L1_msec2ticks(L1_Timeout timeout_ms);
/** The current time in ticks. */
L1_Time L1_Timer_getCurrentTime(void);
/** Ticks until the armed timeout fires; 0 when none is armed or it has fired. */
L1_Time L1_Timer_getRemainingTimeoutTicks(void);
/** Arms the node's timeout, replacing any armed one; on expiry the awake
 * packet carrying id is queued. */
void L1_Timer_setTimeout(L1_Timeout time, uint32_t id);
/** Disarms the node's timeout. */
void L1_Timer_cancelTimeout(void);
/** Reads both counters into *pTimeStamp.
 * @retval RC_OK read. @retval RC_FAIL pTimeStamp is NULL. */
L1_Status L1_Timer_getTimeStamp(L1_TimeStamp *pTimeStamp);
/** The high-frequency counter's ticks per second. */
uint32_t L1_Timer_getHighCounterFrequency(void);
/** The low-frequency counter's ticks per second; 0 on this platform, which has none. */
uint32_t L1_Timer_getLowCounterFrequency(void);
/** Writes the time stamp into param0 (low byte 0) and param1.
 * @retval RC_OK written. @retval RC_FAIL pEvent is NULL. */
L1_Status L1_Trace_TimeStamp(L1_TraceEvent *pEvent);
/** The high-frequency counter's ticks per second, as trace files give it. */
uint32_t L1_Trace_getHighCounterFrequency(void);
/** The low-frequency counter's ticks per second, as trace files give it. */
uint32_t L1_Trace_getLowCounterFrequency(void);

/** @} */

#endif

/*
 * The Win32 platform's side of tasks and emulated interrupts: the thread
 * context every task and interrupt thread has, the interrupt table a node
 * provides, and the node-wide platform state.
 *
 * One imaginary processor is handed from thread to thread by the scheduler
 * thread; a thread that does not hold it is blocked on its ResumeEvent or
 * stopped with SuspendThread.
 */
#ifndef L1_HAL_H
#define L1_HAL_H

#include "kernel/L1_types.h"
#include "platforms/win32/L1_win32_api.h"

typedef enum L1_WIN32_TASK_STATE_e : int32_t {
  TASK_STATE_CREATED = 0,
  TASK_STATE_SUSPENDED = 1,
  TASK_STATE_RUNNING = 2,
  TASK_STATE_TERMINATED = 3
} L1_WIN32_TASK_STATE;

struct L1_WIN32_TASK_CONTEXT {
  HANDLE Thread;
  HANDLE SuspendEvent;       /* set by the thread: asks the scheduler thread for a hand-over */
  HANDLE ResumeEvent;        /* set by the scheduler thread: the thread may go on */
  L1_WIN32_TASK_STATE State;
  int32_t SelfSuspended;     /* 1 while blocked on ResumeEvent after its own hand-over */
  int32_t Interrupted;       /* SuspendThread calls for interrupts not yet undone */
  uint32_t ThreadId;
};

/* One emulated interrupt source; its index is its position in the table. */
typedef struct L1_Win32_IsrThread {
  LPTHREAD_START_ROUTINE entryPoint;
  void *param;
  L1_TaskContext context;
} L1_Win32_IsrThread;

/* Bound of the interrupt table: the scheduler thread waits on one event per
 * interrupt plus the running task's, and a Win32 wait takes at most
 * MAXIMUM_WAIT_OBJECTS handles. */
#define L1_WIN32_MAX_ISRS (MAXIMUM_WAIT_OBJECTS - 1)

/* Exit code of a node whose platform could not do its work (an operating
 * system call failed); distinct from the link set-up's -1. */
#define L1_WIN32_PLATFORM_FAILURE_EXIT_CODE 3

/* ---- Provided by the node program. */

/* The node's interrupt sources, at most L1_WIN32_MAX_ISRS. */
extern L1_Win32_IsrThread L1_Win32_IsrThreads[];
extern const uint32_t L1_Win32_NbrOfIsrs;
/* Sets up the node's links; called once by L1_initializePlatform before any
 * task or interrupt thread exists. Ends the process when a link cannot be set up. */
void L1_initializePlatformNodeSockets(void);

/* ---- Platform state. */

/* The node lock: held means interrupts are disabled. */
extern HANDLE L1_criticalSection;
/* Serialises interrupt entry and exit; always taken before L1_criticalSection. */
extern HANDLE L1_IsrMutex;
extern HANDLE L1_Win32_schedulerThread;
/* Target of the running task's voluntary switch; NULL when none is pending. */
extern L1_TaskControlRecord *TaskCR2Resume;
/* Task chosen by the outermost interrupt exit; NULL when none is pending. */
extern L1_TaskControlRecord *ISRTaskCR2Resume;

/* Takes / releases any platform mutex, waiting without limit. Any thread;
 * every take is matched by a release in the same thread. */
void L1_Win32_EnterCriticalSection(HANDLE mutex);
void L1_Win32_LeaveCriticalSection(HANDLE mutex);

/* Creates the interrupt threads (suspended) and their events; called once by
 * L1_initializePlatform. */
void L1_Win32_initializeContextOfISR(void);
/* Start routine of the scheduler thread; runs for ever. */
DWORD WINAPI L1_Win32_schedulerThreadProc(LPVOID parameter);
/* Gives the processor to task; scheduler thread only. */
void L1_Win32_switchToThread(L1_TaskControlRecord *task);
/* The task to run after the outermost interrupt exit: the kernel task, unless
 * the running task is on its way to it by itself (L1_ScheduleRequest). Sets
 * L1_ScheduleRequest for the kernel task when it keeps the processor. Caller
 * holds L1_criticalSection. */
L1_TaskControlRecord *L1_Win32_chooseTaskAfterIsr(void);

/* Reports an operating-system failure that leaves the node unable to go on
 * (message: one line naming what failed) and ends the process with
 * L1_WIN32_PLATFORM_FAILURE_EXIT_CODE. Any thread; never returns. */
[[noreturn]] void L1_Win32_failNode(const char *message);

#endif

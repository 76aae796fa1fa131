/*
 * The Win32 platform's side of tasks and emulated interrupts: the thread
 * context every task and interrupt thread has, the interrupt table a node
 * provides, the node-wide platform state, and the protocol by which one
 * imaginary processor passes from thread to thread. A thread that does not
 * hold it is blocked on its ResumeEvent or stopped with SuspendThread; the
 * whole process is pinned to one CPU.
 *
 * The hand-over comes in two builds. Both keep the same rules: at most one
 * task thread or one interrupt group runs kernel or task code at any moment;
 * a task is stopped for an interrupt only by a thread that holds the node
 * lock, so never inside a critical section; the outermost interrupt exit
 * chooses the next task (L1_Win32_chooseTaskAfterIsr); and the kernel and
 * the traces see the same course of events.
 *
 * Task threads run with the host's wake-up boost disabled: a task thread let
 * go does not preempt the thread that let it go, which is about to block in
 * its wait (one host thread switch per hand-over instead of two). Interrupt
 * threads keep the boost, so that an interrupt still preempts a running task
 * at once.
 *
 * Direct hand-over (the default, L1_handover_direct.cpp)
 * ------------------------------------------------------
 * Whoever gives the processor away hands it over itself:
 *   1. Under the node lock it records the switch: L1_CurrentTaskCR = next;
 *      next's State = running; if next was stopped by an interrupt
 *      (Interrupted != 0) Interrupted = 0 and next is to be let go with
 *      ResumeThread, otherwise SelfSuspended = 0 and next is to be let go
 *      with its ResumeEvent. A task giving up the processor also marks
 *      itself suspended and SelfSuspended.
 *   2. It releases the node lock (so that next never meets it held).
 *   3. It lets next go: SetEvent(next's ResumeEvent) or ResumeThread.
 *   4. A task then waits on its own ResumeEvent and, when it returns, takes
 *      the node lock again (L1_switchContext returns holding it).
 * The voluntary switch (L1_switchContext) is such a hand-over by a task. An
 * interrupt thread does the rest itself, under L1_IsrMutex and the node lock:
 * the outermost entry (nesting 0 to 1) stops L1_CurrentTaskCR (Interrupted
 * += 1, State = suspended); the outermost exit (nesting 1 to 0) hands the
 * processor over to the task the rule chooses, steps 1 to 3, which resumes
 * the stopped task itself when the rule keeps it. Nested entries and exits
 * only count. There is no scheduler thread.
 * The stop does not wait until the task has stopped (Win32's own
 * SuspendThread; SuspendThreadWithoutWait on POSIX hosts): on the one CPU the
 * task cannot run while the interrupt thread does, and it takes the stop
 * before it next runs any of its own code; at most a system call it was in
 * completes (a wake-up, a sleep, a write), which changes nothing the node's
 * code shares.
 *
 * A switch is complete once step 1 is: L1_CurrentTaskCR names the task that
 * alone may run task code from then on, and only that task (switching away)
 * or an outermost interrupt exit (while that task is stopped) changes it,
 * both under the node lock. Steps 2 to 4 touch nothing but the two threads'
 * gates. Each thread passes its gate once per hand-over: a set ResumeEvent
 * stays set until its wait consumes it, and stops and ResumeThread calls
 * count, so a wake-up may come before or after anything else and is neither
 * lost nor doubled: a task handed the processor is handed it again only after
 * it has run (then it has consumed the signal) or after an interrupt stopped
 * it (then it is let go with ResumeThread, and still consumes the signal).
 *
 * Where an interrupt can meet a voluntary switch from task P to task N:
 *   - P has not taken the lock: P is stopped in plain code (as always).
 *   - P holds the lock (step 1): the entry waits for the lock; then as below.
 *   - P has released the lock but not let N go (between steps 2 and 3), or
 *     has let N go but not yet waits (between 3 and 4), or N already runs:
 *     the entry stops N, the current task, whether N waits at its gate, is
 *     still stopped from an earlier interrupt (the suspend count adds up and
 *     P's ResumeThread only lowers it) or runs. P goes on only to its wait.
 *     At the exit:
 *       - N is the kernel task (P a task): the kernel task keeps the
 *         processor, L1_ScheduleRequest = 1; it is resumed and goes on as
 *         soon as P's wake-up has reached its gate.
 *       - N is a task that has queued a request (L1_ScheduleRequest = 1):
 *         N keeps the processor and goes on to the kernel task by itself.
 *       - otherwise the kernel task gets the processor: when P is the kernel
 *         task its own wait returns at once (its ResumeEvent is set before or
 *         after it starts waiting), and it serves what the interrupt queued
 *         before N goes on; N stays stopped with Interrupted = 1, its
 *         wake-up from P pending, until it is next switched to.
 *   - N runs and takes the lock as its switch returns while an interrupt
 *     holds it: N waits for the lock outside any critical section and may
 *     be stopped there.
 *   - N is a new task thread: when its first wait returns it marks itself
 *     running without the lock (L1_hal_runTask). An interrupt therefore
 *     marks the task it stops only after the stop, so that the mark cannot
 *     be overwritten by a task that ran between the two.
 * Where an interrupt exit meets another interrupt: an entry that comes after
 * the exit released the locks but before it let the chosen task go stops
 * that task (the current one) again; the counts above keep the two apart.
 * A task stopped by the kernel (TerminateThread) is never the current one: it
 * waits at its gate, is stopped (in its own code, in the kernel's, or inside a
 * Win32 call), or is between steps 3 and 4 of its own switch. It ends where it
 * is stopped, or, inside a Win32 call, as it leaves that call (POSIX hosts:
 * layer_call.h), never holding the node lock; L1_deinitializeContextOfTask
 * waits for its end before closing its events.
 * The idle task blocks in Sleep(INFINITE) while it holds the processor; an
 * interrupt stops it like any task, and no thread of the node polls.

 *
 * Mediated hand-over (FENNIC_MEDIATED_HANDOVER, L1_handover_mediated.h)
 * -------------------------------------------------------------------
 * The reference behaviour: every hand-over passes through the scheduler
 * thread. A task that gives the processor away sets TaskCR2Resume and its
 * SuspendEvent and waits; an interrupt thread sets its SuspendEvent on the
 * outermost entry and exit (the exit with ISRTaskCR2Resume) and waits. The
 * scheduler thread waits for those events, stops the running task for an
 * interrupt under the node lock, and gives the processor to the chosen task
 * (L1_Win32_switchToThread); it sorts out a task that was inside its switch
 * when the interrupt came from the events it finds set.
 */
#ifndef L1_HAL_H
#define L1_HAL_H

#include "fennic/L1_types.h"
#include "fennic/detail/L1_win32_api.h"

typedef enum L1_WIN32_TASK_STATE_e : int32_t {
  TASK_STATE_CREATED = 0,
  TASK_STATE_SUSPENDED = 1,
  TASK_STATE_RUNNING = 2,
  TASK_STATE_TERMINATED = 3
} L1_WIN32_TASK_STATE;

struct L1_WIN32_TASK_CONTEXT {
  HANDLE Thread;
  HANDLE SuspendEvent;       /* set by the thread: asks the scheduler thread for a hand-over (mediated) */
  HANDLE ResumeEvent;        /* set by whoever hands the thread the processor: it may go on */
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

/* Bound of the interrupt table: the scheduler thread of the mediated
 * hand-over waits on one event per interrupt plus the running task's, and a
 * Win32 wait takes at most MAXIMUM_WAIT_OBJECTS handles. Both builds keep it,
 * so that a node's table suits either. */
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

/* Takes / releases any platform mutex, waiting without limit. Any thread;
 * every take is matched by a release in the same thread. */
void L1_Win32_EnterCriticalSection(HANDLE mutex);
void L1_Win32_LeaveCriticalSection(HANDLE mutex);

/* Take L1_IsrMutex, then the node lock (the one order every thread keeps) /
 * release the node lock, then L1_IsrMutex: the frame of every interrupt
 * entry and exit. Interrupt threads only. */
void L1_Win32_takeIsrLocks(void);
void L1_Win32_releaseIsrLocks(void);

/* Creates the interrupt threads (suspended) and their events; called once by
 * L1_initializePlatform. */
void L1_Win32_initializeContextOfISR(void);
/* The task to run after the outermost interrupt exit: the kernel task, unless
 * the running task is on its way to it by itself (L1_ScheduleRequest). Sets
 * L1_ScheduleRequest for the kernel task when it keeps the processor. Caller
 * holds L1_criticalSection. */
L1_TaskControlRecord *L1_Win32_chooseTaskAfterIsr(void);

/* ---- Provided by the hand-over the build chose. */

/* Creates what the hand-over needs besides the task and interrupt threads;
 * called once by L1_initializePlatform, after the node lock exists. */
void L1_Win32_prepareHandOver(void);
/* Starts it; called once by L1_startTasks before the kernel task is let go. */
void L1_Win32_startHandOver(void);

/* ---- Test seam of the direct hand-over. */

/* The points between the steps of a direct hand-over (see above) at which
 * the handing thread passes the seam. */
typedef enum L1_Win32_HandOverStep_e : int32_t {
  L1_WIN32_SWITCH_RECORDED = 0, /* after step 1, the node lock still held */
  L1_WIN32_LOCK_RELEASED = 1    /* after step 2, next not yet let go */
} L1_Win32_HandOverStep;

/* Null in a node. A test sets it, before the node starts, to a function that
 * the handing thread calls at each step of every direct hand-over, so that
 * it can hold that thread exactly there while an interrupt or another thread
 * comes. The function runs in the handing thread, holding what that thread
 * holds at the step; it must not take the node lock. */
extern void (*L1_Win32_handOverSeam)(L1_Win32_HandOverStep step);

/* Reports an operating-system failure that leaves the node unable to go on
 * (message: one line naming what failed) and ends the process with
 * L1_WIN32_PLATFORM_FAILURE_EXIT_CODE. Any thread; never returns. */
[[noreturn]] void L1_Win32_failNode(const char *message);

#endif

/*
 * The mediated hand-over (FENNIC_MEDIATED_HANDOVER), the reference
 * behaviour: every hand-over passes through the scheduler thread. Its state
 * beside that of L1_hal.h; the protocol is described there.
 */
#ifndef L1_HANDOVER_MEDIATED_H
#define L1_HANDOVER_MEDIATED_H

#include "fennic/detail/L1_hal.h"

extern HANDLE L1_Win32_schedulerThread;
/* Target of the running task's voluntary switch; NULL when none is pending. */
extern L1_TaskControlRecord *TaskCR2Resume;
/* Task chosen by the outermost interrupt exit; NULL when none is pending. */
extern L1_TaskControlRecord *ISRTaskCR2Resume;
/* Start routine of the scheduler thread; runs for ever. */
DWORD WINAPI L1_Win32_schedulerThreadProc(LPVOID parameter);
/* Gives the processor to task; scheduler thread only. */
void L1_Win32_switchToThread(L1_TaskControlRecord *task);

#endif

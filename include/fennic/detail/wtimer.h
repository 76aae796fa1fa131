/*
 * The timer driver: one one-shot waitable timer armed by the kernel task for
 * its earliest timeout, and the timer interrupt thread that turns an expiry
 * into the awake packet on the kernel input port. Also the millisecond clock
 * and the raw counter the trace time stamps use.
 */
#ifndef WTIMER_H
#define WTIMER_H

#include <atomic>

#include "fennic/L1_types.h"
#include "fennic/detail/L1_win32_api.h"

/* Interval at which the timer interrupt thread looks for the timer before
 * the kernel task has created it at its start. */
#define L1_WIN32_TIMER_STARTUP_POLL_MS 1u

/* Driver state. Armed and cancelled by the kernel task. The interrupt
 * thread polls for the timer's creation and clears the started flag before
 * it enters the interrupt, while the kernel task may still run: those
 * fields, and the id it reads, are atomics. */
extern std::atomic<HANDLE> wTimerHandle;
extern int64_t L1_Win32_PcToMsec;
extern std::atomic<int32_t> L1_Win32_TimerStarted;
extern std::atomic<int32_t> L1_Win32_TimerRunning;
extern uint64_t L1_Win32_TimeoutStart;
extern uint64_t L1_Win32_TimeoutEnd;
extern std::atomic<uint32_t> L1_Win32_TimeoutId;
/* The one awake packet; queued at most once at a time. */
extern L1_Packet TimerISRPacket;

/* The millisecond clock into *e; RC_FAIL, *e untouched, for a null pointer,
 * before L1_initTimer or when the counter cannot be read. Any thread. */
L1_Status L1_getExpiredMsec(uint64_t *e);
/* The timer interrupt: interrupt 0 of every node. Runs for ever. */
DWORD WINAPI Win32Timer_ISR(LPVOID parameter);

#endif

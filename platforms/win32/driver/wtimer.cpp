/*
 * The timer driver. There is no periodic tick: the kernel arms the timer for
 * its earliest timeout, the interrupt thread posts one awake packet when it
 * fires, and the kernel arms it again or cancels it.
 */
#include <cstring>

#include "fennic/L1_list_api.h"
#include "fennic/L1_node_config.h"
#include "fennic/L1_packet_api.h"
#include "fennic/L1_platform_api.h"
#include "fennic/detail/wtimer.h"
#include "fennic/detail/L1_hal.h"

/* Milliseconds per second, and the waitable timer's 100 ns units per millisecond. */
#define L1_WIN32_MSEC_PER_SEC 1000
#define L1_WIN32_100NS_PER_MSEC 10000

/* Priority of the awake packet: ahead of every task request in the kernel
 * input port (the kernel task itself has priority 1). */
#define L1_WIN32_TIMER_PACKET_PRIORITY 2

std::atomic<HANDLE> wTimerHandle{NULL};
int64_t L1_Win32_PcToMsec;
std::atomic<int32_t> L1_Win32_TimerStarted{0};
std::atomic<int32_t> L1_Win32_TimerRunning{0};
uint64_t L1_Win32_TimeoutStart;
uint64_t L1_Win32_TimeoutEnd;
std::atomic<uint32_t> L1_Win32_TimeoutId{0};

L1_Packet TimerISRPacket = {
    {NULL, NULL, L1_WIN32_TIMER_PACKET_PRIORITY},
    L1_SID_AWAKE_TASK,
    0,
    0,
    {{NULL, NULL, 0, 0}, NULL},
    0,
    RC_OK,
    0,
    sizeof(uint32_t),
    NULL,
    {NULL, NULL, 0},
    NULL,
    {0}};

/* Called once by the kernel task before its loop. A node without its timer
 * or clock would leave every time limit hanging, so it stops here. */
void L1_initTimer(void) {
  LARGE_INTEGER frequency;
  wTimerHandle = CreateWaitableTimerA(NULL, FALSE, NULL);
  if (wTimerHandle == NULL) {
    L1_Win32_failNode("cannot create the waitable timer");
  }
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart < L1_WIN32_MSEC_PER_SEC) {
    L1_Win32_failNode("the performance counter has no millisecond resolution");
  }
  L1_Win32_PcToMsec = frequency.QuadPart / L1_WIN32_MSEC_PER_SEC;
  L1_Win32_TimeoutStart = 0;
  L1_Win32_TimeoutEnd = 0;
  L1_Win32_TimerRunning = 0;
}

L1_Status L1_getExpiredMsec(uint64_t *e) {
  LARGE_INTEGER counter;
  if (e == NULL || L1_Win32_PcToMsec == 0 || !QueryPerformanceCounter(&counter)) {
    return RC_FAIL;
  }
  *e = (uint64_t)(counter.QuadPart / L1_Win32_PcToMsec);
  return RC_OK;
}

L1_Timeout L1_msec2ticks(L1_Timeout timeout_ms) { return timeout_ms; }

L1_Time L1_Timer_getCurrentTime(void) {
  uint64_t now = 0;
  L1_getExpiredMsec(&now);
  return (L1_Time)now;
}

/* time > 0. Arming again replaces the earlier due time and id. */
void L1_Timer_setTimeout(L1_Timeout time, uint32_t id) {
  uint64_t start = 0;
  LARGE_INTEGER due;
  L1_Win32_TimeoutId = id;
  L1_getExpiredMsec(&start);
  L1_Win32_TimeoutStart = start;
  due.QuadPart = -((LONGLONG)time * L1_WIN32_100NS_PER_MSEC);
  if (!SetWaitableTimer(wTimerHandle, &due, 0, NULL, NULL, FALSE)) {
    L1_Win32_failNode("cannot arm the waitable timer");
  }
  L1_Win32_TimeoutEnd = L1_Win32_TimeoutStart + time;
  L1_Win32_TimerStarted = 1;
  L1_Win32_TimerRunning = 1;
}

void L1_Timer_cancelTimeout(void) {
  CancelWaitableTimer(wTimerHandle);
  L1_Win32_TimerRunning = 0;
  L1_Win32_TimeoutStart = 0;
  L1_Win32_TimeoutEnd = 0;
}

L1_Time L1_Timer_getRemainingTimeoutTicks(void) {
  uint64_t now = 0;
  if (L1_Win32_TimerRunning == 0) {
    return 0;
  }
  L1_getExpiredMsec(&now);
  return L1_Win32_TimeoutEnd > now ? (L1_Time)(L1_Win32_TimeoutEnd - now) : 0;
}

/* Queues the awake packet for the kernel task, carrying the id of the latest
 * arming. A packet still queued from an earlier expiry (the timer fired again
 * before the kernel served it) only takes the new id: linking it twice would
 * corrupt the input port. Caller: the timer interrupt, between L1_enterISR
 * and L1_leaveISR. */
static void postAwakePacket(void) {
  uint32_t id = L1_Win32_TimeoutId;
  L1_enterCriticalSection();
  TimerISRPacket.RequestingTaskID = L1_TaskControlBlock[0].TaskID;
  TimerISRPacket.DestinationPortID = L1_TaskControlBlock[0].TaskID;
  memcpy(TimerISRPacket.Data, &id, sizeof id);
  TimerISRPacket.DataSize = sizeof id;
  if (!L1_List_isInAList(&TimerISRPacket.ListElement)) {
    TimerISRPacket.SequenceNumber = L1_takeSequenceNumber_IsrSafe();
    L1_List_insertPacket(&L1_TaskInputPorts[0].WaitingList, &TimerISRPacket);
  }
  L1_leaveCriticalSection();
}

/* Waits on the timer whether or not a timeout is armed: an unarmed or
 * cancelled timer simply does not fire, so the thread uses no CPU while the
 * node has no timeout. It polls only for the timer's creation by the kernel
 * task, which starts together with this thread. */
DWORD WINAPI Win32Timer_ISR(LPVOID parameter) {
  (void)parameter;
  for (;;) {
    Sleep(0);
    if (wTimerHandle == NULL) {
      Sleep(L1_WIN32_TIMER_STARTUP_POLL_MS);
      continue;
    }
    DWORD result = WaitForSingleObject(wTimerHandle, INFINITE);
    if (result == WAIT_FAILED) {
      L1_Win32_failNode("the timer interrupt cannot wait on the timer");
    }
    if (result != WAIT_OBJECT_0) {
      continue;
    }
    L1_Win32_TimerStarted = 0;
    L1_enterISR();
    postAwakePacket();
    L1_leaveISR();
  }
}

L1_Status L1_Timer_getTimeStamp(L1_TimeStamp *pTimeStamp) {
  LARGE_INTEGER counter;
  if (pTimeStamp == NULL) {
    return RC_FAIL;
  }
  QueryPerformanceCounter(&counter);
  pTimeStamp->highFreqTicks = (uint32_t)counter.QuadPart;
  pTimeStamp->lowFreqTicks = 0;
  return RC_OK;
}

uint32_t L1_Timer_getHighCounterFrequency(void) {
  LARGE_INTEGER frequency;
  frequency.QuadPart = 0;
  QueryPerformanceFrequency(&frequency);
  return (uint32_t)frequency.QuadPart;
}

uint32_t L1_Timer_getLowCounterFrequency(void) { return 0; }

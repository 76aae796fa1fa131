/*
 * The fake platform: every function the kernel needs from the platform and
 * the timer driver, without threads.
 */
#include "tests/kernel/support/fake_platform.h"

namespace fake {

// Single shared state for the fake; reset() replaces both with default-constructed values.
Platform platform;
Timer timer;

void reset() {
  platform = Platform();
  timer = Timer();
}

// Absolute tick at which the armed timeout fires, counted from the tick it was armed.
L1_Time expiry() { return timer.armedAt + timer.armedTimeout; }

// A timeout counts as due only once per arming: advanceTime sets fired, which stays set until
// L1_Timer_setTimeout clears it.
bool due() { return timer.armed && !timer.fired && timer.now >= expiry(); }

}  // namespace fake

using fake::platform;
using fake::timer;

// The one-shot interrupt runs only when the lock is taken from unlocked; it is swapped out first
// so it runs once, and lockDepth is 1 while it runs so its work counts as done under the lock. The
// normal take follows.
static void takeLock() {
  if (platform.lockDepth == 0 && platform.interruptBeforeNextLock) {
    std::function<void()> interrupt;
    interrupt.swap(platform.interruptBeforeNextLock);
    platform.lockDepth = 1;
    interrupt();
    platform.lockDepth = 0;
  }
  platform.lockDepth++;
  platform.lockTakes++;
}

// A release with nothing taken is counted instead of letting the depth go negative; TearDown
// expects no such count.
static void releaseLock() {
  if (platform.lockDepth == 0) {
    platform.lockViolations++;
    return;
  }
  platform.lockDepth--;
}

void L1_initializePlatform(uint32_t NodeNumberOfTasks) {
  platform.initialized = true;
  platform.initializedTasks = NodeNumberOfTasks;
}

void L1_startTasks(void) {
  platform.startTasksCalls++;
  // No threads run; making the kernel task current is all starting tasks does here.
  L1_CurrentTaskCR = L1_kernelTask();
}

void L1_enterCriticalSection(void) { takeLock(); }

void L1_leaveCriticalSection(void) { releaseLock(); }

// The status-register pair acts as the node lock; the returned status is a placeholder that
// restore ignores.
L1_INTERRUPT_STATUS L1_saveStatusRegister(void) {
  takeLock();
  return 0;
}

void L1_restoreStatusRegister(L1_INTERRUPT_STATUS status) {
  (void)status;
  releaseLock();
}

// A switch is legal only under the lock. When it enters the kernel and the hook is set, the hook
// runs at depth 0 so the kernel can take the lock itself; the depth is then restored and the
// preempted task made current again, as if the kernel had run and switched back.
void L1_switchContext(L1_TaskControlRecord *TaskCR2Preempt, L1_TaskControlRecord *TaskCR2Restore) {
  if (platform.lockDepth == 0) {
    platform.lockViolations++;
  }
  platform.switches.push_back({TaskCR2Preempt, TaskCR2Restore});
  L1_CurrentTaskCR = TaskCR2Restore;
  if (TaskCR2Restore == L1_kernelTask() && platform.onEnterKernel) {
    int depth = platform.lockDepth;
    platform.lockDepth = 0;
    platform.onEnterKernel(TaskCR2Preempt);
    platform.lockDepth = depth;
    L1_CurrentTaskCR = TaskCR2Preempt;
  }
}

void L1_initializeContextOfTask(L1_TaskControlRecord *task) { platform.contextsCreated.push_back(task); }

void L1_deinitializeContextOfTask(L1_TaskControlRecord *task) { platform.contextsEnded.push_back(task); }

void L1_enterISR(void) { L1_ISRNesting++; }

void L1_leaveISR(void) { L1_ISRNesting--; }

void L1_initTimer(void) { platform.timerInits++; }

// One millisecond is one tick here, so timeouts in tests are in ticks.
L1_Timeout L1_msec2ticks(L1_Timeout timeout_ms) { return timeout_ms; }

L1_Time L1_Timer_getCurrentTime(void) { return timer.now; }

L1_Time L1_Timer_getRemainingTimeoutTicks(void) {
  // Zero once unarmed or past expiry, so the unsigned difference below cannot wrap.
  if (!timer.armed || timer.now >= fake::expiry()) {
    return 0;
  }
  return fake::expiry() - timer.now;
}

// Arms relative to the current clock and clears fired so the new arming can fire.
void L1_Timer_setTimeout(L1_Timeout time, uint32_t id) {
  timer.armed = true;
  timer.armedTimeout = time;
  timer.armedId = id;
  timer.armedAt = timer.now;
  timer.fired = false;
  timer.setCalls++;
}

void L1_Timer_cancelTimeout(void) {
  timer.armed = false;
  timer.armedTimeout = 0;
  timer.cancelCalls++;
}

L1_Status L1_Timer_getTimeStamp(L1_TimeStamp *pTimeStamp) {
  if (pTimeStamp == NULL) {
    return RC_FAIL;
  }
  // The high counter rises by one per stamp, so every stamp is distinct and ordered.
  pTimeStamp->highFreqTicks = ++timer.stampCounter;
  pTimeStamp->lowFreqTicks = 0;
  return RC_OK;
}

uint32_t L1_Timer_getHighCounterFrequency(void) { return 10000000u; }

uint32_t L1_Timer_getLowCounterFrequency(void) { return 0; }

// A stamp written without the node lock is counted; TearDown expects none.
L1_Status L1_Trace_TimeStamp(L1_TraceEvent *pEvent) {
  if (pEvent == NULL) {
    return RC_FAIL;
  }
  if (platform.lockDepth == 0) {
    platform.stampsWithoutLock++;
  }
  L1_TimeStamp stamp;
  L1_Timer_getTimeStamp(&stamp);
  // Shifting by 8 keeps the low byte of param0 zero; traceTypes reads that byte as the event type.
  pEvent->param0 = stamp.lowFreqTicks << 8;
  pEvent->param1 = stamp.highFreqTicks;
  return RC_OK;
}

uint32_t L1_Trace_getHighCounterFrequency(void) { return L1_Timer_getHighCounterFrequency(); }

uint32_t L1_Trace_getLowCounterFrequency(void) { return L1_Timer_getLowCounterFrequency(); }

void L1_initLinkDriver(void) { platform.linkInits++; }

#include "platforms/win32/posix/layer_call.h"
#include "platforms/win32/posix/object.h"

#include <ctime>

namespace win32posix {

// Win32 absolute times count 100 ns units from 1601-01-01 UTC.
constexpr int64_t kNanosecondsPerTimerUnit = 100;
constexpr int64_t kTimerUnitsFrom1601To1970 = 116444736000000000;

static int64_t realtimeInTimerUnits()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return kTimerUnitsFrom1601To1970 + static_cast<int64_t>(now.tv_sec) * 10000000 +
           now.tv_nsec / kNanosecondsPerTimerUnit;
}

// Adds a span of 100 ns units to a monotonic time; an arming too far away to
// be represented never fires.
static int64_t addTimerUnits(int64_t nowNs, int64_t units)
{
    if (units <= 0)
        return nowNs;
    if (units > (kNoDeadline - nowNs) / kNanosecondsPerTimerUnit)
        return kNoDeadline;
    return nowNs + units * kNanosecondsPerTimerUnit;
}

static int64_t monotonicDueTime(LONGLONG dueTime)
{
    int64_t nowNs = monotonicNowNs();
    if (dueTime < 0)
        return addTimerUnits(nowNs, dueTime == INT64_MIN ? INT64_MAX : -dueTime);
    return addTimerUnits(nowNs, dueTime - realtimeInTimerUnits());
}

bool tryAcquireTimer(TimerObject* timer, int64_t nowNs)
{
    int64_t due = timer->dueNs.load();
    if (due == 0 || nowNs < due)
        return false;
    if (timer->manualReset)
        return true;
    // Fails when the timer was armed again or cancelled since the load.
    return timer->dueNs.compare_exchange_strong(due, 0);
}

}

using namespace win32posix;

HANDLE WINAPI CreateWaitableTimerA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, LPCSTR)
{
    LayerCall call;
    return createObjectHandle<TimerObject>(ObjectType::Timer,
                                           [&](TimerObject* timer) { timer->manualReset = bManualReset != FALSE; });
}

BOOL WINAPI SetWaitableTimer(HANDLE hTimer, const LARGE_INTEGER* lpDueTime, LONG lPeriod,
                             PTIMERAPCROUTINE pfnCompletionRoutine, LPVOID, BOOL)
{
    LayerCall call;
    // A thread already waiting sleeps until the old due time: wake it so that
    // it takes the new one. A due time already past releases it, and it may
    // close the handle at once: the reference keeps the object alive until
    // the wake-up is done.
    HandleReference<TimerObject> timer(hTimer, ObjectType::Timer);
    if (!timer || lpDueTime == nullptr || lPeriod != 0 || pfnCompletionRoutine != nullptr)
        return FALSE;
    timer->dueNs.store(monotonicDueTime(lpDueTime->QuadPart));
    wakeWaiters(timer.get());
    return TRUE;
}

BOOL WINAPI CancelWaitableTimer(HANDLE hTimer)
{
    LayerCall call;
    return changeObject<TimerObject>(hTimer, ObjectType::Timer, [](TimerObject* timer) { timer->dueNs.store(0); });
}

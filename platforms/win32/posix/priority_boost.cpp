/*
 * SetThreadPriorityBoost: Win32 raises a thread woken from a wait for a
 * moment, so that it preempts the thread that woke it; disabling the boost
 * lets the waker run on until it blocks. Linux's counterpart of that boost is
 * the wake-up preemption of its fair scheduler, which never applies to a
 * thread under SCHED_BATCH; otherwise the two policies are alike (same nice
 * value, same share of the processor). A disabled boost is that policy.
 */
#include "platforms/win32/posix/layer_call.h"
#include "platforms/win32/posix/object.h"

#include <sched.h>

using namespace win32posix;

BOOL WINAPI SetThreadPriorityBoost(HANDLE hThread, BOOL bDisablePriorityBoost)
{
    LayerCall call;
    ThreadReference thread(hThread);
    ThreadControl* target = thread.control();
    if (target == nullptr)
        return FALSE;
    sched_param parameters = {};
    int policy = bDisablePriorityBoost != FALSE ? SCHED_BATCH : SCHED_OTHER;
    // The kernel thread id names one thread, not the process.
    return sched_setscheduler(static_cast<pid_t>(target->tid.load()), policy, &parameters) == 0 ? TRUE : FALSE;
}

/*
 * SuspendThreadWithoutWait: SuspendThread as Win32 itself has it. The target's
 * suspend count is raised and, on 0 to 1, it is sent the suspend signal, but
 * the call does not wait until the target has stopped. The target takes the
 * signal before it next runs user code (a blocked target is woken to take
 * it), and parks in the same handler as for SuspendThread; ResumeThread
 * undoes either. Meant for a caller that shares one CPU with the target:
 * while the caller runs, the target does not, so it is as good as stopped
 * the moment the call returns, and the caller is spared the two thread
 * switches of waiting for it.
 */
#include "platforms/win32/posix/object.h"

#include <csignal>
#include <sys/syscall.h>

namespace win32posix {

constexpr DWORD kSuspendWithoutWaitFailed = static_cast<DWORD>(-1);

// Raises the count as SuspendThread does: not for a thread that is ending,
// not past the maximum. Reports the state before.
static bool raiseCount(ThreadControl* target, uint32_t* previous)
{
    uint32_t state = target->state.load();
    do {
        if ((state & (kExited | kTerminating)) != 0 || (state & kSuspendCountMask) == MAXIMUM_SUSPEND_COUNT)
            return false;
    } while (!target->state.compare_exchange_weak(state, state + 1));
    *previous = state;
    return true;
}

// The signal carries the target's record, which the handler parks on.
static void signalStop(ThreadControl* target)
{
    siginfo_t info = {};
    info.si_signo = suspendSignal();
    info.si_code = SI_QUEUE;
    info.si_pid = getpid();
    info.si_uid = getuid();
    info.si_value.sival_ptr = target;
    syscall(SYS_rt_tgsigqueueinfo, getpid(), static_cast<pid_t>(target->tid.load()), suspendSignal(), &info);
}

}

using namespace win32posix;

DWORD WINAPI SuspendThreadWithoutWait(HANDLE hThread)
{
    ThreadControl* target = threadControlFromHandle(hThread);
    if (target == nullptr || target == currentThread())
        return kSuspendWithoutWaitFailed;
    uint32_t previous;
    if (!raiseCount(target, &previous))
        return kSuspendWithoutWaitFailed;
    // A target already parked re-checks its count by itself; one with a
    // count above 0 has a signal on its way or has taken it.
    if ((previous & kSuspendCountMask) == 0 && (previous & kParked) == 0)
        signalStop(target);
    return previous & kSuspendCountMask;
}

#include "platforms/win32/posix/layer_call.h"
#include "platforms/win32/posix/object.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <sys/syscall.h>

namespace win32posix {

// Real-time signals above SIGRTMIN + 1 are left alone by the C library and
// seldom used by others; this one is reserved for suspensions.
constexpr int kSuspendSignalOffset = 2;

constexpr DWORD kSuspendFailed = static_cast<DWORD>(-1);

static pthread_once_t gSuspendHandlerOnce = PTHREAD_ONCE_INIT;

int suspendSignal()
{
    return SIGRTMIN + kSuspendSignalOffset;
}

static uint32_t suspendCountOf(uint32_t state)
{
    return state & kSuspendCountMask;
}

void parkWhileSuspended(ThreadControl* self)
{
    uint32_t state = self->state.load();
    if ((state & (kSuspendCountMask | kTerminating)) == 0)
        return;
    state = self->state.fetch_or(kParked) | kParked;
    futexWakeAll(self->state);
    for (;;) {
        if (suspendCountOf(state) == 0 || (state & kTerminating) != 0) {
            // Leaves only if no suspension came in since the state was read.
            if (self->state.compare_exchange_weak(state, state & ~kParked))
                return;
            continue;
        }
        futexWait(self->state, state);
        state = self->state.load();
    }
}

// A terminated thread leaves the handler only when it was stopped inside a
// layer call, to finish that call (layer_call.h).
static void onSuspendSignal(int, siginfo_t* info, void*)
{
    if (info->si_code != SI_QUEUE || info->si_pid != getpid())
        return;
    int savedErrno = errno;
    ThreadControl* self = static_cast<ThreadControl*>(info->si_value.sival_ptr);
    parkWhileSuspended(self);
    endIfTerminatedOutsideLayer(self);
    errno = savedErrno;
}

static void installSuspendHandlerOnce()
{
    struct sigaction action = {};
    action.sa_sigaction = onSuspendSignal;
    // SA_RESTART resumes the system calls that allow it; every other signal
    // waits until the thread goes on.
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigfillset(&action.sa_mask);
    sigaction(suspendSignal(), &action, nullptr);
}

void installSuspendHandler()
{
    pthread_once(&gSuspendHandlerOnce, installSuspendHandlerOnce);
}

static void changeSuspendSignalMask(int how)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, suspendSignal());
    pthread_sigmask(how, &set, nullptr);
}

void blockSuspendSignal()
{
    changeSuspendSignalMask(SIG_BLOCK);
}

void unblockSuspendSignal()
{
    changeSuspendSignalMask(SIG_UNBLOCK);
}

// Raises the suspend count unless the thread is ending or the count is at its
// maximum; reports the state before.
static bool raiseSuspendCount(ThreadControl* target, uint32_t* previous)
{
    uint32_t state = target->state.load();
    do {
        if ((state & (kExited | kTerminating)) != 0 || suspendCountOf(state) == MAXIMUM_SUSPEND_COUNT)
            return false;
    } while (!target->state.compare_exchange_weak(state, state + 1));
    *previous = state;
    return true;
}

// The signal carries the target's record, so the handler needs no lookup.
static void sendSuspendSignal(ThreadControl* target)
{
    siginfo_t info = {};
    info.si_signo = suspendSignal();
    info.si_code = SI_QUEUE;
    info.si_pid = getpid();
    info.si_uid = getuid();
    info.si_value.sival_ptr = target;
    syscall(SYS_rt_tgsigqueueinfo, getpid(), static_cast<pid_t>(target->tid.load()), suspendSignal(), &info);
}

// Returns once the target is parked, has ended, or was resumed meanwhile.
static void waitUntilStopped(ThreadControl* target)
{
    for (;;) {
        uint32_t state = target->state.load();
        if ((state & (kParked | kExited)) != 0 || suspendCountOf(state) == 0)
            return;
        futexWait(target->state, state);
    }
}

// Raises the target's suspend count and, on the step from 0, sends it the
// signal; false when the count could not be raised.
static bool requestStop(ThreadControl* target, uint32_t* previous)
{
    if (!raiseSuspendCount(target, previous))
        return false;
    // Only the step from 0 needs a signal: with a higher count the target is
    // stopped or about to stop for an earlier one, and a parked target
    // re-checks its count by itself.
    if (suspendCountOf(*previous) == 0 && (*previous & kParked) == 0)
        sendSuspendSignal(target);
    return true;
}

static DWORD suspendOtherThread(ThreadControl* target)
{
    uint32_t previous;
    if (!requestStop(target, &previous))
        return kSuspendFailed;
    waitUntilStopped(target);
    return suspendCountOf(previous);
}

static DWORD suspendCallingThread(ThreadControl* self)
{
    uint32_t previous;
    if (!raiseSuspendCount(self, &previous))
        return kSuspendFailed;
    parkWhileSuspended(self);
    return suspendCountOf(previous);
}

}

using namespace win32posix;

DWORD WINAPI SuspendThread(HANDLE hThread)
{
    LayerCall call;
    ThreadReference thread(hThread);
    ThreadControl* target = thread.control();
    if (target == nullptr)
        return kSuspendFailed;
    if (target == currentThread())
        return suspendCallingThread(target);
    return suspendOtherThread(target);
}

// SuspendThread as Win32 itself has it: the target takes the signal before
// it next runs user code (a blocked target is woken to take it) and parks in
// the same handler, but the call does not wait for that. Meant for a caller
// that shares one CPU with the target: while the caller runs, the target does
// not, so it is as good as stopped the moment the call returns, and the
// caller is spared the two thread switches of waiting for it.
DWORD WINAPI SuspendThreadWithoutWait(HANDLE hThread)
{
    LayerCall call;
    ThreadReference thread(hThread);
    ThreadControl* target = thread.control();
    if (target == nullptr || target == currentThread())
        return kSuspendFailed;
    uint32_t previous;
    if (!requestStop(target, &previous))
        return kSuspendFailed;
    return suspendCountOf(previous);
}

DWORD WINAPI ResumeThread(HANDLE hThread)
{
    LayerCall call;
    ThreadReference thread(hThread);
    ThreadControl* target = thread.control();
    if (target == nullptr)
        return kSuspendFailed;
    uint32_t state = target->state.load();
    do {
        if (suspendCountOf(state) == 0)
            return 0;
    } while (!target->state.compare_exchange_weak(state, state - 1));
    if (suspendCountOf(state) == 1)
        futexWakeAll(target->state);
    return suspendCountOf(state);
}

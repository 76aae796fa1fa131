#include "platforms/win32/posix/thread_control.h"

#include <sched.h>

using namespace win32posix;

// Sleeps on the thread's own wake word, so that a sleep is a point where
// TerminateThread can end the thread. Stray wakes and signals only make it
// look at the clock again: the deadline is absolute, so no time is lost.
void WINAPI Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0) {
        sched_yield();
        return;
    }
    ThreadControl* self = currentThread();
    int64_t deadlineNs = dwMilliseconds == INFINITE ? kNoDeadline
                                                    : monotonicNowNs() + static_cast<int64_t>(dwMilliseconds) *
                                                                             kNanosecondsPerMillisecond;
    for (;;) {
        uint32_t seen = self->wake.load(std::memory_order_acquire);
        if (terminationRequested(self))
            endTerminatedThread();
        if (deadlineNs != kNoDeadline && monotonicNowNs() >= deadlineNs)
            return;
        futexWaitUntil(self->wake, seen, deadlineNs);
    }
}

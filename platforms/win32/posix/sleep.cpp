#include "platforms/win32/posix/layer_call.h"

#include <sched.h>

using namespace win32posix;

// Sleeps on the thread's own wake word, so that TerminateThread wakes the
// thread and it ends as it leaves the call. Stray wakes and signals only make
// it look at the clock again: the deadline is absolute, so no time is lost.
void WINAPI Sleep(DWORD dwMilliseconds)
{
    LayerCall call;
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
            return;
        if (deadlineNs != kNoDeadline && monotonicNowNs() >= deadlineNs)
            return;
        futexWaitUntil(self->wake, seen, deadlineNs);
    }
}

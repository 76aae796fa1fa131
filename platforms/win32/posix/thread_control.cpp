/*
 * Keeps the pool of thread records and each thread's link to its own. A record is claimed by a
 * compare-exchange on its claimed word, then reset and given a fresh id; a thread-local pointer
 * finds it again. A thread the layer did not create is adopted on its first currentThread call,
 * and a pthread key's destructor gives its record back when that thread exits, while
 * CreateThread's threads bind and unbind theirs.
 */
#include "platforms/win32/posix/thread_control.h"

#include <cstdlib>
#include <pthread.h>

namespace win32posix {

static ThreadControl gThreadControls[kMaxThreads];
static std::atomic<DWORD> gNextThreadId{1};
static thread_local ThreadControl* tCurrent = nullptr;
static pthread_key_t gAdoptedThreadKey;
static pthread_once_t gAdoptedThreadKeyOnce = PTHREAD_ONCE_INIT;

// Ids wrap after 2^32 takes; 0 is skipped, so no record ever gets id 0.
static DWORD takeThreadId()
{
    DWORD id = gNextThreadId.fetch_add(1, std::memory_order_relaxed);
    while (id == 0)
        id = gNextThreadId.fetch_add(1, std::memory_order_relaxed);
    return id;
}

ThreadControl* claimThreadControl()
{
    for (ThreadControl& control : gThreadControls) {
        uint32_t expected = 0;
        // Acquire pairs with the release store in releaseThreadControl, so the previous owner's
        // last writes are seen before the fields are reset.
        if (control.claimed.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
            control.state.store(0, std::memory_order_relaxed);
            control.tid.store(0, std::memory_order_relaxed);
            control.layerDepth.store(0, std::memory_order_relaxed);
            control.id = takeThreadId();
            control.object = nullptr;
            return &control;
        }
    }
    return nullptr;
}

void releaseThreadControl(ThreadControl* control)
{
    control->claimed.store(0, std::memory_order_release);
}

static void releaseAdoptedThread(void* control)
{
    tCurrent = nullptr;
    releaseThreadControl(static_cast<ThreadControl*>(control));
}

static void createAdoptedThreadKey()
{
    pthread_key_create(&gAdoptedThreadKey, releaseAdoptedThread);
}

// Ends the process, since an adopted thread has no record to run with.
static void stopForLackOfRecords()
{
    static const char message[] = "win32posix: too many threads use the Win32 layer\n";
    ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    (void)written;
    abort();
}

static ThreadControl* adoptCurrentThread()
{
    ThreadControl* control = claimThreadControl();
    if (control == nullptr)
        stopForLackOfRecords();
    control->tid.store(static_cast<uint32_t>(gettid()), std::memory_order_relaxed);
    pthread_once(&gAdoptedThreadKeyOnce, createAdoptedThreadKey);
    // The key's destructor releases the record when the thread exits, and clears tCurrent, so a
    // later call in that thread adopts anew.
    pthread_setspecific(gAdoptedThreadKey, control);
    tCurrent = control;
    return control;
}

ThreadControl* currentThread()
{
    ThreadControl* control = tCurrent;
    if (control == nullptr)
        control = adoptCurrentThread();
    return control;
}

ThreadControl* currentThreadIfKnown()
{
    return tCurrent;
}

void bindCurrentThread(ThreadControl* control)
{
    tCurrent = control;
}

bool terminationRequested(const ThreadControl* self)
{
    return (self->state.load(std::memory_order_acquire) & kTerminating) != 0;
}

}

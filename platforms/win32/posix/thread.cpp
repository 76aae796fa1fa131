#include "platforms/win32/posix/layer_call.h"
#include "platforms/win32/posix/object.h"

#include <algorithm>
#include <climits>
#include <new>
#include <pthread.h>

namespace win32posix {

// Bookkeeping of a thread's end, however it leaves: by returning from its
// start routine or by the jump of a terminated thread (layer_call.h).
class ThreadEnd {
public:
    explicit ThreadEnd(ThreadObject* thread) : thread_(thread) {}
    ThreadEnd(const ThreadEnd&) = delete;
    ThreadEnd& operator=(const ThreadEnd&) = delete;

    ~ThreadEnd()
    {
        ThreadControl* self = thread_->control;
        // A termination that comes now must not jump back into this end.
        enterLayerForGood(self);
        // From here on a suspension could hold the thread past its end.
        blockSuspendSignal();
        self->state.fetch_or(kExited);
        futexWakeAll(self->state);
        wakeWaiters(thread_);
        bindCurrentThread(nullptr);
        releaseObject(thread_);
    }

private:
    ThreadObject* thread_;
};

// A thread created suspended waits for its first ResumeThread before its
// start routine runs; a thread terminated meanwhile does not run it.
static void runStartRoutine(ThreadObject* thread)
{
    parkWhileSuspended(thread->control);
    if (!terminationRequested(thread->control))
        thread->start(thread->parameter);
}

static void* runThread(void* argument)
{
    ThreadObject* thread = static_cast<ThreadObject*>(argument);
    ThreadControl* self = thread->control;
    bindCurrentThread(self);
    ThreadEnd end(thread);
    // The exit point is set before the thread id is published: no
    // suspension, and so no end, can reach the thread before it is set.
    if (sigsetjmp(thread->exitPoint, 1) != 0)
        return nullptr;
    unblockSuspendSignal();
    self->tid.store(static_cast<uint32_t>(gettid()));
    futexWakeAll(self->tid);
    runStartRoutine(thread);
    return nullptr;
}

static bool startPosixThread(ThreadObject* thread, SIZE_T stackSize)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, std::max<size_t>(stackSize, PTHREAD_STACK_MIN));
    pthread_t posixThread;
    int result = pthread_create(&posixThread, &attributes, runThread, thread);
    pthread_attr_destroy(&attributes);
    return result == 0;
}

// SuspendThread signals the kernel thread id, so the creator waits until the
// new thread has published it.
static void waitUntilThreadStarted(ThreadControl* control)
{
    while (control->tid.load() == 0)
        futexWait(control->tid, 0);
}

bool hasThreadEnded(const ThreadObject* thread)
{
    return (thread->control->state.load() & kExited) != 0;
}

}

using namespace win32posix;

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                           LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    LayerCall call;
    if (lpStartAddress == nullptr)
        return nullptr;
    installSuspendHandler();
    ThreadControl* control = claimThreadControl();
    if (control == nullptr)
        return nullptr;
    ThreadObject* thread = new (std::nothrow) ThreadObject();
    if (thread == nullptr) {
        releaseThreadControl(control);
        return nullptr;
    }
    thread->control = control;
    thread->start = lpStartAddress;
    thread->parameter = lpParameter;
    HANDLE handle = openObjectHandle(thread, ObjectType::Thread);
    if (handle == nullptr) {
        releaseThreadControl(control);
        delete thread;
        return nullptr;
    }
    control->object = thread;
    if ((dwCreationFlags & CREATE_SUSPENDED) != 0)
        control->state.store(1);
    // One reference for the handle, one for the running thread.
    retainObject(thread);
    if (!startPosixThread(thread, dwStackSize)) {
        releaseObject(thread);
        CloseHandle(handle);
        return nullptr;
    }
    waitUntilThreadStarted(control);
    if (lpThreadId != nullptr)
        *lpThreadId = control->id;
    return handle;
}

// A caller that terminates itself ends when it leaves this call.
BOOL WINAPI TerminateThread(HANDLE hThread, DWORD)
{
    LayerCall call;
    ThreadReference thread(hThread);
    ThreadControl* target = thread.control();
    if (target == nullptr || !canBeTerminated(target))
        return FALSE;
    target->state.fetch_or(kTerminating);
    futexWakeAll(target->state);
    target->wake.fetch_add(1);
    futexWake(target->wake, 1);
    return TRUE;
}

HANDLE WINAPI GetCurrentThread(void)
{
    return kCurrentThreadHandle;
}

DWORD WINAPI GetCurrentThreadId(void)
{
    return currentThread()->id;
}

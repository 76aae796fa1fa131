/*
 * Implements a recursive mutex: owner holds the owning thread's id, and only the owner touches
 * recursion. Waits acquire through tryAcquireMutex. ReleaseMutex drops one level, and on the last
 * level it frees the mutex and wakes every waiter, which then compete again.
 */
#include "platforms/win32/posix/layer_call.h"
#include "platforms/win32/posix/object.h"

namespace win32posix {

bool tryAcquireMutex(MutexObject* mutex, const ThreadControl* self)
{
    DWORD owner = mutex->owner.load(std::memory_order_relaxed);
    // A re-acquire by the owner only counts up; no atomic step is needed, since no other thread
    // writes recursion.
    if (owner == self->id) {
        ++mutex->recursion;
        return true;
    }
    // The compare-exchange from 0 to the caller's id uses acquire order, so the new owner sees
    // what the previous owner wrote before freeing.
    if (owner != 0 || !mutex->owner.compare_exchange_strong(owner, self->id, std::memory_order_acquire))
        return false;
    mutex->recursion = 1;
    return true;
}

void releaseMutexOnce(MutexObject* mutex)
{
    // For example, recursion 2 drops to 1 and the mutex stays held; 1 drops to 0, and the mutex is
    // freed.
    if (--mutex->recursion != 0)
        return;
    mutex->owner.store(0);
    wakeWaiters(mutex);
}

}

using namespace win32posix;

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR)
{
    LayerCall call;
    return createObjectHandle<MutexObject>(ObjectType::Mutex, [&](MutexObject* mutex) {
        if (bInitialOwner != FALSE) {
            mutex->owner.store(currentThread()->id);
            mutex->recursion = 1;
        }
    });
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex)
{
    LayerCall call;
    // The next owner may close the handle at once; the reference keeps the
    // object alive until the wake-up is done.
    HandleReference<MutexObject> mutex(hMutex, ObjectType::Mutex);
    // A handle that is not a mutex, and any thread other than the owner, get FALSE with nothing
    // changed.
    if (!mutex || mutex->owner.load(std::memory_order_relaxed) != currentThread()->id)
        return FALSE;
    releaseMutexOnce(mutex.get());
    return TRUE;
}

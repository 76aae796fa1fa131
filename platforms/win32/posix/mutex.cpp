#include "platforms/win32/posix/object.h"

#include <new>

namespace win32posix {

bool tryAcquireMutex(MutexObject* mutex, const ThreadControl* self)
{
    DWORD owner = mutex->owner.load(std::memory_order_relaxed);
    if (owner == self->id) {
        ++mutex->recursion;
        return true;
    }
    if (owner != 0 || !mutex->owner.compare_exchange_strong(owner, self->id, std::memory_order_acquire))
        return false;
    mutex->recursion = 1;
    return true;
}

}

using namespace win32posix;

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR)
{
    MutexObject* mutex = new (std::nothrow) MutexObject();
    if (mutex == nullptr)
        return nullptr;
    initObject(mutex, ObjectType::Mutex);
    if (bInitialOwner != FALSE) {
        mutex->owner.store(currentThread()->id);
        mutex->recursion = 1;
    }
    return mutex;
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex)
{
    MutexObject* mutex = objectFromHandleAs<MutexObject>(hMutex, ObjectType::Mutex);
    if (mutex == nullptr || mutex->owner.load(std::memory_order_relaxed) != currentThread()->id)
        return FALSE;
    if (--mutex->recursion != 0)
        return TRUE;
    // The next owner may close the handle at once; the reference keeps the
    // object alive until the wake-up is done.
    retainObject(mutex);
    mutex->owner.store(0);
    wakeWaiters(mutex);
    releaseObject(mutex);
    return TRUE;
}

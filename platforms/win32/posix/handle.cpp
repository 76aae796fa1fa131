#include "platforms/win32/posix/object.h"

namespace win32posix {

void initObject(Object* object, ObjectType type)
{
    object->type = type;
    object->references.store(1, std::memory_order_relaxed);
}

Object* objectFromHandle(HANDLE handle)
{
    if (handle == nullptr || handle == kCurrentProcessHandle)
        return nullptr;
    if (handle == kCurrentThreadHandle)
        return static_cast<Object*>(currentThread()->object);
    Object* object = static_cast<Object*>(handle);
    switch (object->type) {
    case ObjectType::Thread:
    case ObjectType::Event:
    case ObjectType::Mutex:
    case ObjectType::Timer:
        return object;
    case ObjectType::Destroyed:
        break;
    }
    return nullptr;
}

ThreadControl* threadControlFromHandle(HANDLE handle)
{
    if (handle == kCurrentThreadHandle)
        return currentThread();
    ThreadObject* thread = objectFromHandleAs<ThreadObject>(handle, ObjectType::Thread);
    return thread != nullptr ? thread->control : nullptr;
}

void retainObject(Object* object)
{
    object->references.fetch_add(1, std::memory_order_relaxed);
}

static void destroyObject(Object* object)
{
    ObjectType type = object->type;
    object->type = ObjectType::Destroyed;
    switch (type) {
    case ObjectType::Thread: {
        ThreadObject* thread = static_cast<ThreadObject*>(object);
        releaseThreadControl(thread->control);
        delete thread;
        break;
    }
    case ObjectType::Event:
        delete static_cast<EventObject*>(object);
        break;
    case ObjectType::Mutex:
        delete static_cast<MutexObject*>(object);
        break;
    case ObjectType::Timer:
        delete static_cast<TimerObject*>(object);
        break;
    case ObjectType::Destroyed:
        break;
    }
}

void releaseObject(Object* object)
{
    if (object->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        destroyObject(object);
}

static void raiseWaiterSlotsUsed(Object* object, uint32_t used)
{
    uint32_t current = object->waiterSlotsUsed.load();
    while (current < used && !object->waiterSlotsUsed.compare_exchange_weak(current, used)) {
    }
}

int registerWaiter(Object* object, ThreadControl* self)
{
    for (uint32_t slot = 0; slot < kMaxWaitersPerObject; ++slot) {
        ThreadControl* expected = nullptr;
        if (object->waiters[slot].compare_exchange_strong(expected, self)) {
            // Published before the waiter first checks the object: a set
            // either finds the slot or is seen by that check.
            raiseWaiterSlotsUsed(object, slot + 1);
            return static_cast<int>(slot);
        }
    }
    return -1;
}

void unregisterWaiter(Object* object, int slot)
{
    object->waiters[slot].store(nullptr, std::memory_order_release);
}

void wakeWaiters(Object* object)
{
    uint32_t used = object->waiterSlotsUsed.load();
    for (uint32_t slot = 0; slot < used; ++slot) {
        ThreadControl* waiter = object->waiters[slot].load();
        if (waiter != nullptr) {
            waiter->wake.fetch_add(1, std::memory_order_release);
            futexWake(waiter->wake, 1);
        }
    }
}

}

using namespace win32posix;

BOOL WINAPI CloseHandle(HANDLE hObject)
{
    if (hObject == kCurrentProcessHandle || hObject == kCurrentThreadHandle)
        return TRUE;
    Object* object = objectFromHandle(hObject);
    if (object == nullptr)
        return FALSE;
    releaseObject(object);
    return TRUE;
}

HANDLE WINAPI GetCurrentProcess(void)
{
    return kCurrentProcessHandle;
}

/*
 * Ties objects to the handle table and gives each object a lock-free list of waiting threads.
 * References are counted in the object's table slot; the last release ends in destroyObject, which
 * deletes by type tag. A waiting thread enters its ThreadControl into a free waiter slot. A thread
 * that changes the object then calls wakeWaiters, which bumps every registered waiter's wake word
 * and wakes it through the futex. CloseHandle passes the two pseudo handles by and closes any
 * other handle's slot.
 */
#include "platforms/win32/posix/layer_call.h"
#include "platforms/win32/posix/object.h"

#include "platforms/win32/posix/handle_table.h"

namespace win32posix {

HANDLE openObjectHandle(Object* object, ObjectType type)
{
    object->type = type;
    return enterHandle(object);
}

Object* acquireObject(HANDLE handle)
{
    // The pseudo handle has no table entry, so the reference is taken directly on the caller's own
    // object's slot.
    if (handle == kCurrentThreadHandle) {
        // The calling thread holds its own object's running reference.
        Object* self = currentThread()->object;
        if (self != nullptr)
            retainObject(self);
        return self;
    }
    return lookUpHandle(handle);
}

ThreadReference::ThreadReference(HANDLE handle)
    : thread_(handle == kCurrentThreadHandle ? nullptr : handle, ObjectType::Thread),
      control_(handle == kCurrentThreadHandle ? currentThread() : thread_ ? thread_->control : nullptr)
{
}

void retainObject(Object* object)
{
    retainSlot(object->handleSlot);
}

void releaseObject(Object* object)
{
    releaseSlot(object->handleSlot, object);
}

void destroyObject(Object* object)
{
    // Deletes through the concrete type so that the right destructor and size are used; a thread
    // object also gives back its thread record.
    switch (object->type) {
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
    }
}

static void raiseWaiterSlotsUsed(Object* object, uint32_t used)
{
    // Raises the mark and never lowers it: a failed compare-exchange reloads current, so the loop
    // ends once the mark is at least used. For example, with current 3 and used 5 it stores 5;
    // with current 7 it changes nothing.
    uint32_t current = object->waiterSlotsUsed.load();
    while (current < used && !object->waiterSlotsUsed.compare_exchange_weak(current, used)) {
    }
}

int registerWaiter(Object* object, ThreadControl* self)
{
    for (uint32_t slot = 0; slot < kMaxWaitersPerObject; ++slot) {
        ThreadControl* expected = nullptr;
        // Takes the first slot that is null; two waiters cannot win the same slot.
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
    // Slots at or above the mark were never taken, so the scan stops there instead of covering all
    // kMaxWaitersPerObject slots.
    uint32_t used = object->waiterSlotsUsed.load();
    for (uint32_t slot = 0; slot < used; ++slot) {
        ThreadControl* waiter = object->waiters[slot].load();
        if (waiter != nullptr) {
            // Changing the wake word before the futex wake makes a waiter about to sleep on the
            // old value return at once instead of missing this wake-up.
            waiter->wake.fetch_add(1, std::memory_order_release);
            futexWake(waiter->wake, 1);
        }
    }
}

}

using namespace win32posix;

BOOL WINAPI CloseHandle(HANDLE hObject)
{
    LayerCall call;
    // Pseudo handles own no slot, so closing them succeeds and changes nothing.
    if (hObject == kCurrentProcessHandle || hObject == kCurrentThreadHandle)
        return TRUE;
    return closeHandleSlot(hObject) ? TRUE : FALSE;
}

HANDLE WINAPI GetCurrentProcess(void)
{
    return kCurrentProcessHandle;
}

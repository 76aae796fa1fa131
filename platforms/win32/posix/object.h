/*
 * Handles: every handle points to a small reference-counted object with a
 * type tag and the list of threads waiting on it.
 */
#ifndef WIN32POSIX_OBJECT_H
#define WIN32POSIX_OBJECT_H

#include "platforms/win32/posix/thread_control.h"

namespace win32posix {

enum class ObjectType : uint32_t {
    Destroyed = 0,
    Thread = 0x54485244,
    Event = 0x45564e54,
    Mutex = 0x4d555458,
    Timer = 0x54494d52,
};

// Threads that may wait on one object at the same time: every thread of a
// node can queue on its node lock at once, and a node has a few dozen.
constexpr uint32_t kMaxWaitersPerObject = 64;

struct Object {
    ObjectType type;
    std::atomic<uint32_t> references;
    std::atomic<ThreadControl*> waiters[kMaxWaitersPerObject];
    std::atomic<uint32_t> waiterSlotsUsed; // slots at or above this were never used
};

struct ThreadObject : Object {
    ThreadControl* control;
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
};

struct EventObject : Object {
    FutexWord signalled;
    bool manualReset;
};

struct MutexObject : Object {
    std::atomic<DWORD> owner; // thread id, 0 when free
    uint32_t recursion;       // written only by the owner
};

struct TimerObject : Object {
    std::atomic<int64_t> dueNs; // CLOCK_MONOTONIC; 0 when not armed
    bool manualReset;
};

const HANDLE kCurrentProcessHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
const HANDLE kCurrentThreadHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

// Gives a new object its type and the creator's reference. Called by the
// Create functions right after allocating it zero-filled.
void initObject(Object* object, ObjectType type);

// The object behind a handle, or null for a null or destroyed handle. The
// current-thread pseudo handle gives the calling thread's object (null for
// threads not made by CreateThread).
Object* objectFromHandle(HANDLE handle);

// The object behind a handle when it has the given type, else null.
template <typename T>
T* objectFromHandleAs(HANDLE handle, ObjectType type)
{
    Object* object = objectFromHandle(handle);
    return object != nullptr && object->type == type ? static_cast<T*>(object) : nullptr;
}

// The record of the thread behind a thread handle or the current-thread
// pseudo handle, else null.
ThreadControl* threadControlFromHandle(HANDLE handle);

// Adds or drops a reference; the last drop destroys the object.
void retainObject(Object* object);
void releaseObject(Object* object);

// Enters self into the object's waiters; returns its slot, or -1 when all
// kMaxWaitersPerObject slots are taken. Called by the waiting thread.
int registerWaiter(Object* object, ThreadControl* self);

// Removes a waiter entered by registerWaiter.
void unregisterWaiter(Object* object, int slot);

// Wakes every thread waiting on the object so that it re-checks it. Called
// after the object's state changed, by any thread. Every waiter is woken, not
// one: a woken waiter may be stopped by SuspendThread and must not keep the
// others from the object.
void wakeWaiters(Object* object);

// Consume the object's signal for the calling thread self, or report that it
// is not signalled. Called by the waits only.
bool tryAcquireEvent(EventObject* event);
bool tryAcquireMutex(MutexObject* mutex, const ThreadControl* self);
bool tryAcquireTimer(TimerObject* timer, int64_t nowNs);
bool hasThreadEnded(const ThreadObject* thread);

}

#endif

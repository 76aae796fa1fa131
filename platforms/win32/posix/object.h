/*
 * Objects behind handles: a small record with a type tag and the list of
 * threads waiting on it, counted and reached through the handle table
 * (handle_table.h).
 */
#ifndef WIN32POSIX_OBJECT_H
#define WIN32POSIX_OBJECT_H

#include "platforms/win32/posix/thread_control.h"

#include <csetjmp>
#include <new>

namespace win32posix {

enum class ObjectType : uint32_t {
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
    uint32_t handleSlot; // its slot in the handle table, which counts its references
    std::atomic<ThreadControl*> waiters[kMaxWaitersPerObject];
    std::atomic<uint32_t> waiterSlotsUsed; // slots at or above this were never used
};

struct ThreadObject : Object {
    ThreadControl* control;
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
    sigjmp_buf exitPoint; // where a terminated thread ends (layer_call.h); set before it can be stopped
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

// Gives a new object its type and enters it into the handle table with one
// reference, its handle's. The handle, or null when the table is full (the
// caller then deletes the object). Called by the Create functions right after
// allocating it zero-filled.
HANDLE openObjectHandle(Object* object, ObjectType type);

// The object behind a handle, with a reference taken that the caller gives
// back with releaseObject; null for a null, closed or stale handle. The
// current-thread pseudo handle gives the calling thread's object (null for
// threads not made by CreateThread).
Object* acquireObject(HANDLE handle);

// Adds or drops a reference; the caller holds one already. The last drop
// destroys the object and frees its handle slot.
void retainObject(Object* object);
void releaseObject(Object* object);

// Frees an object whose last reference is gone. Called by the handle table only.
void destroyObject(Object* object);

// The object behind a handle when it has T's type, held by a reference for as
// long as this lives: another thread that closes the handle meanwhile cannot
// free it under the caller. Empty otherwise.
template <typename T>
class HandleReference {
public:
    HandleReference(HANDLE handle, ObjectType type) : object_(acquireObject(handle))
    {
        if (object_ != nullptr && object_->type != type) {
            releaseObject(object_);
            object_ = nullptr;
        }
    }
    HandleReference(const HandleReference&) = delete;
    HandleReference& operator=(const HandleReference&) = delete;
    ~HandleReference()
    {
        if (object_ != nullptr)
            releaseObject(object_);
    }

    explicit operator bool() const { return object_ != nullptr; }
    T* operator->() const { return static_cast<T*>(object_); }
    T* get() const { return static_cast<T*>(object_); }

private:
    Object* object_;
};

// The record of the thread behind a thread handle or the current-thread
// pseudo handle, with the thread's object held while this lives; null control
// for any other handle.
class ThreadReference {
public:
    explicit ThreadReference(HANDLE handle);

    ThreadControl* control() const { return control_; }

private:
    HandleReference<ThreadObject> thread_;
    ThreadControl* control_;
};

// Makes a zero-filled T, lets initialise set it up and opens a handle to it;
// null, with nothing left behind, when memory or the handle table runs out.
// For the Create functions of objects that need nothing else.
template <typename T, typename Initialise>
HANDLE createObjectHandle(ObjectType type, Initialise initialise)
{
    T* object = new (std::nothrow) T();
    if (object == nullptr)
        return nullptr;
    initialise(object);
    HANDLE handle = openObjectHandle(object, type);
    if (handle == nullptr)
        delete object;
    return handle;
}

// Applies change to the object behind handle, held for the call, when it has
// T's type; FALSE for a handle of any other kind, a closed or a stale one.
template <typename T, typename Change>
BOOL changeObject(HANDLE handle, ObjectType type, Change change)
{
    HandleReference<T> object(handle, type);
    if (!object)
        return FALSE;
    change(object.get());
    return TRUE;
}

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

// Signal the object and wake its waiters: the event is set, the calling
// owner gives up one level of the mutex (it is free after the last). Used by
// SetEvent and ReleaseMutex, and by a wait that gives back an object it took
// but will not return.
void signalEvent(EventObject* event);
void releaseMutexOnce(MutexObject* mutex);

}

#endif

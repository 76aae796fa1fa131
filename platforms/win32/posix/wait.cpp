#include "platforms/win32/posix/layer_call.h"
#include "platforms/win32/posix/object.h"

#include <algorithm>

namespace win32posix {

// The objects of one wait, held by the references their lookups took until
// the wait ends.
class WaitObjects {
public:
    WaitObjects() = default;
    WaitObjects(const WaitObjects&) = delete;
    WaitObjects& operator=(const WaitObjects&) = delete;

    ~WaitObjects()
    {
        for (DWORD index = 0; index < count_; ++index)
            releaseObject(objects_[index]);
    }

    // Looks up one more handle; false for one that names no object.
    bool add(HANDLE handle)
    {
        Object* object = acquireObject(handle);
        if (object == nullptr)
            return false;
        objects_[count_++] = object;
        return true;
    }

    Object* const* objects() const { return objects_; }
    DWORD count() const { return count_; }

private:
    Object* objects_[MAXIMUM_WAIT_OBJECTS];
    DWORD count_ = 0;
};

// Enters the waiting thread into the waiters of every object of a wait and
// takes it out again when the wait ends. The caller's references keep the
// objects alive meanwhile.
class WaitRegistration {
public:
    WaitRegistration(Object* const* objects, DWORD count, ThreadControl* self) : objects_(objects)
    {
        for (; registered_ < count; ++registered_) {
            int slot = registerWaiter(objects[registered_], self);
            if (slot < 0)
                return;
            slots_[registered_] = slot;
        }
        complete_ = true;
    }
    WaitRegistration(const WaitRegistration&) = delete;
    WaitRegistration& operator=(const WaitRegistration&) = delete;

    ~WaitRegistration()
    {
        for (DWORD index = 0; index < registered_; ++index)
            unregisterWaiter(objects_[index], slots_[index]);
    }

    // False when an object had no free waiter slot.
    bool complete() const { return complete_; }

private:
    Object* const* objects_;
    int slots_[MAXIMUM_WAIT_OBJECTS] = {};
    DWORD registered_ = 0;
    bool complete_ = false;
};

// Takes the object's signal if it has one; otherwise lowers nextDueNs to the
// moment a timer among the objects falls due.
static bool tryAcquireObject(Object* object, ThreadControl* self, int64_t nowNs, int64_t* nextDueNs)
{
    switch (object->type) {
    case ObjectType::Event:
        return tryAcquireEvent(static_cast<EventObject*>(object));
    case ObjectType::Mutex:
        return tryAcquireMutex(static_cast<MutexObject*>(object), self);
    case ObjectType::Thread:
        return hasThreadEnded(static_cast<ThreadObject*>(object));
    case ObjectType::Timer: {
        TimerObject* timer = static_cast<TimerObject*>(object);
        if (tryAcquireTimer(timer, nowNs))
            return true;
        int64_t due = timer->dueNs.load();
        if (due != 0)
            *nextDueNs = std::min(*nextDueNs, due);
        return false;
    }
    }
    return false;
}

// Checks the objects in index order, so the lowest signalled index wins and
// only that object is consumed.
static bool acquireFirstSignalled(Object* const* objects, DWORD count, ThreadControl* self, bool readClock,
                                  DWORD* index, int64_t* nextDueNs)
{
    int64_t nowNs = readClock ? monotonicNowNs() : 0;
    *nextDueNs = kNoDeadline;
    for (DWORD candidate = 0; candidate < count; ++candidate) {
        if (tryAcquireObject(objects[candidate], self, nowNs, nextDueNs)) {
            *index = candidate;
            return true;
        }
    }
    return false;
}

// Gives back what a terminated thread took in its wait: it ends when it
// leaves its layer call and must not keep a mutex owned (every other thread
// would wait for it for ever) or swallow an event's signal. A timer's signal
// is not given back: signalling it again could undo a cancel made since, and
// only its one interrupt thread waits for it.
static void giveBack(Object* object)
{
    switch (object->type) {
    case ObjectType::Event: {
        EventObject* event = static_cast<EventObject*>(object);
        if (!event->manualReset)
            signalEvent(event);
        return;
    }
    case ObjectType::Mutex:
        releaseMutexOnce(static_cast<MutexObject*>(object));
        return;
    case ObjectType::Timer:
    case ObjectType::Thread:
        return;
    }
}

// acquireFirstSignalled for a thread that may have been terminated while it
// looked: what it took then is given back, and the wait fails (the thread
// ends as it leaves its layer call, so no caller sees the result).
static bool acquireUnlessTerminated(Object* const* objects, DWORD count, ThreadControl* self, bool readClock,
                                    DWORD* index, int64_t* nextDueNs, bool* terminated)
{
    *terminated = terminationRequested(self);
    if (*terminated)
        return false;
    if (!acquireFirstSignalled(objects, count, self, readClock, index, nextDueNs))
        return false;
    *terminated = terminationRequested(self);
    if (*terminated) {
        giveBack(objects[*index]);
        return false;
    }
    return true;
}

static bool containsTimer(Object* const* objects, DWORD count)
{
    return std::any_of(objects, objects + count,
                       [](const Object* object) { return object->type == ObjectType::Timer; });
}

static DWORD waitForObjects(Object* const* objects, DWORD count, DWORD milliseconds)
{
    ThreadControl* self = currentThread();
    bool readClock = containsTimer(objects, count);
    DWORD index = 0;
    int64_t nextDueNs = kNoDeadline;
    bool terminated = false;
    // The common case, an object already signalled, needs no registration.
    if (acquireUnlessTerminated(objects, count, self, readClock, &index, &nextDueNs, &terminated))
        return WAIT_OBJECT_0 + index;
    if (terminated)
        return WAIT_FAILED;
    if (milliseconds == 0)
        return WAIT_TIMEOUT;
    int64_t deadlineNs = milliseconds == INFINITE
                             ? kNoDeadline
                             : monotonicNowNs() + static_cast<int64_t>(milliseconds) * kNanosecondsPerMillisecond;
    WaitRegistration registration(objects, count, self);
    if (!registration.complete())
        return WAIT_FAILED;
    for (;;) {
        // Read before the check: a set after the check changes the word, so
        // the sleep below returns at once instead of missing it.
        uint32_t seen = self->wake.load(std::memory_order_acquire);
        if (acquireUnlessTerminated(objects, count, self, readClock, &index, &nextDueNs, &terminated))
            return WAIT_OBJECT_0 + index;
        if (terminated)
            return WAIT_FAILED;
        if (deadlineNs != kNoDeadline && monotonicNowNs() >= deadlineNs)
            return WAIT_TIMEOUT;
        futexWaitUntil(self->wake, seen, std::min(deadlineNs, nextDueNs));
    }
}

}

using namespace win32posix;

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    LayerCall call;
    return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    LayerCall call;
    if (bWaitAll != FALSE || nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || lpHandles == nullptr)
        return WAIT_FAILED;
    WaitObjects objects;
    for (DWORD index = 0; index < nCount; ++index) {
        if (!objects.add(lpHandles[index]))
            return WAIT_FAILED;
    }
    return waitForObjects(objects.objects(), objects.count(), dwMilliseconds);
}

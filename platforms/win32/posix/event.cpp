#include "platforms/win32/posix/object.h"

#include <new>

namespace win32posix {

bool tryAcquireEvent(EventObject* event)
{
    // A plain load first: an unsignalled event costs no write.
    if (event->signalled.load() == 0)
        return false;
    if (event->manualReset)
        return true;
    return event->signalled.exchange(0) != 0;
}

}

using namespace win32posix;

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR)
{
    EventObject* event = new (std::nothrow) EventObject();
    if (event == nullptr)
        return nullptr;
    initObject(event, ObjectType::Event);
    event->manualReset = bManualReset != FALSE;
    event->signalled.store(bInitialState != FALSE ? 1 : 0);
    return event;
}

BOOL WINAPI SetEvent(HANDLE hEvent)
{
    EventObject* event = objectFromHandleAs<EventObject>(hEvent, ObjectType::Event);
    if (event == nullptr)
        return FALSE;
    // The waiter this signal releases may close the handle at once; the
    // reference keeps the object alive until the wake-up is done.
    retainObject(event);
    event->signalled.store(1);
    wakeWaiters(event);
    releaseObject(event);
    return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE hEvent)
{
    EventObject* event = objectFromHandleAs<EventObject>(hEvent, ObjectType::Event);
    if (event == nullptr)
        return FALSE;
    event->signalled.store(0);
    return TRUE;
}

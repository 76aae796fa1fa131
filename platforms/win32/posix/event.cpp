#include "platforms/win32/posix/layer_call.h"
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

void signalEvent(EventObject* event)
{
    event->signalled.store(1);
    wakeWaiters(event);
}

}

using namespace win32posix;

HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR)
{
    LayerCall call;
    EventObject* event = new (std::nothrow) EventObject();
    if (event == nullptr)
        return nullptr;
    event->manualReset = bManualReset != FALSE;
    event->signalled.store(bInitialState != FALSE ? 1 : 0);
    HANDLE handle = openObjectHandle(event, ObjectType::Event);
    if (handle == nullptr)
        delete event;
    return handle;
}

BOOL WINAPI SetEvent(HANDLE hEvent)
{
    LayerCall call;
    // The waiter this signal releases may close the handle at once; the
    // reference keeps the object alive until the wake-up is done.
    HandleReference<EventObject> event(hEvent, ObjectType::Event);
    if (!event)
        return FALSE;
    signalEvent(event.get());
    return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE hEvent)
{
    LayerCall call;
    HandleReference<EventObject> event(hEvent, ObjectType::Event);
    if (!event)
        return FALSE;
    event->signalled.store(0);
    return TRUE;
}

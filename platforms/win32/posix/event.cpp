#include "platforms/win32/posix/layer_call.h"
#include "platforms/win32/posix/object.h"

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
    return createObjectHandle<EventObject>(ObjectType::Event, [&](EventObject* event) {
        event->manualReset = bManualReset != FALSE;
        event->signalled.store(bInitialState != FALSE ? 1 : 0);
    });
}

BOOL WINAPI SetEvent(HANDLE hEvent)
{
    LayerCall call;
    // The waiter this signal releases may close the handle at once; the
    // reference changeObject holds keeps the object alive until the wake-up
    // is done.
    return changeObject<EventObject>(hEvent, ObjectType::Event, signalEvent);
}

BOOL WINAPI ResetEvent(HANDLE hEvent)
{
    LayerCall call;
    return changeObject<EventObject>(hEvent, ObjectType::Event, [](EventObject* event) { event->signalled.store(0); });
}

/*
 * Where a terminated thread ends, and how.
 *
 * TerminateThread's target may have been stopped anywhere: in its own code,
 * or halfway through one of this layer's calls (a ReleaseMutex that has freed
 * the mutex but not yet woken its waiters, a wait that has just taken a
 * handle reference). Two rules keep the end of such a thread harmless:
 *
 *  1. A thread never ends inside a layer call. Every call that changes the
 *     layer's state (handles, objects, thread records) is a LayerCall: it
 *     counts the calling thread's depth of layer calls. The suspend signal's
 *     handler ends a terminated thread only at depth 0; deeper, it lets the
 *     thread go on, and the thread finishes its call (the rest of a call only
 *     wakes, releases and gives back; a wait sees the termination and returns
 *     without keeping a mutex or an event's signal it took) and ends when it
 *     leaves the outermost call. So the layer's locks, references and waiter
 *     entries are never left half-made.
 *  2. A thread ends without unwinding its stack: it jumps back to the start of
 *     its thread (siglongjmp to the exit point runThread set) and returns
 *     from there. Unwinding from an arbitrary point is not safe: a forced
 *     unwind that meets a noexcept frame (any destructor) calls
 *     std::terminate and aborts the process, and one that meets code without
 *     unwind tables stops there. The jump skips the frames of the thread's
 *     own code without running their clean-up, as Win32's TerminateThread
 *     does; by rule 1 none of the skipped frames is the layer's.
 *
 * Parking a terminated thread for good instead would keep its stack and its
 * thread record until the process ends, so a node that stops and starts
 * tasks would run out of both.
 *
 * What the thread's own code holds stays held: a task must not be terminated
 * while it holds a mutex, or while it is inside the C library's locking
 * functions (stdio, malloc). The node never stops a task inside a critical
 * section, and its tasks other than the host server do no such calls.
 */
#ifndef WIN32POSIX_LAYER_CALL_H
#define WIN32POSIX_LAYER_CALL_H

#include "platforms/win32/posix/thread_control.h"

namespace win32posix {

// Marks the calling thread as inside a layer call for as long as it lives.
// Declare it first in every entry point that changes the layer's state, so
// that it is destroyed after everything else the call holds. A terminated
// thread ends when it enters or leaves its outermost layer call.
class LayerCall {
public:
    LayerCall();
    ~LayerCall();
    LayerCall(const LayerCall&) = delete;
    LayerCall& operator=(const LayerCall&) = delete;

private:
    ThreadControl* self_;
};

// Ends the calling thread self when TerminateThread asked for it and it is
// not inside a layer call; returns otherwise. Called by the suspend signal's
// handler after the thread has been let go; async-signal-safe.
void endIfTerminatedOutsideLayer(ThreadControl* self);

// Counts the calling thread self as inside a layer call until it ends: the
// end of a thread, which gives back its records, is not to be cut short.
// Called first when a thread made by CreateThread ends.
void enterLayerForGood(ThreadControl* self);

// True when the thread can be ended by TerminateThread: it was made by
// CreateThread, which gives it the exit point the end jumps to.
bool canBeTerminated(const ThreadControl* thread);

}

#endif

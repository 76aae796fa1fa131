/*
 * The layer's record of one thread: the futex words its waits, suspensions and
 * termination go through. Records live in a static pool and are never freed,
 * so a setter that read a waiter's record just before that thread left its
 * wait touches valid memory (at worst it wakes the record's next owner, whose
 * waits re-check their condition).
 */
#ifndef WIN32POSIX_THREAD_CONTROL_H
#define WIN32POSIX_THREAD_CONTROL_H

#include "platforms/win32/posix/futex.h"
#include "fennic/detail/win32_subset.h"

#include <cstddef>

namespace win32posix {

struct ThreadObject;

// Bits of ThreadControl::state.
constexpr uint32_t kSuspendCountMask = 0xFF; // holds MAXIMUM_SUSPEND_COUNT
constexpr uint32_t kParked = 1u << 8;        // stopped, sleeping on its suspend count
constexpr uint32_t kTerminating = 1u << 9;   // TerminateThread asked it to end
constexpr uint32_t kExited = 1u << 10;       // past its last wait point, about to end

// Threads that may use the layer at the same time: a node has a few dozen
// (tasks, interrupt threads, the scheduler and the main thread); the rest is
// head room for test programs.
constexpr size_t kMaxThreads = 512;

struct alignas(64) ThreadControl {
    FutexWord wake;  // bumped by every set that finds the thread waiting; its waits sleep on it
    FutexWord state; // suspend count and the bits above; suspensions sleep on it
    FutexWord tid;   // kernel thread id, published by the thread when it starts
    std::atomic<uint32_t> layerDepth; // layer calls the thread is inside (layer_call.h); its own only
    std::atomic<uint32_t> claimed;
    DWORD id;             // GetCurrentThreadId
    ThreadObject* object; // the handle's object; null for threads not made by CreateThread
};

// Takes a free record from the pool, with state 0 and a fresh id; null when
// all are in use. Called when a thread is created.
ThreadControl* claimThreadControl();

// Gives a record back to the pool. Called when nothing refers to it any more.
void releaseThreadControl(ThreadControl* control);

// The calling thread's record. A thread not made by CreateThread claims one
// on its first call and gives it back when it ends. Any thread.
ThreadControl* currentThread();

// The calling thread's record if it has one already, else null; claims
// nothing, so it is safe while static objects are still being constructed.
// Any thread.
ThreadControl* currentThreadIfKnown();

// Makes control the calling thread's record, or forgets it (null). Called by
// a thread made by CreateThread when it starts and when it ends.
void bindCurrentThread(ThreadControl* control);

// The real-time signal that stops a thread for SuspendThread.
int suspendSignal();

// Installs the suspend signal's handler once. Called before any thread is
// created, so that every thread that can be suspended has it.
void installSuspendHandler();

// Blocks or unblocks the suspend signal in the calling thread.
void blockSuspendSignal();
void unblockSuspendSignal();

// Holds the calling thread while its suspend count is above 0 (marked
// kParked, so that suspenders know it has stopped), and returns early when it
// is terminated: the caller ends it where that is safe (layer_call.h). Called
// from the suspend signal's handler, at the start of a thread and by
// SuspendThread on the calling thread; async-signal-safe.
void parkWhileSuspended(ThreadControl* self);

// True once TerminateThread has been called on self.
bool terminationRequested(const ThreadControl* self);

}

#endif

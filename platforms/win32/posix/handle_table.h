/*
 * The handle table: a handle names a slot of a fixed table and the slot's
 * generation when the handle was made. Closing a handle clears its slot's
 * open flag, and freeing the slot (when the object's last reference goes)
 * moves it to the next generation, so a closed or stale handle is refused
 * without its object's memory ever being read, even after the slot holds
 * another object.
 *
 * Each slot keeps its object's reference count in the same atomic word as
 * its generation and open flag, so a lookup checks the handle and takes a
 * reference in one compare-and-swap: no lock, nothing a stopped thread could
 * hold. Slots are static; nothing here allocates.
 */
#ifndef WIN32POSIX_HANDLE_TABLE_H
#define WIN32POSIX_HANDLE_TABLE_H

#include "platforms/win32/posix/thread_control.h"

#include <cstdint>

namespace win32posix {

struct Object;

// Handles open at once: eight per thread record the layer can hold, far more
// than a node's tasks, interrupts and their events need; the rest is head
// room for test programs.
constexpr uint32_t kMaxHandles = 8 * kMaxThreads;

// Enters object into a free slot with one reference, its handle's, and gives
// the handle; null when every slot is in use. Any thread.
HANDLE enterHandle(Object* object);

// The object of an open handle with a reference taken; null for a handle that
// names no open slot of its generation. Any thread.
Object* lookUpHandle(HANDLE handle);

// Closes an open handle and drops its reference; false for a handle that
// names no open slot of its generation (closed twice, stale, or made up).
bool closeHandleSlot(HANDLE handle);

// Adds or drops a reference of an object in the table; the caller holds one.
// The last drop frees the slot for the next generation and then destroys the
// object (destroyObject). Any thread.
void retainSlot(uint32_t slot);
void releaseSlot(uint32_t slot, Object* object);

// Slots that hold an object: open handles and objects still referenced after
// their handle was closed. A program that closes what it opens and whose
// threads have ended comes back to the figure it started with. Any thread.
uint32_t slotsInUse();

}

#endif

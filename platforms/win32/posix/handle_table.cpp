#include "platforms/win32/posix/handle_table.h"

#include "platforms/win32/posix/object.h"

namespace win32posix {

// A slot's state word: the generation in the high half; the open flag (the
// handle may be used) and the reference count in the low half. A slot with
// no references is free.
constexpr int kGenerationShift = 32;
constexpr uint64_t kOpen = uint64_t{1} << 31;
constexpr uint64_t kReferenceMask = kOpen - 1;
constexpr uint64_t kLowHalf = (uint64_t{1} << kGenerationShift) - 1;

// A handle is the slot's generation in its high half and the slot's index
// plus one in its low half: never null, never one of the pseudo handles.
static_assert(sizeof(HANDLE) >= sizeof(uint64_t), "a handle carries a slot index and a generation");
static_assert(kMaxHandles < kLowHalf, "slot indexes fit the low half of a handle");

// Constant-initialised, so that handles can be made before main (by other
// objects' constructors) in any order.
struct HandleSlot {
    std::atomic<uint64_t> state{0};
    std::atomic<Object*> object{nullptr};
};

static HandleSlot gSlots[kMaxHandles];
// Where the search for a free slot starts: going round the table reuses a
// slot as late as possible.
static std::atomic<uint32_t> gNextSlot{0};

static uint64_t generationOf(uint64_t state)
{
    return state >> kGenerationShift;
}

static HANDLE makeHandle(uint32_t slot, uint64_t generation)
{
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(generation << kGenerationShift | (slot + 1)));
}

// The slot a handle names and the generation it was made in; false when its
// index is outside the table.
static bool decodeHandle(HANDLE handle, uint32_t* slot, uint64_t* generation)
{
    uint64_t value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
    uint64_t index = value & kLowHalf;
    if (index == 0 || index > kMaxHandles)
        return false;
    *slot = static_cast<uint32_t>(index - 1);
    *generation = generationOf(value);
    return true;
}

// Takes a free slot for one reference, not yet open: lookups refuse it until
// its object is in place.
static bool claimSlot(uint32_t slot, uint64_t* generation)
{
    uint64_t state = gSlots[slot].state.load();
    if ((state & kReferenceMask) != 0)
        return false;
    if (!gSlots[slot].state.compare_exchange_strong(state, state + 1))
        return false;
    *generation = generationOf(state);
    return true;
}

HANDLE enterHandle(Object* object)
{
    uint32_t start = gNextSlot.fetch_add(1, std::memory_order_relaxed);
    for (uint32_t step = 0; step < kMaxHandles; ++step) {
        uint32_t slot = (start + step) % kMaxHandles;
        uint64_t generation;
        if (!claimSlot(slot, &generation))
            continue;
        object->handleSlot = slot;
        gSlots[slot].object.store(object);
        gSlots[slot].state.fetch_or(kOpen);
        return makeHandle(slot, generation);
    }
    return nullptr;
}

// Changes the state of the open slot a handle names in one compare-and-swap,
// so that the check of generation and open flag and the change are one step;
// false, nothing changed, when the handle names no open slot of its generation.
template <typename Change>
static bool changeOpenSlot(HANDLE handle, Change change, uint32_t* slot)
{
    uint64_t generation;
    if (!decodeHandle(handle, slot, &generation))
        return false;
    uint64_t state = gSlots[*slot].state.load();
    do {
        if (generationOf(state) != generation || (state & kOpen) == 0)
            return false;
    } while (!gSlots[*slot].state.compare_exchange_weak(state, change(state)));
    return true;
}

Object* lookUpHandle(HANDLE handle)
{
    uint32_t slot;
    if (!changeOpenSlot(handle, [](uint64_t state) { return state + 1; }, &slot))
        return nullptr;
    return gSlots[slot].object.load();
}

bool closeHandleSlot(HANDLE handle)
{
    uint32_t slot;
    if (!changeOpenSlot(handle, [](uint64_t state) { return state & ~kOpen; }, &slot))
        return false;
    // The handle's own reference keeps the object in place until here.
    releaseSlot(slot, gSlots[slot].object.load());
    return true;
}

void retainSlot(uint32_t slot)
{
    gSlots[slot].state.fetch_add(1);
}

void releaseSlot(uint32_t slot, Object* object)
{
    uint64_t state = gSlots[slot].state.load();
    uint64_t next;
    do {
        // An open slot still holds its handle's reference, so the last one
        // goes only once the handle is closed; it frees the slot for the next
        // generation.
        next = (state & kReferenceMask) == 1 ? (generationOf(state) + 1) << kGenerationShift : state - 1;
    } while (!gSlots[slot].state.compare_exchange_weak(state, next));
    if ((next & kReferenceMask) == 0)
        destroyObject(object);
}

uint32_t slotsInUse()
{
    uint32_t used = 0;
    for (const HandleSlot& slot : gSlots) {
        if ((slot.state.load(std::memory_order_relaxed) & kReferenceMask) != 0)
            ++used;
    }
    return used;
}

}

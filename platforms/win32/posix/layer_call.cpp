#include "platforms/win32/posix/layer_call.h"

#include "platforms/win32/posix/object.h"

namespace win32posix {

// Jumps to the exit point of the calling thread self, which runThread set
// before the thread could be stopped; the thread then ends as if its start
// routine had returned. Only at layer depth 0 (layer_call.h).
[[noreturn]] static void endTerminatedThread(ThreadControl* self)
{
    siglongjmp(self->object->exitPoint, 1);
}

// Only the thread itself changes its depth, so a plain load and store do:
// no read-modify-write is needed, and the handler that reads it runs on the
// same thread.
static uint32_t layerDepthOf(const ThreadControl* self)
{
    return self->layerDepth.load(std::memory_order_relaxed);
}

static void setLayerDepth(ThreadControl* self, uint32_t depth)
{
    self->layerDepth.store(depth, std::memory_order_relaxed);
}

static bool mustEnd(const ThreadControl* self)
{
    return terminationRequested(self) && layerDepthOf(self) == 0;
}

// A thread without a record yet was not made by CreateThread (that binds the
// record before the thread's own code runs), so it cannot be terminated and
// has no depth to count; claiming a record for it here would also touch the
// record pool from static constructors that run before the pool's own.
LayerCall::LayerCall() : self_(currentThreadIfKnown())
{
    if (self_ == nullptr)
        return;
    if (mustEnd(self_))
        endTerminatedThread(self_);
    setLayerDepth(self_, layerDepthOf(self_) + 1);
    // The handler must see the depth raised before the call changes anything.
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

LayerCall::~LayerCall()
{
    if (self_ == nullptr)
        return;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    setLayerDepth(self_, layerDepthOf(self_) - 1);
    if (mustEnd(self_))
        endTerminatedThread(self_);
}

void enterLayerForGood(ThreadControl* self)
{
    setLayerDepth(self, layerDepthOf(self) + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void endIfTerminatedOutsideLayer(ThreadControl* self)
{
    if (mustEnd(self))
        endTerminatedThread(self);
}

bool canBeTerminated(const ThreadControl* thread)
{
    return thread->object != nullptr;
}

}

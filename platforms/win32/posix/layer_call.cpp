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

static bool mustEnd(const ThreadControl* self)
{
    return terminationRequested(self) && self->layerDepth.load(std::memory_order_relaxed) == 0;
}

LayerCall::LayerCall() : self_(currentThread())
{
    if (mustEnd(self_))
        endTerminatedThread(self_);
    self_->layerDepth.fetch_add(1, std::memory_order_relaxed);
    // The handler runs on this same thread: it must see the depth raised
    // before the call changes anything.
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

LayerCall::~LayerCall()
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    self_->layerDepth.fetch_sub(1, std::memory_order_relaxed);
    if (mustEnd(self_))
        endTerminatedThread(self_);
}

void endIfTerminatedOutsideLayer(ThreadControl* self)
{
    if (mustEnd(self))
        endTerminatedThread(self);
}

bool canBeTerminated(const ThreadControl* thread) { return thread->object != nullptr; }

} // namespace win32posix

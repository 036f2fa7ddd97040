/*
 * Holds one process-wide switch and answers two questions about the calling thread's current
 * context. Neither answer consults the switch, and without a current context both are false.
 */
#include "platform/gl/UnseenFrames.h"

#include "platform/gl/EAGLContext.h"

#include <atomic>

namespace platform::gl {

namespace {

std::atomic<bool> g_unseenFramesSkippable{false};

} // namespace

void SetUnseenFramesSkippable(bool skippable) {
    // Release pairs with the acquire load: a thread that reads the new value also sees what was
    // written before it.
    g_unseenFramesSkippable.store(skippable, std::memory_order_release);
}

bool UnseenFramesSkippable() {
    return g_unseenFramesSkippable.load(std::memory_order_acquire);
}

bool DrawLandsInUnseenFrame() {
    const EAGLContext* context = EAGLContext::currentContext();
    return context != nullptr && context->drawsIntoUnseenFrame();
}

bool ComingFrameUnseen() {
    const EAGLContext* context = EAGLContext::currentContext();
    return context != nullptr && context->presentsUnseenFrame();
}

} // namespace platform::gl

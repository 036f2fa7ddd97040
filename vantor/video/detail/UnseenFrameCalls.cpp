#include "vantor/video/detail/UnseenFrameCalls.h"

#include "platform/gl/UnseenFrames.h"

namespace vantor::video::detail {

namespace {

// Whether the framebuffer bound on this thread is a target read only within its frame.
thread_local bool t_boundTargetReadWithinFrame = false;

// A call into the layer's own unseen frame, or into a target whose picture only that unseen frame reads.
bool callLandsInUnseenFrame() {
    if (t_boundTargetReadWithinFrame) {
        return platform::gl::ComingFrameUnseen();
    }
    return platform::gl::DrawLandsInUnseenFrame();
}

// The loaded entry points of one API, which the gates call for every frame that is seen.
template <bool FixedFunction> struct SUnseenFrameGates {
    static inline void (*loadedClear)(GLbitfield) = nullptr;
    static inline void (*loadedDrawArrays)(GLenum, GLint, GLsizei) = nullptr;
    static inline void (*loadedDrawElements)(GLenum, GLsizei, GLenum, const void*) = nullptr;

    static void clear(GLbitfield mask) {
        if (!callLandsInUnseenFrame()) {
            loadedClear(mask);
        }
    }
    static void drawArrays(GLenum mode, GLint first, GLsizei count) {
        if (!callLandsInUnseenFrame()) {
            loadedDrawArrays(mode, first, count);
        }
    }
    static void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
        if (!callLandsInUnseenFrame()) {
            loadedDrawElements(mode, count, type, indices);
        }
    }

    static void route(SGLFunctions& functions) {
        if (functions.clear != nullptr && functions.clear != &clear) {
            loadedClear = functions.clear;
            functions.clear = &clear;
        }
        if (functions.drawArrays != nullptr && functions.drawArrays != &drawArrays) {
            loadedDrawArrays = functions.drawArrays;
            functions.drawArrays = &drawArrays;
        }
        if (functions.drawElements != nullptr && functions.drawElements != &drawElements) {
            loadedDrawElements = functions.drawElements;
            functions.drawElements = &drawElements;
        }
    }
};

} // namespace

void setBoundTargetReadWithinFrame(bool withinFrame) {
    t_boundTargetReadWithinFrame = withinFrame;
}

void routeDrawsAroundUnseenFrames(SGLFunctions& functions, bool fixedFunction) {
    if (!platform::gl::UnseenFramesSkippable()) {
        return;
    }
    if (fixedFunction) {
        SUnseenFrameGates<true>::route(functions);
    } else {
        SUnseenFrameGates<false>::route(functions);
    }
}

} // namespace vantor::video::detail

#include "vantor/video/detail/UnseenFrameCalls.h"

#include "platform/gl/UnseenFrames.h"

namespace vantor::video::detail {

namespace {

// The loaded entry points of one API, which the gates call for every frame that is seen.
template <bool FixedFunction> struct SUnseenFrameGates {
    static inline void (*loadedClear)(GLbitfield) = nullptr;
    static inline void (*loadedDrawArrays)(GLenum, GLint, GLsizei) = nullptr;
    static inline void (*loadedDrawElements)(GLenum, GLsizei, GLenum, const void*) = nullptr;

    static void clear(GLbitfield mask) {
        if (!platform::gl::DrawLandsInUnseenFrame()) {
            loadedClear(mask);
        }
    }
    static void drawArrays(GLenum mode, GLint first, GLsizei count) {
        if (!platform::gl::DrawLandsInUnseenFrame()) {
            loadedDrawArrays(mode, first, count);
        }
    }
    static void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
        if (!platform::gl::DrawLandsInUnseenFrame()) {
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

#pragma once

#include "vantor/video/detail/SGLFunctions.h"

namespace vantor::video::detail {

// The OpenGL ES 1.1 entry points: the same operations, framebuffer, render-buffer, mipmap and separate-blend
// ones in their OES forms, and the fixed-function pipeline. Loaded on first use; process-wide.
class CFixedGLFunctionPointerSet {
public:
    static constexpr bool kFixedFunction = true;

    static SGLFunctions& functions();
};

} // namespace vantor::video::detail

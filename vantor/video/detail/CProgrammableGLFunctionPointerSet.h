#pragma once

#include "vantor/video/detail/SGLFunctions.h"

namespace vantor::video::detail {

// The OpenGL ES 2.0 entry points: the core framebuffer, render-buffer, mipmap and separate-blend functions
// and everything else the OpenGL ES 2.0 driver calls. Loaded on first use; process-wide.
class CProgrammableGLFunctionPointerSet {
public:
    static constexpr bool kFixedFunction = false;

    // Defined here so that the driver's draw path reaches the table without a call.
    static SGLFunctions& functions() {
        static SGLFunctions loaded = load();
        return loaded;
    }

private:
    static SGLFunctions load();
};

} // namespace vantor::video::detail

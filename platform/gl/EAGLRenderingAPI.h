#pragma once

namespace platform::gl {

// The OpenGL ES API a context speaks.
enum class EAGLRenderingAPI : int {
    OpenGLES1 = 1,
    OpenGLES2 = 2,
};

} // namespace platform::gl

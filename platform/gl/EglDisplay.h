#pragma once

#include <EGL/egl.h>

namespace platform::gl {

// The process's one EGL display on Mesa's surfaceless platform. Contexts have no config and
// render into framebuffer objects only. Initialised on first use; lives until the process ends.
class EglDisplay {
public:
    // The display, or EGL_NO_DISPLAY when this machine offers none (tests then skip).
    static EGLDisplay Get();
    static bool IsAvailable() { return Get() != EGL_NO_DISPLAY; }
};

} // namespace platform::gl

/*
 * Opens the one EGL display of the process, on Mesa's surfaceless platform, which needs no window
 * system. Get opens it at the first call and checks for contexts without a config or surface,
 * which EAGLContext relies on. Any missing piece gives EGL_NO_DISPLAY.
 */
#include "platform/gl/EglDisplay.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform::gl {

namespace {

bool HasExtension(const char* extensions, const char* name) {
    if (extensions == nullptr) {
        return false;
    }
    const size_t length = std::strlen(name);
    // strstr also finds a name inside a longer one, so a hit counts only between spaces or the
    // ends of the string: "EGL_A" is not found in "EGL_AB". The search then goes on behind the
    // hit.
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + length, name)) {
        const bool startsWord = at == extensions || at[-1] == ' ';
        const bool endsWord = at[length] == '\0' || at[length] == ' ';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

EGLDisplay OpenSurfacelessDisplay() {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        std::fprintf(stderr, "platform/gl: EGL offers no surfaceless platform\n");
        return EGL_NO_DISPLAY;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        return EGL_NO_DISPLAY;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        std::fprintf(stderr, "platform/gl: cannot initialise the EGL display (0x%x)\n", eglGetError());
        return EGL_NO_DISPLAY;
    }
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!HasExtension(extensions, "EGL_KHR_no_config_context") ||
        !HasExtension(extensions, "EGL_KHR_surfaceless_context")) {
        std::fprintf(stderr, "platform/gl: EGL lacks config-less or surfaceless contexts\n");
        return EGL_NO_DISPLAY;
    }
    return display;
}

} // namespace

// Threads that call together wait for one opening. A failure is kept too: later calls return
// EGL_NO_DISPLAY without another try.
EGLDisplay EglDisplay::Get() {
    static std::once_flag once;
    static EGLDisplay display = EGL_NO_DISPLAY;
    std::call_once(once, [] { display = OpenSurfacelessDisplay(); });
    return display;
}

} // namespace platform::gl

#include "platform/gl/FramebufferEntryPoints.h"

#include <EGL/egl.h>

namespace platform::gl {

namespace {

template <class Function>
bool Load(Function& function, const char* name) {
    function = reinterpret_cast<Function>(eglGetProcAddress(name));
    return function != nullptr;
}

} // namespace

bool FramebufferEntryPoints::load(EAGLRenderingAPI api) {
    const bool es1 = api == EAGLRenderingAPI::OpenGLES1;
    bool ok = true;
    ok &= Load(genFramebuffers, es1 ? "glGenFramebuffersOES" : "glGenFramebuffers");
    ok &= Load(deleteFramebuffers, es1 ? "glDeleteFramebuffersOES" : "glDeleteFramebuffers");
    ok &= Load(bindFramebuffer, es1 ? "glBindFramebufferOES" : "glBindFramebuffer");
    ok &= Load(framebufferRenderbuffer, es1 ? "glFramebufferRenderbufferOES" : "glFramebufferRenderbuffer");
    ok &= Load(checkFramebufferStatus, es1 ? "glCheckFramebufferStatusOES" : "glCheckFramebufferStatus");
    ok &= Load(renderbufferStorage, es1 ? "glRenderbufferStorageOES" : "glRenderbufferStorage");
    ok &= Load(getIntegerv, "glGetIntegerv");
    ok &= Load(readPixels, "glReadPixels");
    ok &= Load(pixelStorei, "glPixelStorei");
    ok &= Load(getError, "glGetError");
    ok &= Load(finish, "glFinish");
    return ok;
}

} // namespace platform::gl

/*
 * Fills a table of GL function pointers by looking names up through EGL at run time. Required
 * entries come first, under the names of the chosen API, and one missing entry makes the whole
 * load report false. The optional entries follow in a second step, which relies on the API the
 * first one remembered, so load has to run before loadOptional.
 */
#include "platform/gl/FramebufferEntryPoints.h"

#include <EGL/egl.h>

namespace platform::gl {

namespace {

// The pointer is assigned even when the lookup fails, so a failed entry ends up null rather than
// keeping an earlier value.
template <class Function> bool Load(Function& function, const char* name) {
    function = reinterpret_cast<Function>(eglGetProcAddress(name));
    return function != nullptr;
}

} // namespace

bool FramebufferEntryPoints::load(EAGLRenderingAPI api) {
    const bool es1 = api == EAGLRenderingAPI::OpenGLES1;
    bool ok = true;
    // The &= does not short-circuit: after one failure the remaining names are still looked up,
    // and ok stays false.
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
    ok &= Load(genRenderbuffers, es1 ? "glGenRenderbuffersOES" : "glGenRenderbuffers");
    ok &= Load(deleteRenderbuffers, es1 ? "glDeleteRenderbuffersOES" : "glDeleteRenderbuffers");
    ok &= Load(bindRenderbuffer, es1 ? "glBindRenderbufferOES" : "glBindRenderbuffer");
    ok &= Load(getRenderbufferParameteriv, es1 ? "glGetRenderbufferParameterivOES" : "glGetRenderbufferParameteriv");
    ok &= Load(getFramebufferAttachmentParameteriv,
               es1 ? "glGetFramebufferAttachmentParameterivOES" : "glGetFramebufferAttachmentParameteriv");
    ok &= Load(getString, "glGetString");
    m_es1 = es1;
    return ok;
}

void FramebufferEntryPoints::loadOptional(int majorVersion, bool hasDiscardExtension) {
    // The loader answers a dispatch stub for any name, so what the context offers is decided from
    // its version and extensions, not from the lookup.
    renderbufferStorageMultisample = nullptr;
    blitFramebuffer = nullptr;
    discardFramebuffer = nullptr;
    // Both conditions count: after a load for OpenGL ES 1 these two stay null whatever version is
    // passed.
    if (!m_es1 && majorVersion >= 3) {
        Load(renderbufferStorageMultisample, "glRenderbufferStorageMultisample");
        Load(blitFramebuffer, "glBlitFramebuffer");
    }
    if (hasDiscardExtension) {
        Load(discardFramebuffer, "glDiscardFramebufferEXT");
    }
}

} // namespace platform::gl

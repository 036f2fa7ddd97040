/*
 * Builds an OpenGL ES context that draws into its own framebuffer object. create makes the context
 * current before the constructor runs, since the constructor issues GL calls at once, and returns
 * null when the display, the context or making it current fails. The destructor makes the context
 * current again to delete its objects and leaves the thread with none.
 */
#include "tests/support/GLTestContext.h"

#include "platform/gl/EglDisplay.h"
#include "platform/gl/FramebufferEntryPoints.h"

namespace tests {

using GL = platform::gl::FramebufferEntryPoints;

std::unique_ptr<GLTestContext> GLTestContext::create(platform::gl::EAGLRenderingAPI api, int width, int height) {
    if (!platform::gl::EglDisplay::IsAvailable()) {
        return nullptr;
    }
    std::unique_ptr<platform::gl::EAGLContext> context = platform::gl::EAGLContext::initWithAPI(api);
    if (context == nullptr || !platform::gl::EAGLContext::setCurrentContext(context.get())) {
        return nullptr;
    }
    // The constructor is private, so std::make_unique can't call it.
    return std::unique_ptr<GLTestContext>(new GLTestContext(std::move(context), width, height));
}

GLTestContext::GLTestContext(std::unique_ptr<platform::gl::EAGLContext> context, int width, int height)
    : m_context(std::move(context)), m_width(width), m_height(height) {
    const GL& gl = m_context->gl();
    gl.genFramebuffers(1, &m_framebuffer);
    gl.bindFramebuffer(GL::kFramebuffer, m_framebuffer);
    gl.genRenderbuffers(2, m_renderbuffers);
    gl.bindRenderbuffer(GL::kRenderbuffer, m_renderbuffers[0]);
    gl.renderbufferStorage(GL::kRenderbuffer, GL::kRgba8, width, height);
    gl.framebufferRenderbuffer(GL::kFramebuffer, GL::kColorAttachment0, GL::kRenderbuffer, m_renderbuffers[0]);
    gl.bindRenderbuffer(GL::kRenderbuffer, m_renderbuffers[1]);
    gl.renderbufferStorage(GL::kRenderbuffer, GL::kDepth24Stencil8, width, height);
    // One packed buffer serves both attachment points, because OpenGL ES 2.0 has no combined depth
    // and stencil attachment.
    gl.framebufferRenderbuffer(GL::kFramebuffer, GL::kDepthAttachment, GL::kRenderbuffer, m_renderbuffers[1]);
    gl.framebufferRenderbuffer(GL::kFramebuffer, GL::kStencilAttachment, GL::kRenderbuffer, m_renderbuffers[1]);
}

GLTestContext::~GLTestContext() {
    // Another context may have become current since; the names below mean something only in this
    // one.
    platform::gl::EAGLContext::setCurrentContext(m_context.get());
    const GL& gl = m_context->gl();
    gl.bindFramebuffer(GL::kFramebuffer, 0);
    gl.deleteFramebuffers(1, &m_framebuffer);
    gl.deleteRenderbuffers(2, m_renderbuffers);
    // Released here because m_context is destroyed right after this body.
    platform::gl::EAGLContext::setCurrentContext(nullptr);
}

} // namespace tests

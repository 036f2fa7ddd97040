#pragma once

#include "platform/gl/EAGLContext.h"

#include <memory>

namespace tests {

// An OpenGL ES context of one API, current on the calling thread for the life of the object, drawing into
// a framebuffer object of its own (colour, and packed depth and stencil): the surfaceless display has no
// window framebuffer. Null from create when this machine offers no EGL display; tests then skip.
class GLTestContext {
public:
    static std::unique_ptr<GLTestContext> create(platform::gl::EAGLRenderingAPI api, int width = 64, int height = 64);
    ~GLTestContext();
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    platform::gl::EAGLContext& context() const { return *m_context; }
    platform::gl::EAGLRenderingAPI api() const { return m_context->API(); }
    // The framebuffer object the context draws into; bound at creation.
    unsigned int framebuffer() const { return m_framebuffer; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // True for an OpenGL ES 2.0 request that Mesa answered with a 3.x context.
    bool isES3() const { return m_context->majorVersion() >= 3; }

private:
    GLTestContext(std::unique_ptr<platform::gl::EAGLContext> context, int width, int height);

    std::unique_ptr<platform::gl::EAGLContext> m_context;
    unsigned int m_framebuffer = 0;
    unsigned int m_renderbuffers[2] = {};
    int m_width;
    int m_height;
};

} // namespace tests

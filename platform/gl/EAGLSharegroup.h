#pragma once

#include "platform/gl/EAGLRenderingAPI.h"

#include <EGL/egl.h>

#include <mutex>
#include <vector>

namespace platform::gl {

// Contexts of one share group see the same textures, buffers and shaders (framebuffer objects are
// never shared). A group serves one API. New members share with any member still alive.
class EAGLSharegroup {
public:
    explicit EAGLSharegroup(EAGLRenderingAPI api) : m_api(api) {}

    EAGLRenderingAPI api() const { return m_api; }

    // A live member to share with, or EGL_NO_CONTEXT when the group is empty.
    EGLContext anyMember();
    void addMember(EGLContext context);
    void removeMember(EGLContext context);

private:
    EAGLRenderingAPI m_api;
    std::mutex m_lock;
    std::vector<EGLContext> m_members;
};

} // namespace platform::gl

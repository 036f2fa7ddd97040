/*
 * Keeps the EGL contexts of one share group in a locked list, in order of joining, so that a new
 * context can share with the one that has been there longest.
 */
#include "platform/gl/EAGLSharegroup.h"

#include <algorithm>

namespace platform::gl {

EGLContext EAGLSharegroup::anyMember() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_members.empty() ? EGL_NO_CONTEXT : m_members.front();
}

void EAGLSharegroup::addMember(EGLContext context) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_members.push_back(context);
}

void EAGLSharegroup::removeMember(EGLContext context) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_members.erase(std::remove(m_members.begin(), m_members.end(), context), m_members.end());
}

} // namespace platform::gl

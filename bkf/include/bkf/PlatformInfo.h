#pragma once

namespace platform::gl {
class EAGLContext;
}

namespace bkf {

// What the application delegate tells the framework about the platform objects it made.
struct PlatformInfo {
    static constexpr int kMaxSharedContexts = 1;

    void* platformHandle = nullptr;
    union Handles {
        void* handles[8];
    } handles{};
    // Extra contexts in the main context's share group, owned by the delegate.
    platform::gl::EAGLContext* sharedContexts[kMaxSharedContexts] = {};
};

} // namespace bkf

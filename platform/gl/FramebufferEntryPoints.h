#pragma once

#include "platform/gl/EAGLRenderingAPI.h"

#include <KHR/khrplatform.h>

namespace platform::gl {

// The few GL entry points the context stand-in itself calls, loaded through EGL for the context's
// API (OpenGL ES 1.1 names its framebuffer functions with the OES suffix).
struct FramebufferEntryPoints {
    using Enum = unsigned int;
    using Uint = unsigned int;
    using Int = int;
    using Sizei = int;

    void (*genFramebuffers)(Sizei, Uint*) = nullptr;
    void (*deleteFramebuffers)(Sizei, const Uint*) = nullptr;
    void (*bindFramebuffer)(Enum, Uint) = nullptr;
    void (*framebufferRenderbuffer)(Enum, Enum, Enum, Uint) = nullptr;
    Enum (*checkFramebufferStatus)(Enum) = nullptr;
    void (*renderbufferStorage)(Enum, Enum, Sizei, Sizei) = nullptr;
    void (*getIntegerv)(Enum, Int*) = nullptr;
    void (*readPixels)(Int, Int, Sizei, Sizei, Enum, Enum, void*) = nullptr;
    void (*pixelStorei)(Enum, Int) = nullptr;
    Enum (*getError)() = nullptr;
    void (*finish)() = nullptr;

    // False when an entry point is missing.
    bool load(EAGLRenderingAPI api);

    // GL values shared by both APIs (the OES forms have the same numbers).
    static constexpr Enum kFramebuffer = 0x8D40;
    static constexpr Enum kRenderbuffer = 0x8D41;
    static constexpr Enum kColorAttachment0 = 0x8CE0;
    static constexpr Enum kFramebufferComplete = 0x8CD5;
    static constexpr Enum kFramebufferBinding = 0x8CA6;
    static constexpr Enum kRenderbufferBinding = 0x8CA7;
    static constexpr Enum kRgba8 = 0x8058;
    static constexpr Enum kRgb565 = 0x8D62;
    static constexpr Enum kRgba = 0x1908;
    static constexpr Enum kUnsignedByte = 0x1401;
    static constexpr Enum kPackAlignment = 0x0D05;
};

} // namespace platform::gl

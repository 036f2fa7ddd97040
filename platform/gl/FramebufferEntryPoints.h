#pragma once

#include "platform/gl/EAGLRenderingAPI.h"

#include <KHR/khrplatform.h>

namespace platform::gl {

// The GL entry points of framebuffer handling, loaded through EGL for the context's API (OpenGL ES 1.1
// names its framebuffer functions with the OES suffix): what the context stand-in itself calls and
// what the views need to build, resolve and discard their framebuffers. The multisample ones exist
// only where the context can resolve (an OpenGL ES 3 context); elsewhere they stay null.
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
    void (*genRenderbuffers)(Sizei, Uint*) = nullptr;
    void (*deleteRenderbuffers)(Sizei, const Uint*) = nullptr;
    void (*bindRenderbuffer)(Enum, Uint) = nullptr;
    void (*getRenderbufferParameteriv)(Enum, Enum, Int*) = nullptr;
    void (*getFramebufferAttachmentParameteriv)(Enum, Enum, Enum, Int*) = nullptr;
    const unsigned char* (*getString)(Enum) = nullptr;
    // Optional: null where the context does not offer them.
    void (*renderbufferStorageMultisample)(Enum, Sizei, Enum, Sizei, Sizei) = nullptr;
    void (*blitFramebuffer)(Int, Int, Int, Int, Int, Int, Int, Int, Uint, Enum) = nullptr;
    void (*discardFramebuffer)(Enum, Sizei, const Enum*) = nullptr;

    // False when a required entry point is missing.
    bool load(EAGLRenderingAPI api);
    // The optional ones, for a context that is current and whose version and extensions are known.
    void loadOptional(int majorVersion, bool hasDiscardExtension);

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
    static constexpr Enum kReadFramebuffer = 0x8CA8;
    static constexpr Enum kDrawFramebuffer = 0x8CA9;
    static constexpr Enum kDepthAttachment = 0x8D00;
    static constexpr Enum kStencilAttachment = 0x8D20;
    static constexpr Enum kRenderbufferWidth = 0x8D42;
    static constexpr Enum kRenderbufferHeight = 0x8D43;
    static constexpr Enum kRenderbufferSamples = 0x8CAB;
    static constexpr Enum kAttachmentObjectType = 0x8CD0;
    static constexpr Enum kAttachmentObjectName = 0x8CD1;
    static constexpr Enum kDepthComponent16 = 0x81A5;
    static constexpr Enum kDepthComponent24 = 0x81A6;
    static constexpr Enum kDepth24Stencil8 = 0x88F0;
    static constexpr Enum kStencilIndex8 = 0x8D48;
    static constexpr Enum kMaxSamples = 0x8D57;
    static constexpr Enum kColorBufferBit = 0x4000;
    static constexpr Enum kNearest = 0x2600;
    static constexpr Enum kExtensions = 0x1F03;
    static constexpr Enum kVersion = 0x1F02;

private:
    bool m_es1 = false;
};

} // namespace platform::gl

#pragma once

#include "vantor/core/rect.h"
#include "vantor/video/SColor.h"

#include <cstdint>

namespace vantor::video::detail::driver {

// The driver-level render state: write masks, clear values, depth range and scissor.
struct SRenderState {
    // Bits of the flags word.
    static constexpr uint32_t kStencilMaskBits = 0x000000FF;
    static constexpr uint32_t kClearStencilShift = 8;
    static constexpr uint32_t kClearStencilBits = 0x0000FF00;
    static constexpr uint32_t kRedMask = 1u << 16;
    static constexpr uint32_t kGreenMask = 1u << 17;
    static constexpr uint32_t kBlueMask = 1u << 18;
    static constexpr uint32_t kAlphaMask = 1u << 19;
    static constexpr uint32_t kDitherEnable = 1u << 20;
    static constexpr uint32_t kScissorEnable = 1u << 21;

    // Stencil mask 255, clear stencil 0, every colour written, dithering on, scissor off.
    uint32_t flags = 0x001F00FF;
    SColor clearColor;
    float depthRangeNear = 0.0f;
    float depthRangeFar = 1.0f;
    float clearDepth = 1.0f;
    core::rect<int> scissor;

    bool operator==(const SRenderState& other) const = default;

    uint32_t getStencilMask() const { return flags & kStencilMaskBits; }
    uint32_t getClearStencil() const { return (flags & kClearStencilBits) >> kClearStencilShift; }
    bool hasFlag(uint32_t bit) const { return (flags & bit) != 0; }
};

} // namespace vantor::video::detail::driver

#pragma once

#include "vantor/video/SColor.h"

#include <cstdint>

namespace vantor::video::detail::renderpass {

// The render state of one pass: four words of packed blend, stencil, depth, cull and polygon settings, then
// five floats. The defaults are the state of a new driver: blend ONE/ZERO, stencil mask 0xFF, depth test and
// writes on with less-or-equal, stencil function always, everything else off.
struct SRenderState {
    // A bit field of one word.
    struct SField {
        uint8_t word;
        uint8_t shift;
        uint8_t bits;
    };

    // Word 0. Blend factors index the blend factor table; the stencil values are 0 to 255.
    static constexpr SField kSourceColorFactor{0, 0, 4};
    static constexpr SField kDestinationColorFactor{0, 4, 4};
    static constexpr SField kSourceAlphaFactor{0, 8, 4};
    static constexpr SField kDestinationAlphaFactor{0, 12, 4};
    static constexpr SField kStencilReference{0, 16, 8};
    static constexpr SField kStencilMask{0, 24, 8};
    // Word 1. The blend equations sit in bits 0 to 5, which nothing else reads, so that they do not overlap
    // the stencil operations.
    static constexpr SField kColorEquation{1, 0, 3};
    static constexpr SField kAlphaEquation{1, 3, 3};
    static constexpr SField kDepthFunction{1, 6, 3};
    static constexpr SField kStencilFunction{1, 9, 3};
    static constexpr SField kStencilFail{1, 12, 3};
    static constexpr SField kStencilDepthFail{1, 15, 3};
    static constexpr SField kStencilPass{1, 18, 3};
    static constexpr SField kCullFace{1, 21, 2};
    static constexpr SField kPolygonMode{1, 23, 2};
    static constexpr SField kBlendEnable{1, 27, 1};
    static constexpr SField kCullEnable{1, 28, 1};
    static constexpr SField kFrontFace{1, 29, 1};
    static constexpr SField kDepthTestEnable{1, 30, 1};
    static constexpr SField kDepthWriteEnable{1, 31, 1};
    // Word 2. The two further polygon-offset enables only tell whether any offset is on.
    static constexpr SField kPolygonOffsetFill{2, 0, 1};
    static constexpr SField kPolygonOffsetEnables{2, 0, 3};
    static constexpr SField kAlphaToCoverage{2, 3, 1};
    static constexpr SField kSampleCoverage{2, 4, 1};
    static constexpr SField kSampleCoverageInvert{2, 5, 1};
    static constexpr SField kStencilTestEnable{2, 6, 1};

    // The floats.
    enum E_VALUE {
        EV_LINE_WIDTH,
        EV_POINT_SIZE,
        EV_POLYGON_OFFSET_FACTOR,
        EV_POLYGON_OFFSET_UNITS,
        EV_SAMPLE_COVERAGE
    };

    // Words 0 to 2 as above, word 3 the blend colour (red in the low byte).
    uint32_t words[4] = {0xFF000101, 0xC0000EC0, 0, 0};
    float values[5] = {1.0f, 1.0f, 0.0f, 1.0f, 1.0f};

    bool operator==(const SRenderState& other) const = default;

    uint32_t get(SField field) const { return (words[field.word] >> field.shift) & ((1u << field.bits) - 1); }
    void set(SField field, uint32_t value) {
        const uint32_t mask = ((1u << field.bits) - 1) << field.shift;
        words[field.word] = (words[field.word] & ~mask) | ((value << field.shift) & mask);
    }
    bool is(SField field) const { return get(field) != 0; }

    SColor getBlendColor() const { return SColor(words[3]); }
    void setBlendColor(SColor color) { words[3] = color.color; }
};

} // namespace vantor::video::detail::renderpass

#pragma once

#include <cstdint>

namespace vantor::video::detail::renderpass {

// The render state of one pass: four words of packed blend, stencil, depth, cull and polygon settings,
// then five floats. The defaults are the state of a new driver.
struct SRenderState {
    uint32_t words[4] = {0xFF000101, 0xC0000EC0, 0, 0};
    float values[5] = {1.0f, 1.0f, 0.0f, 1.0f, 1.0f};

    bool operator==(const SRenderState& other) const = default;
};

} // namespace vantor::video::detail::renderpass

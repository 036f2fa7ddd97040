#pragma once

#include <cstdint>

namespace vantor::video {

// What an attachment of an off-screen render target holds. A packed depth-stencil attachment is one object
// (of format EPF_DEPTH24_STENCIL8) in both the depth and the stencil slot.
enum E_RENDER_TARGET_ATTACHMENT : uint32_t {
    ERTA_COLOR = 0,
    ERTA_DEPTH = 1,
    ERTA_STENCIL = 2,
    ERTA_DEPTH_STENCIL = 3,
};

} // namespace vantor::video

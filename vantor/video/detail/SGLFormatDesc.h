#pragma once

#include <cstdint>

namespace vantor::video::detail {

// How the driver uploads and renders one pixel format on the device.
struct SGLFormatDesc {
    // The format image data is uploaded in (itself, or the format it is converted to first); EPF_UNKNOWN when
    // textures of this format cannot be created.
    uint16_t textureFormat = 49;
    // The format a render buffer or target asked for in this format is made with; EPF_UNKNOWN when none can.
    uint16_t renderFormat = 49;
    // glTexImage2D / glCompressedTexImage2D internal format, upload format and component type.
    uint32_t internalFormat = 0;
    uint32_t format = 0;
    uint32_t type = 0;
    // glRenderbufferStorage internal format; 0 when the format cannot back a render buffer.
    uint32_t renderbufferFormat = 0;
};

} // namespace vantor::video::detail

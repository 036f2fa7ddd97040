#pragma once

#include "vantor/video/E_PIXEL_FORMAT.h"
#include "vantor/video/E_TEXTURE_TYPE.h"

#include <cstdint>

namespace vantor::video {

// What a texture is: its kind, pixel format, memory layout and usage, size and flags.
struct STextureDesc {
    E_TEXTURE_TYPE type = ETT_2D;
    E_PIXEL_FORMAT format = EPF_UNKNOWN;
    uint32_t layout = 0; // 0 linear, 1 linear uniform pitch, 2 tiled 32, 3 swizzled, 4 raw
    uint32_t usage = 0;  // 0 static, 1 dynamic, 2 stream, 3 system
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1; // 3D textures only
    bool hasMipmaps = false;
    bool isRenderTarget = false;
    // The texture manager keeps a listed texture in its list of listed textures.
    bool listed = false;
};

} // namespace vantor::video

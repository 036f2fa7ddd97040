#pragma once

#include "vantor/video/E_PIXEL_FORMAT.h"
#include "vantor/video/E_TEXTURE_TYPE.h"

#include <cstdint>

namespace vantor::video {

// How a texture's pixels lie in memory. The OpenGL ES drivers take linear data, and swizzled data for PVRTC.
enum E_TEXTURE_LAYOUT : uint32_t {
    ETL_LINEAR = 0,
    ETL_LINEAR_UNIFORM_PITCH = 1, // every level keeps the row pitch of level 0
    ETL_TILED_32 = 2,
    ETL_SWIZZLED = 3,
    ETL_RAW = 4,
    ETL_COUNT = 5,
};

enum E_TEXTURE_USAGE : uint32_t {
    ETU_STATIC = 0,
    ETU_DYNAMIC = 1,
    ETU_STREAM = 2,
    ETU_SYSTEM = 3,
    ETU_COUNT = 4,
};

// The layouts' and usages' dump names in order, ended by a null entry.
inline const char* const* getTextureLayoutNames() {
    static const char* const names[ETL_COUNT + 1] = {
        "Linear", "Linear Uniform Pitch", "Tiled 32", "Swizzled", "PSP2 Raw", nullptr};
    return names;
}
inline const char* const* getTextureUsageNames() {
    static const char* const names[ETU_COUNT + 1] = {"Static", "Dynamic", "Stream", "System", nullptr};
    return names;
}

// What a texture is: its kind, pixel format, memory layout and usage, size and flags.
struct STextureDesc {
    E_TEXTURE_TYPE type = ETT_2D;
    E_PIXEL_FORMAT format = EPF_UNKNOWN;
    uint32_t layout = ETL_LINEAR; // an E_TEXTURE_LAYOUT
    uint32_t usage = ETU_STATIC;  // an E_TEXTURE_USAGE
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1; // 3D textures only
    bool hasMipmaps = false;
    bool isRenderTarget = false;
    // The texture manager keeps a listed texture in its list of listed textures.
    bool listed = false;
};

} // namespace vantor::video

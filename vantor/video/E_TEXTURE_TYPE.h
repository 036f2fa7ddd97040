#pragma once

#include <cstdint>

namespace vantor::video {

// Kinds of texture. A driver can create a kind when its capability bit 9 + kind is set.
enum E_TEXTURE_TYPE : uint32_t {
    ETT_1D = 0,
    ETT_2D = 1,
    ETT_3D = 2,
    ETT_CUBE_MAP = 3,
    ETT_RECTANGLE = 4,
    ETT_SHADOW_2D = 5,
    ETT_SHADOW_CUBE = 6,
    ETT_PROJECTION = 7,
    ETT_COUNT = 8,
    ETT_UNKNOWN = 255,
};

// The kind's name as messages and dumps print it; "unknown" for any value without a name.
const char* getTextureTypeName(uint32_t type);
// The kinds' names in order, ended by a null entry.
const char* const* getTextureTypeNames();

} // namespace vantor::video

#pragma once

#include <cstdint>

namespace vantor::video {

// What a texture coordinate outside 0 to 1 samples. The OpenGL ES drivers clamp every clamp mode to the edge.
enum E_TEXTURE_WRAP : uint8_t {
    ETW_REPEAT = 0,
    ETW_CLAMP = 1,
    ETW_CLAMP_TO_EDGE = 2,
    ETW_CLAMP_TO_BORDER = 3,
    ETW_MIRROR = 4,
    ETW_COUNT = 5,
};

// The wrap modes' dump names in order, ended by a null entry.
inline const char* const* getTextureWrapNames() {
    static const char* const names[ETW_COUNT + 1] = {"Repeat",          "Clamp",  "Clamp to Edge",
                                                     "Clamp to Border", "Mirror", nullptr};
    return names;
}

} // namespace vantor::video

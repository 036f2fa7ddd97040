#pragma once

#include <cstdint>

namespace vantor::video {

enum E_LIGHT_TYPE : uint8_t {
    ELT_POINT = 0,
    ELT_SPOT = 1,
    ELT_DIRECTIONAL = 2,
    ELT_AMBIENT = 3,
    ELT_COUNT = 4,
};

// The light types' dump names in order, ended by a null entry.
inline const char* const* getLightTypeNames() {
    static const char* const names[ELT_COUNT + 1] = {"Point", "Spot", "Directional", "Ambient", nullptr};
    return names;
}

} // namespace vantor::video

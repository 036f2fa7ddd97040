#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 136: a point light (25 bytes).
class CComponentLight : public TComponentData<CComponentLight, 136> {
public:
    // Each byte / 255 gives the same channel of the floating-point colour
    std::array<uint8_t, 4> color{};
    float value5 = 0.0f;
    // Attenuation: constant 1, linear 1 / radius
    float radius = 0.0f;
    int32_t value7 = 0;
    int32_t value8 = 0;
    float value9 = 0.0f;
    // The light is made but not attached to its object
    bool detached = false;

    static constexpr auto Fields() {
        using C = CComponentLight;
        return RecordFields<&C::color, &C::value5, &C::radius, &C::value7, &C::value8, &C::value9, &C::detached>();
    }
};

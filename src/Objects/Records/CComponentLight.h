#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 136: a point light (25 bytes).
class CComponentLight : public TComponentData<CComponentLight, 136> {
public:
    // Each byte / 255 gives the same channel of the floating-point colour
    std::array<uint8_t, 4> color{};
    // The light's intensity: the colour the shaders are given is the colour times this
    float colorMultiplier = 0.0f;
    // Attenuation: constant 1, linear 1 / radius
    float radius = 0.0f;
    // Kept on the light node for its renderer
    int32_t extraInt1 = 0;
    int32_t extraInt2 = 0;
    float extraValue = 0.0f;
    // The light is made but not attached to its object
    bool detached = false;

    static constexpr auto Fields() {
        using C = CComponentLight;
        return RecordFields<&C::color, &C::colorMultiplier, &C::radius, &C::extraInt1, &C::extraInt2, &C::extraValue,
                            &C::detached>();
    }
};

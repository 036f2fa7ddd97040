#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 138: the lens flare parameters (20 bytes); the object lives outside zones.
class CComponentLensFlareParams : public TComponentData<CComponentLensFlareParams, 138> {
public:
    // Uniform scale of the "sunGlow" node at full strength.
    float glowScale = 0.0f;
    // Distance of the "lensFlare" node in front of the camera.
    float flareDistance = 0.0f;
    // Scale of each flare element at full and at zero strength.
    float elementScaleFull = 0.0f;
    float elementScaleZero = 0.0f;
    // Change of the strength per second.
    float strengthRate = 0.0f;

    static constexpr auto Fields() {
        using C = CComponentLensFlareParams;
        return RecordFields<&C::glowScale, &C::flareDistance, &C::elementScaleFull, &C::elementScaleZero,
                            &C::strengthRate>();
    }
};

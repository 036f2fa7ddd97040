/*
 * Holds an irradiance volume's settings as plain values that start false or zero, and lists them
 * as member pointers through Fields().
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 154: an irradiance volume.
class CComponentIrradianceVolume : public TComponentData<CComponentIrradianceVolume, 154> {
public:
    bool flag1 = false;
    float value = 0.0f;
    bool flag2 = false;
    vantor::core::vector3df vector;

    static constexpr auto Fields() {
        using C = CComponentIrradianceVolume;
        // The list follows declaration order, so value stands between the two flags.
        return RecordFields<&C::flag1, &C::value, &C::flag2, &C::vector>();
    }
};

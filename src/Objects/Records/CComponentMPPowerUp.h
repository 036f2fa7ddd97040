#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 120: a multiplayer power-up.
class CComponentMPPowerUp : public TComponentData<CComponentMPPowerUp, 120> {
public:
    // Kinds 2 and 3 are treated apart
    int32_t kind = 0;
    // Added to a player's collision radius to give the touch distance
    int32_t pickUpRadius = 0;
    // Non-zero: a taken power-up comes back
    int32_t returns = 0;
    int32_t value4 = 0;
    int32_t value5 = 0;
    // Played on pick-up
    vantor::core::stringc sound;

    static constexpr auto Fields() {
        using C = CComponentMPPowerUp;
        return RecordFields<&C::kind, &C::pickUpRadius, &C::returns, &C::value4, &C::value5, &C::sound>();
    }
};

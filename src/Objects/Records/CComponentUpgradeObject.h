#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 115: a credit pick-up.
class CComponentUpgradeObject : public TComponentData<CComponentUpgradeObject, 115> {
public:
    // Base amount of credits given (times the difficulty's credit factor)
    int32_t credits = 0;
    // Pick-up distance added to the player's collision radius
    float radius = 0.0f;
    // Sound played at the pick-up; empty for none
    vantor::core::stringc sound;

    static constexpr auto Fields() {
        using C = CComponentUpgradeObject;
        return RecordFields<&C::credits, &C::radius, &C::sound>();
    }
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 99: a jump pad.
class CComponentJumpPad : public TComponentData<CComponentJumpPad, 99> {
public:
    // The player is thrown when closer than this
    float range = 0.0f;
    // Launch angle in degrees
    int32_t angle = 0;
    vantor::core::stringc sound;
    // The target point of the jump, looked up in the level
    int32_t targetId = 0;

    static constexpr auto Fields() {
        using C = CComponentJumpPad;
        return RecordFields<&C::range, &C::angle, &C::sound, &C::targetId>();
    }
};

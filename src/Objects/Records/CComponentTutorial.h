#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 60: the in-game message boxes and tutorial steps (template 67): an int, a float and eight ints.
class CComponentTutorial : public TComponentData<CComponentTutorial, 60> {
public:
    int32_t value1 = 0;
    // The distance (world units) the move step asks the player to walk.
    float moveDistance = 0.0f;
    // The object the move step turns the player towards, and the rotate step's target.
    int32_t facingObjectId = 0;
    // The rotate step's angles in whole degrees: towards the target, the first and the second angle to get
    // within; without a target, the turn to make.
    int32_t firstAngle = 0;
    int32_t secondAngle = 0;
    int32_t turnAngle = 0;
    // The shoot step's targets.
    std::array<int32_t, 3> targetIds{};
    int32_t value10 = 0;

    static constexpr auto Fields() {
        using C = CComponentTutorial;
        return RecordFields<&C::value1, &C::moveDistance, &C::facingObjectId, &C::firstAngle, &C::secondAngle,
                            &C::turnAngle, &C::targetIds, &C::value10>();
    }
};

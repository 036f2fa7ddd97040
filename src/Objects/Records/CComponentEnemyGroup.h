#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 39: puts its object into an enemy group of the AI controller.
class CComponentEnemyGroup : public TComponentData<CComponentEnemyGroup, 39> {
public:
    // A negative id puts the owner in no group
    int32_t groupId = 0;
    // Handed to the AI controller when this object creates the group
    bool groupFlagA = false;
    bool groupFlagB = false;

    static constexpr auto Fields() {
        using C = CComponentEnemyGroup;
        return RecordFields<&C::groupId, &C::groupFlagA, &C::groupFlagB>();
    }
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 142: the physics ragdoll of a character.
class CComponentPhysicsRagdoll : public TComponentData<CComponentPhysicsRagdoll, 142> {
public:
    bool flag1 = false;
    // The skeleton in the program-wide ragdoll settings
    int32_t skeletonIndex = 0;
    bool flag2 = false;
    std::array<float, 17> values{};
    vantor::core::stringc name;
    bool flag3 = false;

    static constexpr auto Fields() {
        using C = CComponentPhysicsRagdoll;
        return RecordFields<&C::flag1, &C::skeletonIndex, &C::flag2, &C::values, &C::name, &C::flag3>();
    }
};

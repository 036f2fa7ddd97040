#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 143: a physics object.
class CComponentPhysicsObject : public TComponentData<CComponentPhysicsObject, 143> {
public:
    std::array<bool, 3> flags1{};
    std::array<float, 4> values1{};
    int32_t value1 = 0;
    // Of the rigid body
    float mass = 0.0f;
    // Of the rigid body
    float friction = 0.0f;
    std::array<bool, 4> flags2{};
    float value2 = 0.0f;
    bool flag1 = false;
    std::array<float, 4> values2{};
    bool flag2 = false;
    float value3 = 0.0f;
    bool flag3 = false;
    float value4 = 0.0f;
    vantor::core::stringc name;

    static constexpr auto Fields() {
        using C = CComponentPhysicsObject;
        return RecordFields<&C::flags1, &C::values1, &C::value1, &C::mass, &C::friction, &C::flags2, &C::value2,
                            &C::flag1, &C::values2, &C::flag2, &C::value3, &C::flag3, &C::value4, &C::name>();
    }
};

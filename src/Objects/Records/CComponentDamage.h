#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A damage factor.
struct CContainerDamageFactor {
    int32_t value1 = 0;
    float value2 = 0.0f;

    static constexpr auto Fields() {
        return RecordFields<&CContainerDamageFactor::value1, &CContainerDamageFactor::value2>();
    }
};

// Type id 153: a destructible damage object. Its header has the fields of a base record, which the behaviour applies
// to its object.
class CComponentDamage : public TComponentData<CComponentDamage, 153> {
public:
    // Object id
    int32_t id = 0;
    vantor::core::vector3df position;
    // Euler angles in degrees
    vantor::core::vector3df rotation;
    vantor::core::vector3df scale;
    // Also makes the object active or inactive at start
    bool active = false;
    int32_t value1 = 0;
    int32_t value2 = 0;
    std::vector<CContainerDamageFactor> damageFactors;
    bool flag = false;
    int32_t value3 = 0;
    vantor::core::stringc name;

    static constexpr auto Fields() {
        using C = CComponentDamage;
        return RecordFields<&C::id, &C::position, &C::rotation, &C::scale, &C::active, &C::value1, &C::value2,
                            &C::damageFactors, &C::flag, &C::value3, &C::name>();
    }
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// How much of a damage zone's amount a template takes.
struct CContainerDamageFactor {
    int32_t templateId = 0;
    float factor = 0.0f;

    static constexpr auto Fields() {
        return RecordFields<&CContainerDamageFactor::templateId, &CContainerDamageFactor::factor>();
    }
};

// Type id 153: a damage zone. Its header has the fields of a base record, which the behaviour applies to
// its object.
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
    int32_t damagePerSecond = 0;
    // The kind of the damage records it deals
    int32_t damageKind = 0;
    // The first record of a template counts
    std::vector<CContainerDamageFactor> damageFactors;
    // Adds health instead of dealing damage
    bool heal = false;
    // Bit t set: objects of team t are affected; 0: every team
    int32_t teamMask = 0;
    vantor::core::stringc soundName;

    static constexpr auto Fields() {
        using C = CComponentDamage;
        return RecordFields<&C::id, &C::position, &C::rotation, &C::scale, &C::active, &C::damagePerSecond,
                            &C::damageKind, &C::damageFactors, &C::heal, &C::teamMask, &C::soundName>();
    }
};

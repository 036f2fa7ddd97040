/*
 * Pairs a string with three floats, zero by default, in one component record; Fields names both as
 * member pointers, string first.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 51: the player's mounted machine gun.
class CComponentPlayerMachineGunComponent : public TComponentData<CComponentPlayerMachineGunComponent, 51> {
public:
    vantor::core::stringc name;
    std::array<float, 3> values{};

    static constexpr auto Fields() {
        return RecordFields<&CComponentPlayerMachineGunComponent::name, &CComponentPlayerMachineGunComponent::values>();
    }
};

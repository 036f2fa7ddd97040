/*
 * Declares a component record of three floats, zero by default, and names that array for generic
 * code through Fields.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 54: the player's limited control.
class CComponentPlayerLimitedControlComponent : public TComponentData<CComponentPlayerLimitedControlComponent, 54> {
public:
    std::array<float, 3> values{};

    static constexpr auto Fields() { return RecordFields<&CComponentPlayerLimitedControlComponent::values>(); }
};

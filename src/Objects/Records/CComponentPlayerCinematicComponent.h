#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// Type id 55: the player during a cinematic.
class CComponentPlayerCinematicComponent : public TComponentData<CComponentPlayerCinematicComponent, 55> {
public:
    std::array<float, 2> values{};

    static constexpr auto Fields() { return RecordFields<&CComponentPlayerCinematicComponent::values>(); }
};

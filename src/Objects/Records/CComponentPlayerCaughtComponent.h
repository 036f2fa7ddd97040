#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 49: the player caught by an enemy.
class CComponentPlayerCaughtComponent : public TComponentData<CComponentPlayerCaughtComponent, 49> {
public:
    vantor::core::stringc name;

    static constexpr auto Fields() { return RecordFields<&CComponentPlayerCaughtComponent::name>(); }
};

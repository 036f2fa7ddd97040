#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 156: the player in a multiplayer match.
class CComponentPlayerMultiplayerComponent : public TComponentData<CComponentPlayerMultiplayerComponent, 156> {
public:
    int32_t value = 0;

    static constexpr auto Fields() { return RecordFields<&CComponentPlayerMultiplayerComponent::value>(); }
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 56: the player's sentinel mode, with an empty record.
class CComponentPlayerSentinelComponent : public TComponentData<CComponentPlayerSentinelComponent, 56> {
public:
    static constexpr auto Fields() { return RecordFields<>(); }
};

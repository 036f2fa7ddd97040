#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 102: a capture-the-flag flag (8 bytes).
class CComponentFlag : public TComponentData<CComponentFlag, 102> {
public:
    // Added to a player's collision radius to give the touch distance
    float pickUpRadius = 0.0f;
    // 1, or any other value for the second team
    int32_t team = 0;

    static constexpr auto Fields() { return RecordFields<&CComponentFlag::pickUpRadius, &CComponentFlag::team>(); }
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 103: the home base of a flag match (8 bytes).
class CComponentHomeBase : public TComponentData<CComponentHomeBase, 103> {
public:
    // Added to a player's collision radius: within it the player is at the base
    float radius = 0.0f;
    int32_t team = 0;

    static constexpr auto Fields() { return RecordFields<&CComponentHomeBase::radius, &CComponentHomeBase::team>(); }
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 100: a teleporter (8 bytes).
class CComponentTeleport : public TComponentData<CComponentTeleport, 100> {
public:
    // The player is teleported when closer than this
    float range = 0.0f;
    // The destination game object
    int32_t destinationId = 0;

    static constexpr auto Fields() {
        return RecordFields<&CComponentTeleport::range, &CComponentTeleport::destinationId>();
    }
};

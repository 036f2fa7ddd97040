#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 151: the mounted gun's fighter on a jeep-type vehicle (8 bytes).
class CComponentVehicleCarAI : public TComponentData<CComponentVehicleCarAI, 151> {
public:
    // The pause after each shot.
    int32_t firePauseMs = 0;
    // Carried, never read.
    int32_t unused = 0;

    static constexpr auto Fields() {
        return RecordFields<&CComponentVehicleCarAI::firePauseMs, &CComponentVehicleCarAI::unused>();
    }
};

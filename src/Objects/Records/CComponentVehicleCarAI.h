#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 151: a vehicle AI (8 bytes).
class CComponentVehicleCarAI : public TComponentData<CComponentVehicleCarAI, 151> {
public:
    int32_t value1 = 0;
    int32_t value2 = 0;

    static constexpr auto Fields() {
        return RecordFields<&CComponentVehicleCarAI::value1, &CComponentVehicleCarAI::value2>();
    }
};

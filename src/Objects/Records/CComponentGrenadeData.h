#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 122: grenade data (12 bytes).
class CComponentGrenadeData : public TComponentData<CComponentGrenadeData, 122> {
public:
    int32_t value1 = 0;
    float value2 = 0.0f;
    int32_t value3 = 0;

    static constexpr auto Fields() {
        using C = CComponentGrenadeData;
        return RecordFields<&C::value1, &C::value2, &C::value3>();
    }
};

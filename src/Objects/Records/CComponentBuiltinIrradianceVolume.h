/*
 * Holds three floats for an irradiance volume, zero until a record is read.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 180: an irradiance volume (12 bytes).
class CComponentBuiltinIrradianceVolume : public TComponentData<CComponentBuiltinIrradianceVolume, 180> {
public:
    float value1 = 0.0f;
    float value2 = 0.0f;
    float value3 = 0.0f;

    // Three floats of four bytes make the 12, stored in the order listed here.
    static constexpr auto Fields() {
        return RecordFields<&CComponentBuiltinIrradianceVolume::value1, &CComponentBuiltinIrradianceVolume::value2,
                            &CComponentBuiltinIrradianceVolume::value3>();
    }
};

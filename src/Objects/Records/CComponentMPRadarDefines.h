#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 158: the radar settings (template 7006).
class CComponentMPRadarDefines : public TComponentData<CComponentMPRadarDefines, 158> {
public:
    // World units, measured on x and y
    int32_t range = 0;
    int32_t value = 0;

    static constexpr auto Fields() {
        return RecordFields<&CComponentMPRadarDefines::range, &CComponentMPRadarDefines::value>();
    }
};

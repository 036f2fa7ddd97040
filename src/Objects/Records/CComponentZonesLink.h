#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 114: the zones a door joins (9 bytes).
class CComponentZonesLink : public TComponentData<CComponentZonesLink, 114> {
public:
    // -1: any zone, no portal
    int32_t firstZoneId = 0;
    int32_t secondZoneId = 0;
    // Copied into the portal
    bool flag = false;

    static constexpr auto Fields() {
        return RecordFields<&CComponentZonesLink::firstZoneId, &CComponentZonesLink::secondZoneId,
                            &CComponentZonesLink::flag>();
    }
};

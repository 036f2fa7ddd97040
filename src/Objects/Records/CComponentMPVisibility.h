#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A zone id of the visibility list.
struct CContainerZones {
    int32_t zoneId = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerZones::zoneId>(); }
};

// A zone id of the second visibility list.
struct CContainerZones_ {
    int32_t zoneId = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerZones_::zoneId>(); }
};

// Type id 162: the zones of the multiplayer visibility list.
class CComponentMPVisibility : public TComponentData<CComponentMPVisibility, 162> {
public:
    std::vector<CContainerZones> zones;
    std::vector<CContainerZones_> zones2;

    static constexpr auto Fields() {
        return RecordFields<&CComponentMPVisibility::zones, &CComponentMPVisibility::zones2>();
    }
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// One member zone of a meta zone.
struct CContainerZone {
    int32_t zoneId = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerZone::zoneId>(); }
};

// Type id 3: the member zones of a meta zone.
class CComponentMetaZone : public TComponentData<CComponentMetaZone, 3> {
public:
    std::vector<CContainerZone> zones;

    static constexpr auto Fields() { return RecordFields<&CComponentMetaZone::zones>(); }
};

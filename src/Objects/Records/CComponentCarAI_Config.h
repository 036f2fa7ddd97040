#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 96: configures a level's car AI (type 95) (5 bytes): the first waypoint of its path, and whether it
// carries a crew (and drives for team 2).
class CComponentCarAI_Config : public TComponentData<CComponentCarAI_Config, 96> {
public:
    int32_t startWaypointId = 0;
    bool armed = false;

    static constexpr auto Fields() {
        return RecordFields<&CComponentCarAI_Config::startWaypointId, &CComponentCarAI_Config::armed>();
    }
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 21: a path along waypoint links from a start to an end waypoint of the owner's zone.
class CComponentPath : public TComponentData<CComponentPath, 21> {
public:
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t startWaypointId = 0;
    int32_t endWaypointId = 0;
    float curveParameter = 0.0f;

    static constexpr auto Fields() {
        return RecordFields<&CComponentPath::value1, &CComponentPath::value2, &CComponentPath::startWaypointId,
                            &CComponentPath::endWaypointId, &CComponentPath::curveParameter>();
    }
};

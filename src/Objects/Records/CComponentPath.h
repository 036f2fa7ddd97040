#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 21: a path along waypoint links from a first to a last waypoint of the owner's zone.
class CComponentPath : public TComponentData<CComponentPath, 21> {
public:
    // Given to the owner as its object id
    int32_t objectId = 0;
    // 0: straight segments; 3: a Catmull-Rom curve through the waypoints
    int32_t pathKind = 0;
    int32_t firstWaypointId = 0;
    int32_t lastWaypointId = 0;
    // World units on either side of the line
    float width = 0.0f;

    static constexpr auto Fields() {
        return RecordFields<&CComponentPath::objectId, &CComponentPath::pathKind, &CComponentPath::firstWaypointId,
                            &CComponentPath::lastWaypointId, &CComponentPath::width>();
    }
};

/*
 * Holds an elevator's two waypoint ids and its speed as plain data.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 24: an elevator riding between two waypoints.
class CComponentElevatorAI : public TComponentData<CComponentElevatorAI, 24> {
public:
    int32_t startWaypointId = 0;
    int32_t endWaypointId = 0;
    float speed = 0.0f;

    // Both ids have the same type, so swapping them here would still compile but exchange start
    // and end.
    static constexpr auto Fields() {
        return RecordFields<&CComponentElevatorAI::startWaypointId, &CComponentElevatorAI::endWaypointId,
                            &CComponentElevatorAI::speed>();
    }
};

#pragma once

#include "Objects/CHandleTable.h"

#include "vantor/core/vector3d.h"

#include <cstdint>

class CNavMeshQuery;
class CZone;

// What the car's own driver keeps between frames beside the driving path: its flags, countdowns and goals. The
// car's state machine reads and writes it; nothing here is saved (the path and the waypoint ids are).
struct SVehicleCarDriver {
    // Ten metres, squared: a point of the path counts as reached within it.
    static constexpr float kDefaultArrivalRadiusSq = 100.0f;

    // The last point of the path was reached.
    bool arrived = false;
    // A sub-state drives along the path this frame (cleared at the start of every frame).
    bool pathDriving = false;
    // Tell the multiplayer manager when the vehicle comes to rest in state 0.
    bool announceRest = false;
    bool ended = false;
    // A plan is refused while this runs (ms).
    int32_t replanMs = 0;
    float stuckCount = 0.0f;
    float arrivalRadiusSq = kDefaultArrivalRadiusSq;

    vantor::core::vector3df chaseGoal;
    vantor::core::vector3df lastPlannedGoal;
    // Attacking from a distance: the point to drive to, its zone, where the target stood when it was picked and
    // on which side of the line to the target it lies.
    vantor::core::vector3df attackPoint;
    CZone* attackZone = nullptr;
    vantor::core::vector3df rememberedTarget;
    bool attackSide = false;
    // Roaming around a target.
    bool roamSide = false;
    int32_t roamTimerMs = 0;
    int32_t farMs = 0;
    // Getting unstuck: the heading when it began and the time left of the current half.
    vantor::core::vector3df unstuckDirection;
    float unstuckSteering = 0.0f;
    int32_t unstuckMs = 0;
    int32_t navigationRetryMs = 0;
    // The next path point of the path object that state 4 has not driven yet.
    int32_t pathObjectIndex = 0;

    WaypointHandle currentWaypoint;
    WaypointHandle nextWaypoint;

    // The navigation-mesh query of the car's own plans, taken from the pool while the car lives.
    CNavMeshQuery* query = nullptr;
};

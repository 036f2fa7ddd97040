#pragma once

#include <cstdint>
#include <limits>

class CWayPointObject;

// An entry of a zone's (or the zone manager's) waypoint lists: the waypoint, whether an actor has taken it
// (path points) and a distance the searches fill in.
struct TWayPoint {
    CWayPointObject* waypoint = nullptr;
    uint8_t taken = 0;
    float distance = std::numeric_limits<float>::max();
};

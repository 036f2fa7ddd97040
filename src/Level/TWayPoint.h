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

// An entry of a zone's link-waypoint list: a navigation link the zone added from a path point to the waypoint
// it leads to. The link's data is the path point's id; the waypoint behind the link is named by its id so a
// waypoint that is gone reads as none.
struct TLinkWaypoint {
    int32_t linkId = -1;
    int32_t fromWaypointId = -1;
    int32_t toWaypointId = -1;
};

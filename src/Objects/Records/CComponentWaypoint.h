/*
 * Holds the data of one waypoint as a flat record, with no nested records or vectors, and
 * publishes it through Fields() in declaration order.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 7: a waypoint of a level.
class CComponentWaypoint : public TComponentData<CComponentWaypoint, 7> {
public:
    // Names the script function "Obj%d_OnSpawnStart"
    int32_t objectId = 0;
    bool flag1 = false;
    // Three separate floats instead of one vector, so they take three entries in the list.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int32_t value1 = 0;
    bool flag2 = false;
    bool flag3 = false;
    bool flag4 = false;
    bool flag5 = false;
    bool flag6 = false;
    // Run once as the chunk "waypoint"
    vantor::core::stringc script;
    float value2 = 0.0f;
    bool flag7 = false;

    // The script sits between flag6 and value2, and flag7 comes last, so the flags are not one
    // contiguous run; keep that order when adding members.
    static constexpr auto Fields() {
        return RecordFields<&CComponentWaypoint::objectId, &CComponentWaypoint::flag1, &CComponentWaypoint::x,
                            &CComponentWaypoint::y, &CComponentWaypoint::z, &CComponentWaypoint::value1,
                            &CComponentWaypoint::flag2, &CComponentWaypoint::flag3, &CComponentWaypoint::flag4,
                            &CComponentWaypoint::flag5, &CComponentWaypoint::flag6, &CComponentWaypoint::script,
                            &CComponentWaypoint::value2, &CComponentWaypoint::flag7>();
    }
};

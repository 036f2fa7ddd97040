#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 122: a level object naming a waypoint and two values for the use of grenades.
class CComponentGrenadeData : public TComponentData<CComponentGrenadeData, 122> {
public:
    // Kept for the readers of the object (the AI); the component does not read them.
    int32_t intValue = 0;
    float floatValue = 0.0f;
    // Resolved to its waypoint when the object's nodes are set up
    int32_t waypointId = 0;

    static constexpr auto Fields() {
        using C = CComponentGrenadeData;
        return RecordFields<&C::intValue, &C::floatValue, &C::waypointId>();
    }
};

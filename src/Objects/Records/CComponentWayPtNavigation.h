#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 28: waypoint navigation.
class CComponentWayPtNavigation : public TComponentData<CComponentWayPtNavigation, 28> {
public:
    // The waypoint mode at start, 0 to 3; modes 1 and 3 listen to root motion
    int32_t mode = 0;
    // The scene node the animation takes its root motion from
    vantor::core::stringc RootMotionNode;

    static constexpr auto Fields() {
        return RecordFields<&CComponentWayPtNavigation::mode, &CComponentWayPtNavigation::RootMotionNode>();
    }
};

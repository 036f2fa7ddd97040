#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 28: waypoint navigation.
class CComponentWayPtNavigation : public TComponentData<CComponentWayPtNavigation, 28> {
public:
    // 0 to 3; modes 1 and 3 listen to root motion
    int32_t mode = 0;
    vantor::core::stringc name;

    static constexpr auto Fields() {
        return RecordFields<&CComponentWayPtNavigation::mode, &CComponentWayPtNavigation::name>();
    }
};

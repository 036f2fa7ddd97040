/*
 * Plain data of type 144 whose whole content is one bool, false until filled.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 144: physics collision (1 byte).
class CComponentPhysicsCollision : public TComponentData<CComponentPhysicsCollision, 144> {
public:
    bool flag = false;

    static constexpr auto Fields() { return RecordFields<&CComponentPhysicsCollision::flag>(); }
};

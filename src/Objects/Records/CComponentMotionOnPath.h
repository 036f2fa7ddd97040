#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 22: motion along the path of another object.
class CComponentMotionOnPath : public TComponentData<CComponentMotionOnPath, 22> {
public:
    // Not used by the behaviour
    vantor::core::stringc name;
    // The object whose path component is followed
    int32_t pathObjectId = 0;
    // World units per second
    float maxSpeed = 0.0f;
    // World units per second squared
    float acceleration = 0.0f;
    float deceleration = 0.0f;
    // Turn the owner to face its direction of travel
    bool orientAlongPath = false;

    static constexpr auto Fields() {
        using C = CComponentMotionOnPath;
        return RecordFields<&C::name, &C::pathObjectId, &C::maxSpeed, &C::acceleration, &C::deceleration,
                            &C::orientAlongPath>();
    }
};

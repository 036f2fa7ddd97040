#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 48: the handling of the player's hover-bike (40 bytes): the steering, turning, speed, gravity and
// tilt values a configuration object hands the bike, in the order of the bike's own record.
class CComponentPlayerBikeConfig : public TComponentData<CComponentPlayerBikeConfig, 48> {
public:
    // Steer units per millisecond.
    float steerRateGround = 0.0f;
    float steerRateAir = 0.0f;
    float turnRateGround = 0.0f;
    float turnRateAir = 0.0f;
    // Divided by 36 it gives world units per millisecond.
    float maxSpeed = 0.0f;
    // Vertical velocity (units per millisecond) lost per second in the air.
    float gravity = 0.0f;
    // Radians per second; a tilt blend lasts whole seconds.
    float tiltRate = 0.0f;
    // Hundredths of the steer limit 0.6 above which a turn slows the bike.
    int32_t hardTurnThreshold = 0;
    float hardTurnSlowdown = 0.0f;
    float hardTurnMinSpeed = 0.0f;

    static constexpr auto Fields() {
        using C = CComponentPlayerBikeConfig;
        return RecordFields<&C::steerRateGround, &C::steerRateAir, &C::turnRateGround, &C::turnRateAir, &C::maxSpeed,
                            &C::gravity, &C::tiltRate, &C::hardTurnThreshold, &C::hardTurnSlowdown,
                            &C::hardTurnMinSpeed>();
    }
};

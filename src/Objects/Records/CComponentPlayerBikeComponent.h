/*
 * Holds the bike's sound names, its handling numbers and its effect pool name, and lists them in
 * record order through Fields(). The handling block can be replaced later: SetHandling copies the
 * ten values of a type 48 record over the ones held here, so the last call wins.
 */
#pragma once

#include "Objects/ComponentRecord.h"
#include "Objects/Records/CComponentPlayerBikeConfig.h"

#include <cstdint>

// Type id 46: the player's hover-bike: its sounds, its handling (the same ten values a configuration object
// carries) and the pool of its guns' effects.
class CComponentPlayerBikeComponent : public TComponentData<CComponentPlayerBikeComponent, 46> {
public:
    vantor::core::stringc unusedName1;
    vantor::core::stringc unusedName2;
    vantor::core::stringc crashSound;
    vantor::core::stringc fireSound;
    vantor::core::stringc unusedName3;
    float unusedValue1 = 0.0f;
    int32_t unusedValue2 = 0;
    float steerRateGround = 0.0f;
    float steerRateAir = 0.0f;
    float turnRateGround = 0.0f;
    float turnRateAir = 0.0f;
    float maxSpeed = 0.0f;
    float gravity = 0.0f;
    float tiltRate = 0.0f;
    // Hundredths of the steer limit 0.6, so 50 means a steer of 0.3.
    int32_t hardTurnThreshold = 0;
    float hardTurnSlowdown = 0.0f;
    float hardTurnMinSpeed = 0.0f;
    vantor::core::stringc effectPool;

    // Takes the handling values of a configuration record.
    void SetHandling(const CComponentPlayerBikeConfig& config) {
        // The values are copied one by one, so the configuration need not outlive the call. Names,
        // the unused values and effectPool stay as they were. A handling value added to both
        // records must be added here too, or the bike keeps its old one.
        steerRateGround = config.steerRateGround;
        steerRateAir = config.steerRateAir;
        turnRateGround = config.turnRateGround;
        turnRateAir = config.turnRateAir;
        maxSpeed = config.maxSpeed;
        gravity = config.gravity;
        tiltRate = config.tiltRate;
        hardTurnThreshold = config.hardTurnThreshold;
        hardTurnSlowdown = config.hardTurnSlowdown;
        hardTurnMinSpeed = config.hardTurnMinSpeed;
    }

    static constexpr auto Fields() {
        using C = CComponentPlayerBikeComponent;
        return RecordFields<&C::unusedName1, &C::unusedName2, &C::crashSound, &C::fireSound, &C::unusedName3,
                            &C::unusedValue1, &C::unusedValue2, &C::steerRateGround, &C::steerRateAir,
                            &C::turnRateGround, &C::turnRateAir, &C::maxSpeed, &C::gravity, &C::tiltRate,
                            &C::hardTurnThreshold, &C::hardTurnSlowdown, &C::hardTurnMinSpeed, &C::effectPool>();
    }
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 27: the designer data of air navigation.
class CComponentAirNavigation : public TComponentData<CComponentAirNavigation, 27> {
public:
    vantor::core::stringc rootMotionNode;
    // Read and kept; the navigation does not use it
    int32_t unused2 = 0;
    // Degrees per second
    float turnRate = 0.0f;
    int32_t unused4 = 0;
    // How far behind the current step, along the path's heading, the agent aims, per unit of distance to it
    float curveFactor = 0.0f;
    // World units per second squared
    float steeringAcceleration = 0.0f;
    float unused7 = 0.0f;
    float unused8 = 0.0f;
    float unused9 = 0.0f;
    float unused10 = 0.0f;
    // The steering acceleration's multiplier while a collision is imminent
    float avoidAccelFactor = 0.0f;
    // Added to the two radii: of the imminent-collision test, and of the avoidance force
    float detectMargin = 0.0f;
    float avoidMargin = 0.0f;
    // The avoidance force: strength / (time offset + time to contact)
    float avoidStrength = 0.0f;
    float avoidTimeOffset = 0.0f;
    // Seconds the avoidance tests look ahead
    int32_t avoidHorizon = 0;

    static constexpr auto Fields() {
        using C = CComponentAirNavigation;
        return RecordFields<&C::rootMotionNode, &C::unused2, &C::turnRate, &C::unused4, &C::curveFactor,
                            &C::steeringAcceleration, &C::unused7, &C::unused8, &C::unused9, &C::unused10,
                            &C::avoidAccelFactor, &C::detectMargin, &C::avoidMargin, &C::avoidStrength,
                            &C::avoidTimeOffset, &C::avoidHorizon>();
    }
};

/*
 * Carries the tuning values of ground navigation as plain data, with no movement logic of its own.
 * Fields() ties the members to the record through a list of member pointers, whose order decides
 * which stored value each member receives.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 29: the designer data of ground navigation.
class CComponentGroundNavigation : public TComponentData<CComponentGroundNavigation, 29> {
public:
    vantor::core::stringc rootMotionNode;
    float rootMotionScale = 0.0f;
    float cornerBend = 0.0f;
    float acceleration = 0.0f;
    // Degrees per second
    float turnSpeed = 0.0f;
    float arrivalDistance = 0.0f;
    float blockedAcceleration = 0.0f;
    float blockRadius = 0.0f;
    float avoidRadius = 0.0f;
    float avoidGain = 0.0f;
    float avoidBias = 0.0f;
    float lookAhead = 0.0f;

    // After the leading string come eleven floats, so swapping two of them here would still
    // compile and silently exchange their values.
    static constexpr auto Fields() {
        return RecordFields<&CComponentGroundNavigation::rootMotionNode, &CComponentGroundNavigation::rootMotionScale,
                            &CComponentGroundNavigation::cornerBend, &CComponentGroundNavigation::acceleration,
                            &CComponentGroundNavigation::turnSpeed, &CComponentGroundNavigation::arrivalDistance,
                            &CComponentGroundNavigation::blockedAcceleration, &CComponentGroundNavigation::blockRadius,
                            &CComponentGroundNavigation::avoidRadius, &CComponentGroundNavigation::avoidGain,
                            &CComponentGroundNavigation::avoidBias, &CComponentGroundNavigation::lookAhead>();
    }
};

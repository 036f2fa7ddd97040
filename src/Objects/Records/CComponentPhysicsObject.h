#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 143: a free physics object (a crate, a barrel) that shots, blasts and powers push and the lift power
// carries. Times in ms, speeds in units a second, angles in degrees.
class CComponentPhysicsObject : public TComponentData<CComponentPhysicsObject, 143> {
public:
    // When false the behaviour does nothing at all.
    bool enabled = false;
    // Registered with the AI director, so that throwers find it.
    bool aiRegistered = false;
    bool liftable = false;
    // How long a lifted object stays at the hold point before it falls.
    float holdTime = 0.0f;
    // Share of the remaining distance moved each frame while lifted.
    float liftGain = 0.0f;
    float liftSpeed = 0.0f;
    float throwSpeed = 0.0f;
    // Kept for the data; the behaviour does not use it.
    int32_t unusedInt = 0;
    float mass = 0.0f;
    float friction = 0.0f;
    // When false the body sleeps from the start.
    bool startsAwake = false;
    bool hitsPlayer = false;
    bool hitsTargets = false;
    bool hitsAnything = false;
    float minImpactSpeed = 0.0f;
    bool repellable = false;
    float repelMinDistance = 0.0f;
    float repelMaxDistance = 0.0f;
    float repelCone = 0.0f;
    float repelImpulseScale = 0.0f;
    bool explosionReactive = false;
    // Kept for the data; the behaviour does not use it.
    float unusedFloat = 0.0f;
    bool bulletReactive = false;
    float bulletImpulseScale = 0.0f;
    // Sound file played when the body touches something.
    vantor::core::stringc collisionSound;

    static constexpr auto Fields() {
        using C = CComponentPhysicsObject;
        return RecordFields<&C::enabled, &C::aiRegistered, &C::liftable, &C::holdTime, &C::liftGain, &C::liftSpeed,
                            &C::throwSpeed, &C::unusedInt, &C::mass, &C::friction, &C::startsAwake, &C::hitsPlayer,
                            &C::hitsTargets, &C::hitsAnything, &C::minImpactSpeed, &C::repellable, &C::repelMinDistance,
                            &C::repelMaxDistance, &C::repelCone, &C::repelImpulseScale, &C::explosionReactive,
                            &C::unusedFloat, &C::bulletReactive, &C::bulletImpulseScale, &C::collisionSound>();
    }
};

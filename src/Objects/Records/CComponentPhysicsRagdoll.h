#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 142: the physics ragdoll of a character.
class CComponentPhysicsRagdoll : public TComponentData<CComponentPhysicsRagdoll, 142> {
public:
    // When false the ragdoll does nothing each frame.
    bool enabled = false;
    // The skeleton in the program-wide ragdoll settings (0 to 4).
    int32_t skeletonIndex = 0;
    // Reacts to the repel power.
    bool repellable = false;
    float repelMinDistance = 0.0f;
    float repelMaxDistance = 0.0f;
    float repelDistanceFactorMin = 0.0f;
    float repelDistanceFactorMax = 0.0f;
    // Degrees.
    float repelCone = 0.0f;
    float repelAngleFactorMin = 0.0f;
    float repelAngleFactorMax = 0.0f;
    float repelImpulseScale = 0.0f;
    float explosionImpulseScale = 0.0f;
    float explosionRadius = 0.0f;
    // Seconds a dead or knocked-down ragdoll lies: bounds and nominal value.
    float lieTimeMin = 0.0f;
    float lieTimeMax = 0.0f;
    float lieTime = 0.0f;
    // Read, not used.
    float restLieTime = 0.0f;
    // A shot's push per unit of total mass and of damage, its factor and its bound.
    float hitImpulsePerMass = 0.0f;
    float hitImpulseFactor = 0.0f;
    float hitImpulseMax = 0.0f;
    // The clip whose first frame gives the joints their rest pose.
    vantor::core::stringc poseClip;
    // When the lie time runs out the character is declared dead.
    bool endsDeath = false;

    static constexpr auto Fields() {
        using C = CComponentPhysicsRagdoll;
        return RecordFields<&C::enabled, &C::skeletonIndex, &C::repellable, &C::repelMinDistance, &C::repelMaxDistance,
                            &C::repelDistanceFactorMin, &C::repelDistanceFactorMax, &C::repelCone,
                            &C::repelAngleFactorMin, &C::repelAngleFactorMax, &C::repelImpulseScale,
                            &C::explosionImpulseScale, &C::explosionRadius, &C::lieTimeMin, &C::lieTimeMax,
                            &C::lieTime, &C::restLieTime, &C::hitImpulsePerMass, &C::hitImpulseFactor,
                            &C::hitImpulseMax, &C::poseClip, &C::endsDeath>();
    }
};

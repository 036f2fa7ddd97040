#pragma once

#include "Objects/ComponentRecord.h"

#include <vector>

// One file name.
struct CContainerFile {
    vantor::core::stringc File;

    static constexpr auto Fields() { return RecordFields<&CContainerFile::File>(); }
};

// Type id 59: an object a boss lifts, carries and hurls, exploding when the throw ends.
class CComponentThrowMotion : public TComponentData<CComponentThrowMotion, 59> {
public:
    // Speed factor of the hurl's impulse
    float ThrowSpeed = 0.0f;
    int32_t ExplosionDamage = 0;
    float ExplosionRadius = 0.0f;
    // As the designer wrote it; the component normalises it
    vantor::core::vector3df LiftDirection;
    float LiftDistance = 0.0f;
    // Units per second
    float LiftSpeed = 0.0f;
    // Shown while at rest, hidden once lifted
    vantor::core::stringc RestNode;
    // Hidden while at rest, shown once lifted
    vantor::core::stringc LiftedNode;
    // Effect pool name
    vantor::core::stringc ExplosionEffect;
    // One is picked at random per explosion
    std::vector<CContainerFile> ExplosionSounds;

    static constexpr auto Fields() {
        using C = CComponentThrowMotion;
        return RecordFields<&C::ThrowSpeed, &C::ExplosionDamage, &C::ExplosionRadius, &C::LiftDirection,
                            &C::LiftDistance, &C::LiftSpeed, &C::RestNode, &C::LiftedNode, &C::ExplosionEffect,
                            &C::ExplosionSounds>();
    }
};

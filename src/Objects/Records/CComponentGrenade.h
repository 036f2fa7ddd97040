#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A surface type on which a bouncing grenade explodes.
struct CContainerExplodeOnCollision {
    int32_t SurfaceType = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerExplodeOnCollision::SurfaceType>(); }
};

// One explosion sound; one is picked at random per explosion.
struct CContainerGrenadeSound {
    vantor::core::stringc SoundName;

    static constexpr auto Fields() { return RecordFields<&CContainerGrenadeSound::SoundName>(); }
};

// The decal left on a surface type.
struct CContainerHitCollisionDecal {
    int32_t SurfaceType = 0;
    int32_t DecalKind = 0;
    float DecalSize = 0.0f;

    static constexpr auto Fields() {
        return RecordFields<&CContainerHitCollisionDecal::SurfaceType, &CContainerHitCollisionDecal::DecalKind,
                            &CContainerHitCollisionDecal::DecalSize>();
    }
};

// Type id 38: a thrown grenade or mine.
class CComponentGrenade : public TComponentData<CComponentGrenade, 38> {
public:
    // The grenade explodes once its time since the throw exceeds this
    int32_t FuseMs = 0;
    float ExplosionDamage = 0.0f;
    // Damage to objects passed in flight
    float ImpactDamage = 0.0f;
    float ExplosionRadius = 0.0f;
    // Units per second
    float ThrowSpeed = 0.0f;
    // Units per second squared; 0 or less: none
    float Drag = 0.0f;
    // Sticks where it lands (a mine)
    bool Sticky = false;
    float TripwireLength = 0.0f;
    // 0: no in-flight hit test against enemies
    float TargetHitRadius = 0.0f;
    int32_t ExplosionFlag = 0;
    // Placed at the explosion when the template id is negative
    vantor::core::stringc ExplosionEffect;
    int32_t ExplosionTemplateId = 0;
    std::vector<CContainerExplodeOnCollision> ExplodeOnSurfaces;
    int32_t ExplosionShortValue = 0;
    int32_t ExplosionFloatValue = 0;
    vantor::core::stringc ImpactSound;
    vantor::core::stringc BounceSound;
    vantor::core::stringc FlightSound;
    std::vector<CContainerGrenadeSound> ExplosionSounds;
    std::vector<CContainerHitCollisionDecal> HitDecals;

    static constexpr auto Fields() {
        using C = CComponentGrenade;
        return RecordFields<&C::FuseMs, &C::ExplosionDamage, &C::ImpactDamage, &C::ExplosionRadius, &C::ThrowSpeed,
                            &C::Drag, &C::Sticky, &C::TripwireLength, &C::TargetHitRadius, &C::ExplosionFlag,
                            &C::ExplosionEffect, &C::ExplosionTemplateId, &C::ExplodeOnSurfaces,
                            &C::ExplosionShortValue, &C::ExplosionFloatValue, &C::ImpactSound, &C::BounceSound,
                            &C::FlightSound, &C::ExplosionSounds, &C::HitDecals>();
    }
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// The impact effect of one surface kind: a pooled object of ObjectTemplate, or (negative template) an
// effect of the effect pool named Effect.
struct CContainerHitCollisionEffect {
    int32_t Surface = 0;
    vantor::core::stringc Effect;
    int32_t ObjectTemplate = -1;

    static constexpr auto Fields() {
        using C = CContainerHitCollisionEffect;
        return RecordFields<&C::Surface, &C::Effect, &C::ObjectTemplate>();
    }
};

// One hit sound and its share of the row; -1 shares out what the row's other weights leave.
struct CContainerHitSound {
    vantor::core::stringc Sound;
    float Weight = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerHitSound::Sound, &CContainerHitSound::Weight>(); }
};

// The hit sounds of one surface kind.
struct CContainerHitCollisionSound {
    int32_t Surface = 0;
    std::vector<CContainerHitSound> Sounds;

    static constexpr auto Fields() {
        return RecordFields<&CContainerHitCollisionSound::Surface, &CContainerHitCollisionSound::Sounds>();
    }
};

// The decal of one surface kind: DecalKind counts from 1 (0 none), a Size not above 0 draws none.
struct CContainerHitCollisionDecal_ {
    int32_t Surface = 0;
    int32_t DecalKind = 0;
    float Size = 0.0f;

    static constexpr auto Fields() {
        using C = CContainerHitCollisionDecal_;
        return RecordFields<&C::Surface, &C::DecalKind, &C::Size>();
    }
};

// Type id 40: the designer data of a shot (bullets, rockets, tracers, beams, thrown charges), shared by
// every projectile object of its template. Distances in world units, times in ms, speeds per second.
class CComponentProjectile : public TComponentData<CComponentProjectile, 40> {
public:
    // Put at the aim point at once; no flight, no damage of its own
    bool Placed = false;
    float FarDamage = 0.0f;
    float NearDamage = 0.0f;
    float FarDistance = 0.0f;
    float NearDistance = 0.0f;
    // Damage of the contact hits (collision group 0x8000) along the flight
    float ContactDamage = 0.0f;
    // Above 0: the shot announces an explosion when it ends with impact
    float ExplosionDamage = 0.0f;
    float ExplosionRadius = 0.0f;
    float Speed = 0.0f;
    // Muzzle offset of the first position; length of a tracer, a beam and the multiplayer probe
    float Length = 0.0f;
    // Above 0.1 the flight sweeps a sphere of this radius instead of a ray
    float Radius = 0.0f;
    // Scale growth per second of flight, on every axis
    float ScaleGrowth = 0.0f;
    vantor::core::stringc FlyClip;
    vantor::core::stringc LoopClip;
    // Downward acceleration, units per second squared
    float Gravity = 0.0f;
    // Steering toward the homing target, per second (the factor of one update is clamped)
    float HomingRate = 0.0f;
    bool HomingNeedsLock = false;
    // Percentage of the damage dealt to vehicles and mechs in a session
    float VehicleDamagePercent = 0.0f;
    std::vector<CContainerHitCollisionEffect> HitEffects;
    // The total of one surface's hit-sound weights
    int32_t HitSoundWeightTotal = 0;
    std::vector<CContainerHitCollisionSound> HitSounds;
    std::vector<CContainerHitCollisionDecal_> HitDecals;
    bool TrailEffectOn = false;
    vantor::core::stringc TrailEffect;
    vantor::core::stringc TrailEffectNode;
    // Above 0: the camera shakes at the impact with this strength
    float ImpactShake = 0.0f;
    bool DamagePerSecond = false;
    bool BallisticArc = false;
    bool Tracer = false;
    // The whole path is tested in the first update (hitscan)
    bool InstantTravel = false;
    vantor::core::stringc TrailTexture;
    float TrailWidth = 0.0f;
    bool Beam = false;
    int32_t BeamDuration = 0;
    // Alpha steps per ms once the beam's duration is over
    float BeamFadeRate = 0.0f;
    // Hit-effect type handed to the targets; -1 none
    int32_t TargetHitEffect = -1;
    // Template of an object carried during flight; -1 none
    int32_t VisualObject = -1;
    // Read by firing code only
    bool Kind = false;
    // Lifetime or range running out still makes the impact
    bool KeepImpactAtEnd = false;
    int32_t Lifetime = 0;

    static constexpr auto Fields() {
        using C = CComponentProjectile;
        return RecordFields<&C::Placed, &C::FarDamage, &C::NearDamage, &C::FarDistance, &C::NearDistance,
                            &C::ContactDamage, &C::ExplosionDamage, &C::ExplosionRadius, &C::Speed, &C::Length,
                            &C::Radius, &C::ScaleGrowth, &C::FlyClip, &C::LoopClip, &C::Gravity, &C::HomingRate,
                            &C::HomingNeedsLock, &C::VehicleDamagePercent, &C::HitEffects, &C::HitSoundWeightTotal,
                            &C::HitSounds, &C::HitDecals, &C::TrailEffectOn, &C::TrailEffect, &C::TrailEffectNode,
                            &C::ImpactShake, &C::DamagePerSecond, &C::BallisticArc, &C::Tracer, &C::InstantTravel,
                            &C::TrailTexture, &C::TrailWidth, &C::Beam, &C::BeamDuration, &C::BeamFadeRate,
                            &C::TargetHitEffect, &C::VisualObject, &C::Kind, &C::KeepImpactAtEnd, &C::Lifetime>();
    }

    // Replaces each -1 weight of every row by an equal share of what the row's other weights leave of
    // HitSoundWeightTotal. Rows without -1 stay as they are.
    void ShareOutHitSoundWeights();
};

inline void CComponentProjectile::ShareOutHitSoundWeights() {
    for (CContainerHitCollisionSound& row : HitSounds) {
        float sum = 0.0f;
        int shares = 0;
        for (const CContainerHitSound& sound : row.Sounds) {
            if (sound.Weight == -1.0f) {
                ++shares;
            } else {
                sum += sound.Weight;
            }
        }
        if (shares == 0) {
            continue;
        }
        const float share = (static_cast<float>(HitSoundWeightTotal) - sum) / static_cast<float>(shares);
        for (CContainerHitSound& sound : row.Sounds) {
            if (sound.Weight == -1.0f) {
                sound.Weight = share;
            }
        }
    }
}

#pragma once

#include "Player/THitRecord.h"

#include "vantor/core/vector3d.h"

#include <cstdint>

class CGameObject;

// The damage record of the whole game, passed by pointer to CGameObject::ApplyDamage and
// CHealthComponent::TakeDamage, which never change the producer's record. Made with its defaults it is
// the record of damage that had no hit test (scripts, explosions, powers): the producer sets amount,
// kind and, when there is one, the source.
struct TDamageInfo {
    // Damage kinds the health component treats apart.
    static constexpr int32_t kKindParalysing = 7;
    static constexpr int32_t kKindCounted = 10;
    static constexpr int32_t kKindNotReported = 14;
    // reactionIndex: a random animation, or none at all.
    static constexpr int32_t kAnyReaction = -1;
    static constexpr int32_t kNoReaction = -2;

    // Damage points to subtract; a negative amount heals.
    float amount = 0.0f;
    int32_t kind = 0;
    // The weapon that dealt it (kill counting only); -1 for none.
    int32_t weaponId = -1;
    // The explosion sub-kind of a server's explosion records; 0 otherwise.
    int32_t subKind = 0;
    // The bullet's no-rounds-left flag (8 bits); 0 for other damage.
    int32_t shotFlag = 0;
    // Surface or effect type choosing a hit particle effect; -1 for none.
    int32_t hitEffectType = -1;
    vantor::core::vector3df hitPoint;
    // End minus start of the shot segment (not normalised); zero for damage without a direction.
    vantor::core::vector3df shotDirection;
    int32_t spare = 0;
    // The hurt or death animation to play: kAnyReaction, kNoReaction or an index.
    int32_t reactionIndex = kAnyReaction;
    // Non-zero: a hit while the hurt cooldown runs gets message 13 instead of a new reaction.
    int32_t useHurtCooldown = 1;
    // The object that dealt the damage, or null.
    CGameObject* source = nullptr;
    // The hit test's record that located the hit.
    THitRecord hit;
    // The object whose projectile fired the shot, or null.
    CGameObject* projectileObject = nullptr;
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// One hit body of a targetable object: a capsule standing along z, or a sphere when the height is 0.
struct CContainerCapsule__ {
    float height = 0.0f;
    float radius = 0.0f;
    vantor::core::vector3df offset;
    // Degrees about x, y and z
    vantor::core::vector3df rotation;
    // Read and not used
    float spare = 0.0f;
    // Damage multiplier of hits on the body; below 0 counts as 0
    float damageFactor = 1.0f;
    bool bodyFlag = false;
    // The bone the body follows; empty: the object itself
    vantor::core::stringc boneName;

    static constexpr auto Fields() {
        using C = CContainerCapsule__;
        return RecordFields<&C::height, &C::radius, &C::offset, &C::rotation, &C::spare, &C::damageFactor, &C::bodyFlag,
                            &C::boneName>();
    }
};

// Type id 141: what makes an object a target of shots, picks and melee attackers.
class CComponentTargetable : public TComponentData<CComponentTargetable, 141> {
public:
    bool activeAtStart = false;
    bool playerCanDamage = false;
    bool reactsToAreaHits = false;
    vantor::core::stringc areaHitEffect;
    int32_t areaHitEffectLimit = 0;
    bool lockOnTarget = false;
    bool aimAssistTarget = false;
    std::vector<CContainerCapsule__> capsules;
    vantor::core::stringc damageEffect;
    // Health percent at or below which the damage effect starts
    float damageEffectHealthPercent = 0.0f;
    vantor::core::stringc damageSound;
    bool damageSoundFlag = false;
    vantor::core::stringc hitEffect;
    // Empty: at the owner's position
    vantor::core::stringc effectNode;
    vantor::core::stringc deathEffect;
    vantor::core::stringc deathEffectNode;

    static constexpr auto Fields() {
        using C = CComponentTargetable;
        return RecordFields<&C::activeAtStart, &C::playerCanDamage, &C::reactsToAreaHits, &C::areaHitEffect,
                            &C::areaHitEffectLimit, &C::lockOnTarget, &C::aimAssistTarget, &C::capsules,
                            &C::damageEffect, &C::damageEffectHealthPercent, &C::damageSound, &C::damageSoundFlag,
                            &C::hitEffect, &C::effectNode, &C::deathEffect, &C::deathEffectNode>();
    }
};

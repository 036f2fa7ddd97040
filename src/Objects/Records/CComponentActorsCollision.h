#pragma once

#include "Objects/ComponentRecord.h"

#include "vantor/core/vector3d.h"

#include <cstdint>

// Type id 13: the capsule of an actor.
class CComponentActorsCollision : public TComponentData<CComponentActorsCollision, 13> {
public:
    // Capsule radius per unit of the owner's y scale
    float radiusScale = 0.0f;
    // Capsule height per unit of the owner's z scale (at least twice the radius)
    float heightScale = 0.0f;
    // Damage the player takes when its kind-8 attack hits the owner; 0 for none
    float playerHitDamage = 0.0f;
    // From the owner's position to the capsule's base centre
    vantor::core::vector3df capsuleOffset;

    static constexpr auto Fields() {
        using C = CComponentActorsCollision;
        return RecordFields<&C::radiusScale, &C::heightScale, &C::playerHitDamage, &C::capsuleOffset>();
    }
};

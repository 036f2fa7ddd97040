#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 77: a static NPC (CNPCStaticComponent), a creature fixed in place that turns, fires and sweeps a limb.
class CComponentNPCStatic : public TComponentData<CComponentNPCStatic, 77> {
public:
    // The pool of its projectiles (a reference is taken when the data is created); negative: it never fires.
    int32_t projectileTemplateId = 0;
    // The projectile flies from the muzzle node towards the aim node, which is also the tip of the sweeping limb.
    vantor::core::stringc muzzleNode;
    vantor::core::stringc aimNode;
    // Yaw offsets of the two turning limits in degrees (kept, not applied), and a value without use.
    float firstYawLimit = 0.0f;
    float secondYawLimit = 0.0f;
    float unused6 = 0.0f;
    // Damage of the contact, the sweep and the damage track event.
    float damage = 0.0f;
    // Contact damage while in the state of index 1.
    bool contactDamage = false;

    static constexpr auto Fields() {
        using C = CComponentNPCStatic;
        return RecordFields<&C::projectileTemplateId, &C::muzzleNode, &C::aimNode, &C::firstYawLimit,
                            &C::secondYawLimit, &C::unused6, &C::damage, &C::contactDamage>();
    }
};

#pragma once

#include "Objects/ComponentRecord.h"

#include "vantor/core/stringc.h"

#include <cstdint>
#include <vector>

// One fire sound of an actor weapon.
struct CContainerNPCFireSounds_ {
    vantor::core::stringc name;

    static constexpr auto Fields() { return RecordFields<&CContainerNPCFireSounds_::name>(); }
};

// Type id 82: the weapon of a scripted actor.
class CComponentActorWeapon : public TComponentData<CComponentActorWeapon, 82> {
public:
    // Template of the pooled projectile; negative: the weapon never fires.
    int32_t projectileTemplate = -1;
    int32_t unknown1 = 0;
    // The projectile is taken in advance and shown on the weapon until fired.
    bool projectileOnWeapon = false;
    int32_t unknown2 = 0;
    // From the muzzle to the shot's start point; also handed to the projectile.
    float shotDistance = 0.0f;
    // Degrees; 0 or less: no spread.
    float maxSpread = 0.0f;
    float spreadStep = 0.0f;
    // Muzzle-flash template, -1 for none.
    int32_t flashTemplate = -1;
    vantor::core::stringc attachNode;
    int32_t flashTimeMs = 0;
    bool laser = false;
    vantor::core::stringc laserTexture;
    float beamMinDistance = 0.0f;
    float beamSmoothing = 0.0f;
    // Sideways sweep of the aim point, read by the actor.
    float sweepWidth = 0.0f;
    std::vector<CContainerNPCFireSounds_> fireSounds;

    static constexpr auto Fields() {
        using C = CComponentActorWeapon;
        return RecordFields<&C::projectileTemplate, &C::unknown1, &C::projectileOnWeapon, &C::unknown2,
                            &C::shotDistance, &C::maxSpread, &C::spreadStep, &C::flashTemplate, &C::attachNode,
                            &C::flashTimeMs, &C::laser, &C::laserTexture, &C::beamMinDistance, &C::beamSmoothing,
                            &C::sweepWidth, &C::fireSounds>();
    }
};

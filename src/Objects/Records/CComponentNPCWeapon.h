#pragma once

#include "Objects/ComponentRecord.h"

#include "vantor/core/stringc.h"

#include <cstdint>
#include <vector>

// One fire sound of an NPC weapon.
struct CContainerNPCFireSounds {
    vantor::core::stringc name;

    static constexpr auto Fields() { return RecordFields<&CContainerNPCFireSounds::name>(); }
};

// One reload sound of an NPC weapon.
struct CContainerNPCReloadSounds {
    vantor::core::stringc name;

    static constexpr auto Fields() { return RecordFields<&CContainerNPCReloadSounds::name>(); }
};

// Type id 72: a weapon carried by a soldier NPC (or mounted on a vehicle).
class CComponentNPCWeapon : public TComponentData<CComponentNPCWeapon, 72> {
public:
    // Template of the projectile or shot object; -1 for none.
    int32_t projectileTemplate = -1;
    // Ammunition of a full clip; 0 or less: unlimited.
    int32_t clipSize = 0;
    int32_t ammoPerShot = 0;
    // The projectile is taken from its pool ahead of time and shown at the muzzle until fired.
    bool preloadProjectile = false;
    // Shots keep the weapon's heading and take only the pitch towards the aim point.
    bool pitchOnlyAim = false;
    int32_t unused = 0;
    // From the muzzle to the shot's end point.
    float range = 0.0f;
    // Degrees of spread at accuracy 0, and how much each shot adds.
    float maxSpread = 0.0f;
    float spreadPerShot = 0.0f;
    // Muzzle-flash template, -1 for none.
    int32_t flashTemplate = -1;
    vantor::core::stringc muzzleNode;
    int32_t flashTime = 0;
    bool laserSight = false;
    vantor::core::stringc laserTexture;
    float laserWidth = 0.0f;
    float laserMinDistance = 0.0f;
    bool laserFlag = false;
    float laserApproach = 0.0f;
    float laserStartRadius = 0.0f;
    float laserLockRadius = 0.0f;
    // Units per second, degrees per second.
    float laserShrinkRate = 0.0f;
    float laserSpinRate = 0.0f;
    std::vector<CContainerNPCFireSounds> fireSounds;
    std::vector<CContainerNPCReloadSounds> reloadSounds;

    static constexpr auto Fields() {
        using C = CComponentNPCWeapon;
        return RecordFields<&C::projectileTemplate, &C::clipSize, &C::ammoPerShot, &C::preloadProjectile,
                            &C::pitchOnlyAim, &C::unused, &C::range, &C::maxSpread, &C::spreadPerShot,
                            &C::flashTemplate, &C::muzzleNode, &C::flashTime, &C::laserSight, &C::laserTexture,
                            &C::laserWidth, &C::laserMinDistance, &C::laserFlag, &C::laserApproach,
                            &C::laserStartRadius, &C::laserLockRadius, &C::laserShrinkRate, &C::laserSpinRate,
                            &C::fireSounds, &C::reloadSounds>();
    }
};

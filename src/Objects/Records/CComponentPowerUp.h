#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 74: a power-up the player picks up.
class CComponentPowerUp : public TComponentData<CComponentPowerUp, 74> {
public:
    // Template id of the weapon it gives or refills; -1 for none
    int32_t weaponId = 0;
    // The special powers' throwable it raises (1 grenade, 2 mine); -1 for none
    int32_t throwableType = 0;
    bool flag1 = false;
    // Only ammunition is added, the weapon is not given
    bool ammoOnly = false;
    // Ammunition or throwables added
    int32_t amount = 0;
    // A player closer than this plus its collision radius takes the power-up
    float pickUpDistance = 0.0f;
    // Seconds until the level brings it back
    int32_t respawnDelay = 0;
    vantor::core::stringc sound;
    bool flag2 = false;
    // Switch to the weapon when it was not usable before
    bool switchToWeapon = false;

    static constexpr auto Fields() {
        using C = CComponentPowerUp;
        return RecordFields<&C::weaponId, &C::throwableType, &C::flag1, &C::ammoOnly, &C::amount, &C::pickUpDistance,
                            &C::respawnDelay, &C::sound, &C::flag2, &C::switchToWeapon>();
    }
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 159: a hovering gun ship that turns towards its target and fires spread shots at it.
class CComponentDropShipAI : public TComponentData<CComponentDropShipAI, 159> {
public:
    // Object template of the shots (pooled; reading the record adds a user to its pool)
    int32_t projectileTemplateId = 0;
    // Node under the ship's scene node the shots leave from
    vantor::core::stringc muzzleNodeName;
    // Yaw speed at most, degrees per second
    float maxTurnSpeed = 0.0f;
    // Yaw acceleration and braking, degrees per second squared
    float turnAcceleration = 0.0f;
    // Largest angle in degrees between the ship's forward direction and a target still in front of it
    float attackConeAngle = 0.0f;
    // Largest bank (about the ship's Y axis), degrees
    float maxBankAngle = 0.0f;
    // Bank change, degrees per second
    float bankSpeed = 0.0f;
    // Seconds added to the fire cooldown per shot
    float fireInterval = 0.0f;
    // Spread amplitude range, degrees
    float spreadMin = 0.0f;
    float spreadMax = 0.0f;
    // Played at the ship on every shot
    vantor::core::stringc fireSoundName;

    static constexpr auto Fields() {
        using C = CComponentDropShipAI;
        return RecordFields<&C::projectileTemplateId, &C::muzzleNodeName, &C::maxTurnSpeed, &C::turnAcceleration,
                            &C::attackConeAngle, &C::maxBankAngle, &C::bankSpeed, &C::fireInterval, &C::spreadMin,
                            &C::spreadMax, &C::fireSoundName>();
    }
};

#pragma once

#include "vantor/core/vector3d.h"

class CGameObject;

// What one move of the hover-bike met.
struct SBikeMove {
    // No ground lies under the bike after the move.
    bool airborne = false;
    // The ground under the bike (kept from the last ground when airborne).
    vantor::core::vector3df groundNormal{0.0f, 0.0f, 1.0f};
    // The level geometry that stopped the move, when something did.
    bool wallHit = false;
    vantor::core::vector3df wallNormal;
};

// Moves the bike's owner through the level. The ride asks it once per frame; tests give the ride a mover of
// their own to set the ground and the walls it meets.
class IPlayerBikeMover {
public:
    virtual ~IPlayerBikeMover() = default;
    // Moves the owner towards the target (the owner's position is where it ends) and reports what it met.
    virtual void Move(CGameObject& owner, const vantor::core::vector3df& target, SBikeMove& result) = 0;
};

// The walking player's collision mover carries the bike: the capsule slides along the level, and where the
// move was cut short a short sweep of the capsule towards the rest of the move finds the wall's normal.
class CPlayerBikeWalkerMover : public IPlayerBikeMover {
public:
    void Move(CGameObject& owner, const vantor::core::vector3df& target, SBikeMove& result) override;
};

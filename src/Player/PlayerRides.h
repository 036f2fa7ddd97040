#pragma once

#include <cstdint>

class CGameObject;
class PlayerComponent;

// What the player rides, as the checkpoint record keeps it: the bike and mech behaviours' enabled bytes and
// the mech's object id (-1 when none). The jeep's vehicle is not kept by its behaviour yet: always -1.
struct SPlayerRideState {
    bool onBike = false;
    bool inMech = false;
    int32_t mechId = -1;
    int32_t jeepId = -1;
};

SPlayerRideState GetPlayerRideState(const CGameObject& player);

// The player behaviour hands over to the ride's behaviour of the player's object; each does nothing when the
// player's object lacks that behaviour. The gun and the mech become the ride's object.
void RideMountedGun(PlayerComponent& player, CGameObject& gun);
// The bike object carries the settings (its bike-settings behaviour) and leaves play while ridden.
void RideBike(PlayerComponent& player, CGameObject& bike);
void RideMech(PlayerComponent& player, CGameObject& mech);
// A checkpoint's ridden object: a car (car physics) or a mounted gun; false for anything else.
bool RideLoadedObject(PlayerComponent& player, CGameObject& ridden);
// The record's bike byte: the bike behaviour takes over without a new bike.
void ResumeBike(PlayerComponent& player);

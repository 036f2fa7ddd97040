#pragma once

#include <cstdint>

class CGameObject;
class PlayerComponent;

// What the player rides, as the checkpoint record keeps it: the bike and mech behaviours' enabled bytes, the
// mech's object id and the vehicle object of the enabled jeep behaviour (-1 when none).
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
// A checkpoint's jeep: the player boards the vehicle (its car behaviour) and takes its gun seat; false when
// the object is no such car or the player has no jeep behaviour.
bool RideJeep(PlayerComponent& player, CGameObject& vehicle);
// The record's bike byte: the bike behaviour takes over without a new bike.
void ResumeBike(PlayerComponent& player);

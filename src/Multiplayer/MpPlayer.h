#pragma once

#include <cstdint>

class CGameObject;

// One participant of a multiplayer session, in its player slot.
struct MpPlayer {
    // The participant's index in the session (its slot).
    int32_t playerIndex = -1;
    bool active = false;
    CGameObject* gameObject = nullptr;
    int32_t team = 0;
    // The id of the flag object it carries; below 1: none.
    int32_t carriedFlagId = 0;
    // The vehicle it is linked to; 0: none.
    int32_t linkedVehicle = 0;
    // Set when the player dies, cleared on respawn.
    bool dead = false;
};

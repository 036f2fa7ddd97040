#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>

// Where the warning of a grenade near the player sits: on a ring of kRingRadius pixels around the screen
// centre, straight up for a grenade straight ahead of the player's facing, turning with its bearing, and
// fading out towards the edge of the grenade's blast radius.
struct SGrenadeMarker {
    static constexpr float kRingRadius = 110.0f;

    float x = 0.0f;
    float y = 0.0f;
    int32_t alpha = 0;
};

// The marker of a grenade at blast radius r (whole units) for a player at the position facing the direction
// (only x and y count for the bearing); false when the grenade lies r or farther from the player.
bool PlaceGrenadeMarker(const vantor::core::vector3df& player, const vantor::core::vector3df& facing,
                        const vantor::core::vector3df& grenade, int32_t radius, int32_t screenWidth,
                        int32_t screenHeight, SGrenadeMarker& out);

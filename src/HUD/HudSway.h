#pragma once

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

// How the HUD lags behind the player's turning and moving. Each frame it takes the camera's position and
// view direction: half the change of heading and pitch (capped at 1.5 and 0.9 degrees) is added and the sum
// halved, so a turn leans the HUD a little and holding still brings it back; the movement, turned into the
// viewer's frame, drifts the offset through slow filters. The vertical movement counts only while the
// horizontal one is small, so walking on slopes does not bob the HUD.
struct SHudSway {
    vantor::core::quaternion rotation;
    vantor::core::vector3df offset;
    vantor::core::vector3df previousDirection;
    vantor::core::vector3df previousPosition;
    float yaw = 0.0f;   // degrees
    float pitch = 0.0f; // degrees

    void Update(const vantor::core::vector3df& position, const vantor::core::vector3df& direction);
};

// Heading (degrees from +x towards +y, -180 to 180; 90 for a vertical or zero direction) and pitch
// (degrees above the ground plane) of a direction.
struct SHeadingPitch {
    float heading = 0.0f;
    float pitch = 0.0f;
};
SHeadingPitch HeadingAndPitch(const vantor::core::vector3df& direction);

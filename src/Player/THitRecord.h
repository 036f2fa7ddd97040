#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>

class CCollisionBody;
class CGameObject;

// What a hit test against an object's hit bodies found, copied whole into a damage record's hit block.
// A record before any test: no object, the greatest squared distance, zero points, zone factor 1.0, no
// body, the spare float -1.0 and the screen centre (half the screen size at the time it is made).
struct THitRecord {
    THitRecord();

    // The object hit.
    CGameObject* object = nullptr;
    // Squared distance from the start of the shot to point.
    float distanceSq = 3.4028235e38f;
    // The hit point on the shot.
    vantor::core::vector3df point;
    // point minus the owner's position.
    vantor::core::vector3df offset;
    // The centre of the body hit; a hit particle effect points from it to the hit point.
    vantor::core::vector3df effectOrigin;
    // point pulled into the body hit.
    vantor::core::vector3df bodyPoint;
    // Damage factor of the body hit: 1.0 for an ordinary hit, above 1.0 for a head shot or another weak spot.
    float zoneFactor = 1.0f;
    // Index of the body hit; -1 for none.
    int32_t bodyIndex = -1;
    // Not written by the hit tests.
    float spare = -1.0f;
    int32_t screenX = 0;
    int32_t screenY = 0;
    int32_t word = 0;
    // The body hit, or null.
    const CCollisionBody* body = nullptr;
};

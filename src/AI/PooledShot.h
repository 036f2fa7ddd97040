#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>

class CGameObject;

// What a shot carries besides its path: its damage kind, who fired it, the weapon (or behaviour) id it counts
// as, and its reach.
struct SShotParams {
    int32_t damageKind = 0;
    CGameObject* shooter = nullptr;
    int32_t weaponId = -1;
    float range = 0.0f;
};

// Takes a shot object of the template from the level's pool, hangs its node under the scene root and fires its
// projectile from one point towards the other. False (the object back in its pool) when the pool has none or
// the object is no projectile.
bool LaunchPooledShot(int32_t templateId, const vantor::core::vector3df& from, const vantor::core::vector3df& to,
                      const SShotParams& params);

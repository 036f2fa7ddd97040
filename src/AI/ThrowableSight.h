#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>

class CGameObject;

// Whether a thrower standing at the position, facing along the forward vector, would see the throwable from where
// it holds such objects: a level ray (group 1, the mask) from the hold point (the hold distance ahead, raised by
// the object's lift height in whole units) to the object raised by as much meets nothing nearer than the object.
// The object must carry a throw motion. True without a running level.
bool IsThrowableInSight(CGameObject& object, const vantor::core::vector3df& position,
                        const vantor::core::vector3df& forward, float holdDistance, uint16_t mask);

#pragma once

#include <cstdint>

class btCollisionObject;
class btCollisionWorld;

// Writes a collision group and mask into the object's broadphase proxy, where Bullet's queries and its pair
// search read them, so that the change takes effect at once without leaving the world. An object outside a
// world has no proxy: nothing is written and the caller passes its values when it joins. With a world, the
// pairs made under the old filter are dropped as well (they would otherwise live on until the boxes part).
void SetBroadphaseFilter(btCollisionObject& object, uint16_t group, uint16_t mask,
                         btCollisionWorld* dropPairsIn = nullptr);

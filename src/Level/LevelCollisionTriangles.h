#pragma once

#include "Physics/CPhysicsWorld.h"

#include "vantor/core/aabbox3d.h"

#include <cstdint>

// The level's collision triangles for a box, as the cars gather them: every triangle of the level meshes that a
// character's shape collides with (group 1, mask 0xFFF7) touching the box (scene space), of one kind: kind 0 the
// ordinary triangles, kind 1 the shoot-through ones (surface types 18 and 19), as CPhysicsWorld::CollectMeshTriangles
// reports them. Clears out first; without a physics world, or with no level mesh, out stays empty.
constexpr int32_t kLevelTrianglesOrdinary = 0;
constexpr int32_t kLevelTrianglesShootThrough = 1;

void CollectLevelCollisionTriangles(const vantor::core::aabbox3df& box, int32_t kind, STrianglesInBox& out);

#pragma once

#include "Physics/CPhysicsWorld.h"

#include "vantor/core/aabbox3d.h"

// The level's collision triangles for a box, as the cars gather them: every triangle of the level meshes that a
// character's shape collides with (group 1, mask 0xFFF7) touching the box (scene space), with its surface type, as
// CPhysicsWorld::CollectMeshTriangles reports them; those of surface types 18 and 19 are the shoot-through kind
// (CPhysicsWorld::IsShootThroughMaterial), the others the ordinary kind. Clears out first; without a physics world,
// or with no level mesh, out stays empty.
void CollectLevelCollisionTriangles(const vantor::core::aabbox3df& box, STrianglesInBox& out);

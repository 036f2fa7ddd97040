#include "Level/LevelCollisionTriangles.h"

#include "Navigation/CCharacterController.h"

#include <cstddef>

void CollectLevelCollisionTriangles(const vantor::core::aabbox3df& box, int32_t kind, STrianglesInBox& out) {
    const CPhysicsWorld* physics = CPhysicsWorld::Get();
    if (physics == nullptr) {
        out.clear();
        return;
    }
    physics->CollectMeshTriangles(out, box, CCharacterController::kShapeGroup, CCharacterController::kShapeMask);
    // Keeps the triangles of the kind, in their order.
    const bool shootThrough = kind == kLevelTrianglesShootThrough;
    size_t kept = 0;
    for (size_t i = 0; i < out.triangles.size(); ++i) {
        if (CPhysicsWorld::IsShootThroughMaterial(out.materials[i]) != shootThrough) {
            continue;
        }
        out.triangles[kept] = out.triangles[i];
        out.normals[kept] = out.normals[i];
        out.objects[kept] = out.objects[i];
        out.materials[kept] = out.materials[i];
        ++kept;
    }
    out.triangles.resize(kept);
    out.normals.resize(kept);
    out.objects.resize(kept);
    out.materials.resize(kept);
}

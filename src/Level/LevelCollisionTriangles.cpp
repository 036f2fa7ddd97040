/*
 * Passes a box query on to the physics world under the character controller's collision group and
 * mask, so callers get what a character would hit.
 */
#include "Level/LevelCollisionTriangles.h"

#include "Navigation/CCharacterController.h"

void CollectLevelCollisionTriangles(const vantor::core::aabbox3df& box, STrianglesInBox& out) {
    const CPhysicsWorld* physics = CPhysicsWorld::Get();
    if (physics == nullptr) {
        out.clear();
        return;
    }
    physics->CollectMeshTriangles(out, box, CCharacterController::kShapeGroup, CCharacterController::kShapeMask);
}

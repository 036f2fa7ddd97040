#pragma once

#include <cstdint>

class CGameObject;

// The user record that every collision object of the game carries in Bullet's user pointer.
struct SPhysicsUserData {
    // What the pointer is.
    enum EKind : int32_t {
        KIND_GAME_OBJECT = 0,
        // A CPhysicsBody (a level mesh's CCollisionObject, for one), which keeps its owner game object.
        KIND_COLLISION_OBJECT = 1,
    };

    int32_t kind = KIND_GAME_OBJECT;
    void* pointer = nullptr;
};

// The game object of a collider's user record: the object itself for kind 0, the owner of the body
// for kind 1; null for a null record, a null pointer, any other kind or a body without an owner.
CGameObject* GetGameObjectOfCollider(const SPhysicsUserData* userData);

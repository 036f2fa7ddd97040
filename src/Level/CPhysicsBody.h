#pragma once

#include "Physics/SPhysicsUserData.h"

#include <cstdint>
#include <memory>

class btCollisionObject;
class btCollisionWorld;

// One Bullet collision object of the physics world together with its place in it: its 16-bit
// collision group and mask (and the pair saved for a later restore) and whether it is in the world.
// The body owns the Bullet object; the shape stays its maker's. Destroying the body takes it out of
// the world first.
class CPhysicsBody {
public:
    CPhysicsBody(btCollisionWorld* world, std::unique_ptr<btCollisionObject> object);
    CPhysicsBody(const CPhysicsBody&) = delete;
    CPhysicsBody& operator=(const CPhysicsBody&) = delete;
    virtual ~CPhysicsBody();

    btCollisionObject* GetBulletObject() const { return m_object.get(); }
    const SPhysicsUserData& GetUserData() const { return m_userData; }

    // Adds the object with its current group and mask; nothing when it is already in the world.
    void AddToWorld();
    // Takes the object out of the world when it is in it.
    void RemoveFromWorld();
    bool IsInWorld() const { return m_inWorld; }
    // Refreshes the object's box in the broadphase after its transform changed (while in the world).
    void UpdateBounds();

    // Sets group and mask (also on the broadphase entry while the object is in the world). With save,
    // the previous group and the previous mask are kept first, each only when it changes.
    void SetCollisionFilter(uint16_t group, uint16_t mask, bool save);
    // Gives back the saved group and mask.
    void RestoreCollisionFilter();
    uint16_t GetCollisionGroup() const { return m_group; }
    uint16_t GetCollisionMask() const { return m_mask; }
    uint16_t GetSavedCollisionGroup() const { return m_savedGroup; }
    uint16_t GetSavedCollisionMask() const { return m_savedMask; }

protected:
    SPhysicsUserData m_userData;

private:
    void ApplyFilterToBroadphase();

    btCollisionWorld* m_world;
    std::unique_ptr<btCollisionObject> m_object;
    uint16_t m_group = 1;
    uint16_t m_mask = 0xFFFF;
    uint16_t m_savedGroup = 1;
    uint16_t m_savedMask = 0xFFFF;
    bool m_inWorld = false;
};

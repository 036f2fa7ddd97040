#pragma once

#include "Physics/SPhysicsUserData.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>

class btCollisionObject;
class btCollisionWorld;
class btTransform;
class CGameObject;

// One Bullet collision object of the physics world that belongs to a game object: its place in the
// world, its 16-bit collision group and mask (and the pair saved for a later restore), its owner and
// the scene node it follows. The body owns the Bullet object; the shape stays its maker's. Its user
// record {kind 1, this body} is installed as the object's user pointer, so every query finds the owner
// through GetGameObjectOfCollider. Destroying the body takes it out of the world first.
//
// Game thread only.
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

    // Each value changes only when it differs from the current one; then, with saveOld, the previous
    // value is kept for RestoreGroupAndMask, and the new one goes to the broadphase entry at once.
    void SetGroup(uint16_t group, bool saveOld);
    void SetMask(uint16_t mask, bool saveOld);
    void SetGroupAndMask(uint16_t group, uint16_t mask, bool saveOld);
    // Gives back the saved group and mask.
    void RestoreGroupAndMask();
    uint16_t GetCollisionGroup() const { return m_group; }
    uint16_t GetCollisionMask() const { return m_mask; }
    uint16_t GetSavedCollisionGroup() const { return m_savedGroup; }
    uint16_t GetSavedCollisionMask() const { return m_savedMask; }

    CGameObject* GetOwner() const { return m_owner; }
    void SetOwner(CGameObject* owner) { m_owner = owner; }

    // Copies the whole transform (basis and origin) into the object's world transform.
    void SetTransform(const btTransform& transform);
    // Sets only the origin of the object's world transform.
    void SetPosition(const vantor::core::vector3df& position);

    // The name of the owner's scene node to follow; empty follows the owner's node itself.
    const vantor::core::stringc& GetNodeName() const { return m_nodeName; }
    void SetNodeName(vantor::core::stringc name) { m_nodeName = std::move(name); }
    // Takes the node to follow from the owner's scene node: the node of the name below it, or the
    // owner's node for an empty name. Nothing changes while the owner has no node; a name not found
    // leaves the body without a node.
    void ResolveNode();
    const vantor::Ptr<vantor::scene::ISceneNode>& GetNode() const { return m_node; }
    // Moves the object to its node's absolute transform with the scale taken out of the axes (the
    // shape was scaled when it was built), then sends EvDynamicObjectMoved with the displacement of its
    // origin (zero without a node) to GlobalEventManager. The event's record lives only while it is
    // delivered, so the event is sent, never posted.
    void SyncToNode();

private:
    // Writes group and mask into the object's broadphase entry when it has one.
    void ApplyFilterToBroadphase();

    std::unique_ptr<btCollisionObject> m_object;
    btCollisionWorld* m_world;
    // {kind 1, this body}: the object's user pointer.
    SPhysicsUserData m_userData;
    bool m_inWorld = false;
    // Stored unsigned, so that Bullet's int receives them zero-extended: a mask of 0xFFFF must not
    // turn into -1 and match bits above the 16 the game uses.
    uint16_t m_group = 1;
    uint16_t m_mask = 0xFFFF;
    uint16_t m_savedGroup = 1;
    uint16_t m_savedMask = 0xFFFF;
    CGameObject* m_owner = nullptr;
    vantor::core::stringc m_nodeName;
    vantor::Ptr<vantor::scene::ISceneNode> m_node;
};

/*
 * Ties a Bullet collision object to a scene node and keeps its filter and broadphase entry in
 * step. Group and mask are held here and reach Bullet either when the object is added or, while it
 * is in the world, through ApplyFilterToBroadphase. ResolveNode picks the node to follow, and
 * SyncToNode then copies its transform, refreshes the bounds and reports the movement.
 */
#include "Level/CPhysicsBody.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Objects/CGameObject.h"
#include "Physics/BroadphaseFilter.h"

#include <btBulletCollisionCommon.h>

CPhysicsBody::CPhysicsBody(btCollisionWorld* world, std::unique_ptr<btCollisionObject> object)
    : m_object(std::move(object)), m_world(world),
      m_userData{SPhysicsUserData::KIND_COLLISION_OBJECT, static_cast<CPhysicsBody*>(this)} {
    // Bullet keeps the address of a member, so the body must stay at one place in memory for as
    // long as the object is in use.
    m_object->setUserPointer(&m_userData);
}

CPhysicsBody::~CPhysicsBody() {
    // Has to happen before m_object is freed, or the world would keep a dangling pointer. A body
    // still in its world must therefore be destroyed before that world.
    RemoveFromWorld();
}

void CPhysicsBody::AddToWorld() {
    if (m_inWorld || m_world == nullptr) {
        return;
    }
    m_world->addCollisionObject(m_object.get(), static_cast<int>(m_group), static_cast<int>(m_mask));
    m_inWorld = true;
}

void CPhysicsBody::RemoveFromWorld() {
    if (!m_inWorld) {
        return;
    }
    m_world->removeCollisionObject(m_object.get());
    m_inWorld = false;
}

void CPhysicsBody::UpdateBounds() {
    if (m_inWorld) {
        m_world->updateSingleAabb(m_object.get());
    }
}

void CPhysicsBody::SetGroup(uint16_t group, bool saveOld) {
    // Passing the current mask makes it compare equal, so the mask is neither changed nor saved.
    SetGroupAndMask(group, m_mask, saveOld);
}

void CPhysicsBody::SetMask(uint16_t mask, bool saveOld) {
    SetGroupAndMask(m_group, mask, saveOld);
}

// Only one earlier value is kept: going from group 1 to 2 and then to 4, both with saveOld, leaves
// 2 saved, not 1. Setting the current value again saves nothing.
void CPhysicsBody::SetGroupAndMask(uint16_t group, uint16_t mask, bool saveOld) {
    bool changed = false;
    if (group != m_group) {
        if (saveOld) {
            m_savedGroup = m_group;
        }
        m_group = group;
        changed = true;
    }
    if (mask != m_mask) {
        if (saveOld) {
            m_savedMask = m_mask;
        }
        m_mask = mask;
        changed = true;
    }
    if (changed) {
        ApplyFilterToBroadphase();
    }
}

void CPhysicsBody::RestoreGroupAndMask() {
    // The saved pair is not consumed, so a second restore gives the same values. If nothing was
    // ever saved, these are the initial 1 and 0xFFFF.
    m_group = m_savedGroup;
    m_mask = m_savedMask;
    ApplyFilterToBroadphase();
}

void CPhysicsBody::ApplyFilterToBroadphase() {
    // Outside the world there is nothing to write, since AddToWorld passes the current values.
    if (m_inWorld) {
        SetBroadphaseFilter(*m_object, m_group, m_mask, m_world);
    }
}

void CPhysicsBody::SetTransform(const btTransform& transform) {
    // The broadphase box is not refreshed here or in SetPosition; a caller whose object is in the
    // world follows up with UpdateBounds.
    m_object->setWorldTransform(transform);
}

void CPhysicsBody::SetPosition(const vantor::core::vector3df& position) {
    m_object->getWorldTransform().setOrigin(btVector3(position.X, position.Y, position.Z));
}

void CPhysicsBody::ResolveNode() {
    if (m_owner == nullptr) {
        return;
    }
    vantor::Ptr<vantor::scene::ISceneNode> ownerNode = m_owner->GetSceneNode();
    if (!ownerNode) {
        return;
    }
    if (m_nodeName.empty()) {
        m_node = ownerNode;
    } else {
        m_node = ownerNode->getSceneNodeFromName(m_nodeName.c_str());
    }
}

void CPhysicsBody::SyncToNode() {
    // Copied by value before the transform is overwritten, as the movement below is measured from
    // it.
    const btVector3 previous = m_object->getWorldTransform().getOrigin();
    if (m_node) {
        const vantor::core::matrix4& m = m_node->getAbsoluteTransformation();
        // The engine's matrix holds the images of the axes in its columns 0-2, 4-6 and 8-10: Bullet's
        // basis rows are their transpose. Each axis is divided by its length to take the scale out.
        btVector3 axes[3];
        for (int axis = 0; axis < 3; ++axis) {
            axes[axis].setValue(m[axis * 4], m[axis * 4 + 1], m[axis * 4 + 2]);
            const btScalar length = axes[axis].length();
            // An axis scaled to zero stays zero instead of being divided by zero. Otherwise an
            // axis of (0, 2, 0) becomes (0, 1, 0).
            if (length > btScalar(0)) {
                axes[axis] /= length;
            }
        }
        btTransform transform;
        transform.getBasis().setValue(axes[0].x(), axes[1].x(), axes[2].x(), axes[0].y(), axes[1].y(),
                                      axes[2].y(), axes[0].z(), axes[1].z(), axes[2].z());
        transform.setOrigin(btVector3(m[12], m[13], m[14]));
        m_object->setWorldTransform(transform);
        UpdateBounds();
    }
    // Measured after the bounds are refreshed, so receivers of the event already meet the object
    // at its new place. A move from x = 1 to x = 4 reports 3; a body at rest still sends the
    // event, with zeros.
    const btVector3 movement = m_object->getWorldTransform().getOrigin() - previous;
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        // The record is this body's own: it stays valid for the whole delivery.
        EvDynamicObjectMoved moved;
        moved.movement[0] = movement.x();
        moved.movement[1] = movement.y();
        moved.movement[2] = movement.z();
        moved.userData = &m_userData;
        global->SendEvent(moved);
    }
}

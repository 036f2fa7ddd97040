#include "Level/CPhysicsBody.h"

#include <btBulletCollisionCommon.h>

CPhysicsBody::CPhysicsBody(btCollisionWorld* world, std::unique_ptr<btCollisionObject> object)
    : m_world(world), m_object(std::move(object)) {
    m_object->setUserPointer(&m_userData);
}

CPhysicsBody::~CPhysicsBody() {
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

void CPhysicsBody::SetCollisionFilter(uint16_t group, uint16_t mask, bool save) {
    if (save) {
        if (group != m_group) {
            m_savedGroup = m_group;
        }
        if (mask != m_mask) {
            m_savedMask = m_mask;
        }
    }
    m_group = group;
    m_mask = mask;
    ApplyFilterToBroadphase();
}

void CPhysicsBody::RestoreCollisionFilter() {
    m_group = m_savedGroup;
    m_mask = m_savedMask;
    ApplyFilterToBroadphase();
}

void CPhysicsBody::ApplyFilterToBroadphase() {
    btBroadphaseProxy* proxy = m_inWorld ? m_object->getBroadphaseHandle() : nullptr;
    if (proxy == nullptr) {
        return;
    }
    proxy->m_collisionFilterGroup = static_cast<int>(m_group);
    proxy->m_collisionFilterMask = static_cast<int>(m_mask);
    // Pairs made under the old filter would live on until their boxes part.
    m_world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy, m_world->getDispatcher());
}

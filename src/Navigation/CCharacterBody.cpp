#include "Navigation/CCharacterBody.h"

#include "Physics/CPhysicsWorld.h"

#include <btBulletCollisionCommon.h>

CCharacterBody::CCharacterBody() = default;

CCharacterBody::~CCharacterBody() {
    RemoveFromWorld();
}

void CCharacterBody::Create(CGameObject* owner, int32_t kind, float radius, float height, float extra) {
    RemoveFromWorld();
    m_userData.kind = SPhysicsUserData::KIND_GAME_OBJECT;
    m_userData.pointer = owner;
    m_kind = kind;
    m_radius = radius;
    m_height = height;
    m_extra = extra;
    m_object = std::make_unique<btCollisionObject>();
    m_object->setUserPointer(&m_userData);
    m_object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    BuildShape();
}

void CCharacterBody::BuildShape() {
    if (m_height > 0.0f) {
        m_shape = std::make_unique<btCapsuleShapeZ>(m_radius, m_height);
    } else {
        m_shape = std::make_unique<btSphereShape>(m_radius);
    }
    m_object->setCollisionShape(m_shape.get());
}

void CCharacterBody::SetCapsule(float radius, float height, float extra) {
    if (!m_object || (radius == m_radius && height == m_height && extra == m_extra)) {
        return;
    }
    // In the world the body leaves it and joins it again with its filters, staying a member throughout.
    btCollisionWorld* world = m_world;
    int group = 0;
    int mask = 0;
    if (world != nullptr && m_object->getBroadphaseHandle() != nullptr) {
        group = m_object->getBroadphaseHandle()->m_collisionFilterGroup;
        mask = m_object->getBroadphaseHandle()->m_collisionFilterMask;
        world->removeCollisionObject(m_object.get());
    }
    m_radius = radius;
    m_height = height;
    m_extra = extra;
    BuildShape();
    if (world != nullptr) {
        world->addCollisionObject(m_object.get(), group, mask);
    }
}

void CCharacterBody::SetPosition(const vantor::core::vector3df& position) {
    if (!m_object) {
        return;
    }
    btTransform transform = m_object->getWorldTransform();
    transform.setOrigin(btVector3(position.X, position.Y, position.Z));
    m_object->setWorldTransform(transform);
    if (m_world != nullptr) {
        m_world->updateSingleAabb(m_object.get());
    }
}

void CCharacterBody::AddToWorld(CPhysicsWorld& world, uint16_t group, uint16_t mask) {
    btCollisionWorld* collisionWorld = world.GetCollisionWorld();
    if (!m_object || collisionWorld == nullptr || m_world != nullptr) {
        return;
    }
    m_group = group;
    m_mask = mask;
    collisionWorld->addCollisionObject(m_object.get(), group, mask);
    m_world = collisionWorld;
    JoinedWorld(world);
}

void CCharacterBody::SetCollisionFilter(uint16_t group, uint16_t mask) {
    m_group = group;
    m_mask = mask;
    // The queries test the proxy's filter, so it takes effect at once without leaving the world.
    if (btBroadphaseProxy* proxy = m_object ? m_object->getBroadphaseHandle() : nullptr) {
        proxy->m_collisionFilterGroup = group;
        proxy->m_collisionFilterMask = mask;
    }
}

void CCharacterBody::RemoveFromWorld() {
    if (m_world != nullptr && m_object) {
        m_world->removeCollisionObject(m_object.get());
    }
    m_world = nullptr;
    LeftWorld();
}

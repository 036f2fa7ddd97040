/*
 * Keeps a Bullet collision object and its shape matched to a character's size and position. Create
 * comes first, and Resize, SetPosition and AddToWorld do nothing before it. While the body is in a
 * world, changes of size or position also refresh its broadphase box.
 */
#include "Navigation/CCharacterBody.h"

#include "Physics/BroadphaseFilter.h"
#include "Physics/CPhysicsWorld.h"

#include <btBulletCollisionCommon.h>

CCharacterBody::CCharacterBody() = default;

CCharacterBody::~CCharacterBody() {
    // The world holds a raw pointer to the object, so it must leave before the members are
    // destroyed.
    RemoveFromWorld();
}

void CCharacterBody::Create(CGameObject* owner, int32_t kind, float size0, float size1, float size2) {
    RemoveFromWorld();
    m_userData.kind = SPhysicsUserData::KIND_GAME_OBJECT;
    m_userData.pointer = owner;
    m_kind = kind;
    m_size = {size0, size1, size2};
    m_shape = CreateShape();
    // Bullet's default flags: a static obstacle to the simulation's bodies, found by every query.
    m_object = std::make_unique<btCollisionObject>();
    // Bullet keeps this address, so the record has to live as long as the object; copying is
    // deleted for that reason.
    m_object->setUserPointer(&m_userData);
    m_object->setCollisionShape(m_shape.get());
}

std::unique_ptr<btConvexShape> CCharacterBody::CreateShape() const {
    switch (m_kind) {
    case kKindCapsule:
        // Radius 0.5 and distance 1 give a capsule 2 high in total.
        return std::make_unique<btCapsuleShapeZ>(m_size[0], m_size[1]);
    case kKindSphere:
        return std::make_unique<btSphereShape>(m_size[0]);
    default:
        return std::make_unique<btSphereShape>(kOtherKindRadius);
    }
}

void CCharacterBody::Resize(float size0, float size1, float size2) {
    if (!m_object || (size0 == m_size[0] && size1 == m_size[1] && size2 == m_size[2])) {
        return;
    }
    m_size = {size0, size1, size2};
    std::unique_ptr<btConvexShape> shape = CreateShape();
    // The object gets the new shape first; the move below frees the old one, which must no longer
    // be in use.
    m_object->setCollisionShape(shape.get());
    m_shape = std::move(shape);
    // The broadphase box follows the new shape at once, so that queries before the next step find it.
    if (m_world != nullptr) {
        m_world->updateSingleAabb(m_object.get());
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
    // While the body is in a world, a second call is ignored along with its filter; use
    // SetCollisionFilter to change that.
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
    // Before AddToWorld these values are only stored, and AddToWorld replaces them with its own
    // arguments.
    m_group = group;
    m_mask = mask;
    if (m_object) {
        SetBroadphaseFilter(*m_object, group, mask);
    }
}

void CCharacterBody::RemoveFromWorld() {
    if (m_world != nullptr && m_object) {
        m_world->removeCollisionObject(m_object.get());
    }
    m_world = nullptr;
    // Runs even if the body was in no world, as when Create is first called.
    LeftWorld();
}

#include "Physics/CRigidBody.h"

#include "Physics/BulletVectors.h"
#include "Physics/CPhysicsWorld.h"

#include "vantor/core/QuaternionFromMatrix.h"

#include <btBulletDynamicsCommon.h>

using vantor::core::quaternion;
using vantor::core::vector3df;

CRigidBody::CRigidBody(EShape /*shape*/, float radius, float height, float mass, float friction,
                       const vector3df& position, const quaternion& rotation, CGameObject* user, uint16_t group,
                       uint16_t mask)
    : m_mass(mass), m_group(group), m_mask(mask) {
    m_userData.kind = SPhysicsUserData::KIND_GAME_OBJECT;
    m_userData.pointer = user;
    m_shape = std::make_unique<btCapsuleShapeZ>(radius, height);
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (mass > 0.0f) {
        m_shape->calculateLocalInertia(mass, inertia);
    }
    const btTransform start(ToBullet(rotation), ToBullet(position));
    m_motionState = std::make_unique<btDefaultMotionState>(start);
    btRigidBody::btRigidBodyConstructionInfo info(mass, m_motionState.get(), m_shape.get(), inertia);
    info.m_friction = friction;
    m_body = std::make_unique<btRigidBody>(info);
    m_body->setUserPointer(&m_userData);
}

CRigidBody::~CRigidBody() {
    RemoveFromWorld();
}

void CRigidBody::AddToWorld() {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    btDiscreteDynamicsWorld* world = physics != nullptr ? physics->GetDynamicsWorld() : nullptr;
    if (world == nullptr || m_world != nullptr) {
        return;
    }
    world->addRigidBody(m_body.get(), static_cast<int>(m_group), static_cast<int>(m_mask));
    m_world = world;
    physics->RegisterRigidBody(this);
}

void CRigidBody::RemoveFromWorld() {
    CPhysicsWorld::AssertIdle();
    if (m_world != nullptr) {
        m_world->removeRigidBody(m_body.get());
    }
    m_world = nullptr;
    LeftWorld();
}

void CRigidBody::MakeKinematic() {
    CPhysicsWorld::AssertIdle();
    m_body->setCollisionFlags(m_body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    m_body->setActivationState(DISABLE_DEACTIVATION);
}

void CRigidBody::MakeDynamic() {
    CPhysicsWorld::AssertIdle();
    m_body->setCollisionFlags(m_body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    m_body->forceActivationState(ACTIVE_TAG);
    m_body->activate(true);
}

bool CRigidBody::IsKinematic() const {
    CPhysicsWorld::AssertIdle();
    return m_body->isKinematicObject();
}

void CRigidBody::SetDamping(float linear, float angular) {
    CPhysicsWorld::AssertIdle();
    m_body->setDamping(linear, angular);
}

float CRigidBody::GetLinearDamping() const {
    CPhysicsWorld::AssertIdle();
    return m_body->getLinearDamping();
}

float CRigidBody::GetAngularDamping() const {
    CPhysicsWorld::AssertIdle();
    return m_body->getAngularDamping();
}

vector3df CRigidBody::GetPosition() const {
    CPhysicsWorld::AssertIdle();
    return FromBullet(m_body->getWorldTransform().getOrigin());
}

quaternion CRigidBody::GetRotation() const {
    CPhysicsWorld::AssertIdle();
    return FromBullet(m_body->getWorldTransform().getRotation());
}

void CRigidBody::SetTransform(const vantor::core::matrix4& transform) {
    CPhysicsWorld::AssertIdle();
    quaternion rotation;
    QuaternionFromMatrix(rotation, transform);
    const btTransform placed(ToBullet(rotation), ToBullet(transform.getTranslation()));
    m_body->setWorldTransform(placed);
    m_motionState->setWorldTransform(placed);
}

void CRigidBody::SetPosition(const vector3df& position) {
    CPhysicsWorld::AssertIdle();
    btTransform placed = m_body->getWorldTransform();
    placed.setOrigin(ToBullet(position));
    m_body->setWorldTransform(placed);
    m_motionState->setWorldTransform(placed);
}

vector3df CRigidBody::GetLinearVelocity() const {
    CPhysicsWorld::AssertIdle();
    return FromBullet(m_body->getLinearVelocity());
}

vector3df CRigidBody::GetAngularVelocity() const {
    CPhysicsWorld::AssertIdle();
    return FromBullet(m_body->getAngularVelocity());
}

void CRigidBody::ClearVelocities() {
    CPhysicsWorld::AssertIdle();
    m_body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    m_body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
}

int32_t CRigidBody::GetActivationState() const {
    CPhysicsWorld::AssertIdle();
    return m_body->getActivationState();
}

void CRigidBody::ApplyImpulse(const vector3df& impulse, const vector3df& relativePoint) {
    CPhysicsWorld::AssertIdle();
    m_body->activate(true);
    m_body->applyImpulse(ToBullet(impulse), ToBullet(relativePoint));
}

/*
 * Owns a Bullet capsule and rigid body and moves values between them and the engine's types.
 * Create has to come before the calls that use the shape or body, and AddToWorld then joins with
 * the group and mask it stored. m_world tells whether the body is in a world. Methods that touch
 * the live body first call AssertIdle.
 */
#include "Physics/CBodyPart.h"

#include "Physics/BroadphaseFilter.h"
#include "Physics/BulletVectors.h"
#include "Physics/CPhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

constexpr float kFriction = 0.7f;
constexpr float kLinearSleepingThreshold = 0.8f;
constexpr float kAngularSleepingThreshold = 1.0f;
constexpr float kExtraDampingFactor = 0.005f;
// Compared with squared speeds, so 0.01 stands for a speed of 0.1, both linear and angular.
constexpr float kExtraDampingThreshold = 0.01f;
constexpr float kExtraAngularDampingFactor = 0.01f;

} // namespace

CBodyPart::CBodyPart(int32_t bodyId, CGameObject* owner) : m_bodyId(bodyId) {
    m_userData.kind = SPhysicsUserData::KIND_GAME_OBJECT;
    m_userData.pointer = owner;
}

CBodyPart::~CBodyPart() {
    // The world refers to the body by plain pointer, so the body has to leave before the members
    // are destroyed.
    RemoveFromWorld();
}

void CBodyPart::Create(float mass, float radius, float height, const vector3df& position, const quaternion& rotation,
                       uint16_t group, uint16_t mask) {
    // Order matters when a part is created again: the body leaves the world, then is destroyed,
    // and only then is the shape it points to replaced.
    RemoveFromWorld();
    m_body.reset();
    // The caps add to the height: radius 0.1 and height 0.3 make a capsule 0.5 long.
    m_shape = std::make_unique<btCapsuleShape>(radius, height);
    m_mass = mass;
    m_creationPosition = position;
    m_creationRotation = rotation;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    m_shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, m_shape.get(), inertia);
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    info.m_friction = kFriction;
    info.m_restitution = 0.0f;
    info.m_linearSleepingThreshold = kLinearSleepingThreshold;
    info.m_angularSleepingThreshold = kAngularSleepingThreshold;
    info.m_additionalDamping = true;
    info.m_additionalDampingFactor = kExtraDampingFactor;
    info.m_additionalLinearDampingThresholdSqr = kExtraDampingThreshold;
    info.m_additionalAngularDampingThresholdSqr = kExtraDampingThreshold;
    info.m_additionalAngularDampingFactor = kExtraAngularDampingFactor;
    m_body = std::make_unique<btRigidBody>(info);
    // The body keeps the address of this member, so the part must stay where it is in memory.
    m_body->setUserPointer(&m_userData);
    // Thin limbs fall faster than their radius per step: swept tests keep them out of the level's meshes.
    m_body->setCcdMotionThreshold(radius);
    // With radius 0.1, a step longer than 0.1 is swept with a sphere of 0.09, which fits inside
    // the capsule.
    m_body->setCcdSweptSphereRadius(radius * 0.9f);
    m_group = group;
    m_mask = mask;
}

void CBodyPart::AddToWorld() {
    if (m_world == nullptr) {
        m_world = AddBodyToWorld(m_body.get(), m_group, m_mask);
    }
}

void CBodyPart::RemoveFromWorld() {
    RemoveBodyFromWorld(m_body.get(), m_world);
}

void CBodyPart::SetCollisionFilter(uint16_t group, uint16_t mask) {
    CPhysicsWorld::AssertIdle();
    SetBroadphaseFilter(*m_body, group, mask, m_world);
}

void CBodyPart::RefreshBroadphaseBox() {
    CPhysicsWorld::AssertIdle();
    if (m_world != nullptr) {
        m_world->updateSingleAabb(m_body.get());
    }
}

void CBodyPart::SetSimulating(bool on) {
    CPhysicsWorld::AssertIdle();
    const float mass = on ? m_mass : kHeavyMass;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // Inertia grows in proportion to mass: going from 5 to 1000 multiplies both by 200.
    m_shape->calculateLocalInertia(mass, inertia);
    m_body->setMassProps(mass, inertia);
    m_simulating = on;
}

void CBodyPart::SetPosition(const vector3df& position) {
    CPhysicsWorld::AssertIdle();
    m_position = position;
    m_body->getWorldTransform().setOrigin(ToBullet(position));
}

// The stored position does not follow the simulation by itself; until this is called it keeps the
// last value set or copied.
void CBodyPart::UpdatePosition() {
    CPhysicsWorld::AssertIdle();
    m_position = FromBullet(m_body->getWorldTransform().getOrigin());
}

void CBodyPart::SetRotation(const quaternion& rotation) {
    CPhysicsWorld::AssertIdle();
    // Replaces only the basis, so the body turns in place.
    m_body->getWorldTransform().setRotation(ToBullet(rotation));
}

quaternion CBodyPart::GetRotation() const {
    CPhysicsWorld::AssertIdle();
    return FromBullet(m_body->getWorldTransform().getRotation());
}

float CBodyPart::GetRadius() const {
    return m_shape->getRadius();
}

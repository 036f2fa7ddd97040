/*
 * Wraps one Bullet rigid body together with the shape, motion state and user record it points to,
 * all owned by the same object. Create assembles the body outside the world, AddToWorld hands it
 * over with the stored group and mask, and RemoveFromWorld must take it back before any of those
 * pieces is freed. The collision filter lives in the stored pair and in the body's broadphase
 * proxy, and a second, saved pair allows a change to be undone. Moves write the body's transform,
 * and several also write the motion state.
 */
#include "Physics/CRigidBody.h"

#include "Physics/BroadphaseFilter.h"
#include "Physics/BulletVectors.h"
#include "Physics/CPhysicsWorld.h"

#include "vantor/core/QuaternionFromMatrix.h"

#include <btBulletDynamicsCommon.h>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// Bullet scales the spin by (1 - damping) to the power of the time step, so at 0.6 a free spin of
// 10 rad/s has fallen to 4 after one second.
constexpr float kAngularDamping = 0.6f;

} // namespace

CRigidBody::CRigidBody() = default;

CRigidBody::~CRigidBody() {
    // The world holds a plain pointer to the body, so the body leaves it before the members are
    // destroyed. Those then go in reverse order of declaration: body, motion state, shape, so the
    // body never outlives what it points to.
    RemoveFromWorld();
}

std::unique_ptr<btCollisionShape> CRigidBody::MakeShape(int32_t kind, const SShapeParameters& parameters) {
    switch (kind) {
    case SHAPE_BOX:
        return std::make_unique<btBoxShape>(ToBullet(parameters.halfExtents));
    case SHAPE_CAPSULE_Y:
        // With radius 0.5 and height 1 the capsule is 2 long from tip to tip, since each cap adds
        // its radius.
        return std::make_unique<btCapsuleShape>(parameters.radius, parameters.height);
    case SHAPE_CYLINDER:
        return std::make_unique<btCylinderShape>(ToBullet(parameters.halfExtents));
    case SHAPE_SPHERE:
        return std::make_unique<btSphereShape>(parameters.radius);
    case SHAPE_CAPSULE_X:
        return std::make_unique<btCapsuleShapeX>(parameters.radius, parameters.height);
    case SHAPE_CAPSULE_Z:
        // Bullet keeps a capsule's margin at its radius and ignores a smaller one: its collision code takes the
        // margin for the round part, so a capsule of margin 0.01 would collide as a thin rod.
        return std::make_unique<btCapsuleShapeZ>(parameters.radius, parameters.height);
    default:
        return nullptr;
    }
}

bool CRigidBody::CreateWithShape(int32_t kind, float mass, float friction, const vector3df& position,
                                 const quaternion& rotation, const SShapeParameters& parameters, CGameObject* owner,
                                 uint16_t group, uint16_t mask) {
    std::unique_ptr<btCollisionShape> shape = MakeShape(kind, parameters);
    // Checked before Create, so a kind without a shape leaves an earlier body, its filter and its
    // place in the world untouched.
    if (shape == nullptr) {
        return false;
    }
    Create(std::move(shape), mass, friction, position, rotation, owner, group, mask);
    return true;
}

void CRigidBody::Create(std::unique_ptr<btCollisionShape> shape, float mass, float friction, const vector3df& position,
                        const quaternion& rotation, CGameObject* owner, uint16_t group, uint16_t mask) {
    // Create may be called again on a built object; the old body has to leave the world while its
    // pointer is still valid.
    RemoveFromWorld();
    m_storedPosition = position;
    m_storedRotation = rotation;
    m_mass = mass;
    // The old body goes before the shape it stands on.
    m_body.reset();
    m_shape = std::move(shape);
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // Bullet takes mass 0 as a static body, for which the inertia stays zero. A box of half
    // extents 1 and mass 12 gets 12 / 12 * (4 + 4) = 8 about each axis.
    if (mass > 0.0f) {
        m_shape->calculateLocalInertia(mass, inertia);
    }
    const btTransform start(ToBullet(rotation), ToBullet(position));
    m_motionState = std::make_unique<btDefaultMotionState>(start);
    // Bullet stores the motion state and the shape as plain pointers and frees neither, so both
    // must last as long as the body.
    btRigidBody::btRigidBodyConstructionInfo info(mass, m_motionState.get(), m_shape.get(), inertia);
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = kAngularDamping;
    info.m_friction = friction;
    info.m_restitution = 0.0f;
    m_body = std::make_unique<btRigidBody>(info);
    m_userData.kind = SPhysicsUserData::KIND_GAME_OBJECT;
    m_userData.pointer = owner;
    // The body keeps the address of a member, so this object must stay where it is in memory while
    // the body exists.
    m_body->setUserPointer(&m_userData);
    m_body->setWorldTransform(start);
    m_group = group;
    m_mask = mask;
    // The saved pair starts equal to the current one, so a restore before any saved change does
    // nothing.
    m_savedGroup = group;
    m_savedMask = mask;
}

void CRigidBody::AddToWorld() {
    // The stored world doubles as the mark of membership: a second call finds it set and does not
    // add the body twice.
    if (m_world == nullptr) {
        m_world = AddBodyToWorld(m_body.get(), m_group, m_mask);
    }
}

void CRigidBody::RemoveFromWorld() {
    RemoveBodyFromWorld(m_body.get(), m_world);
}

void CRigidBody::ApplyFilterToProxy() {
    if (m_body != nullptr) {
        SetBroadphaseFilter(*m_body, m_group, m_mask, m_world);
    }
}

void CRigidBody::SetCollisionFilter(uint16_t group, uint16_t mask, bool apply, bool save) {
    CPhysicsWorld::AssertIdle();
    const bool groupChanges = group != m_group;
    const bool maskChanges = mask != m_mask;
    // Each half is saved only when it changes, and one level deep. From mask 0xFFFF, a saved
    // change to 0x0001 keeps 0xFFFF; another saved change to 0x0003 keeps 0x0001 instead.
    if (save && groupChanges) {
        m_savedGroup = m_group;
    }
    if (save && maskChanges) {
        m_savedMask = m_mask;
    }
    m_group = group;
    m_mask = mask;
    // The comparison is with the stored pair, not with the proxy. Writing the proxy also drops
    // existing pairs, so an unchanged filter is not written again.
    if (apply && (groupChanges || maskChanges)) {
        ApplyFilterToProxy();
    }
}

void CRigidBody::RestoreCollisionFilter() {
    CPhysicsWorld::AssertIdle();
    // Restoring does not clear the saved pair; a second restore finds both pairs equal and stops
    // here.
    if (m_savedGroup == m_group && m_savedMask == m_mask) {
        return;
    }
    m_group = m_savedGroup;
    m_mask = m_savedMask;
    ApplyFilterToProxy();
}

void CRigidBody::MakeKinematic() {
    CPhysicsWorld::AssertIdle();
    // Only the flag changes. The mass and inertia given in Create stay in the body, which is why
    // MakeDynamic can bring it back by clearing the flag.
    m_body->setCollisionFlags(m_body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // A sleeping body's box is not refreshed, so a kinematic one that moves must never sleep.
    m_body->setActivationState(DISABLE_DEACTIVATION);
}

void CRigidBody::MakeDynamic() {
    CPhysicsWorld::AssertIdle();
    m_body->setCollisionFlags(m_body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    // MakeKinematic leaves the body in the never-sleeping state, which a plain setActivationState
    // does not overwrite, so the state is forced first. The activate call then also restarts the
    // sleep timer.
    m_body->forceActivationState(ACTIVE_TAG);
    m_body->activate(true);
}

bool CRigidBody::IsKinematic() const {
    CPhysicsWorld::AssertIdle();
    return m_body->isKinematicObject();
}

void CRigidBody::SetActivationState(int32_t state, bool force) {
    CPhysicsWorld::AssertIdle();
    if (force) {
        m_body->forceActivationState(state);
    } else {
        m_body->setActivationState(state);
    }
}

int32_t CRigidBody::GetActivationState() const {
    CPhysicsWorld::AssertIdle();
    return m_body->getActivationState();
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

void CRigidBody::SetGravity(const vector3df& acceleration) {
    CPhysicsWorld::AssertIdle();
    // Bullet derives a force from this value, for mass 2 and (0, 0, -10) a force of (0, 0, -20),
    // but keeps the acceleration beside it, and that is what GetGravity returns.
    m_body->setGravity(ToBullet(acceleration));
}

vector3df CRigidBody::GetGravity() const {
    CPhysicsWorld::AssertIdle();
    return FromBullet(m_body->getGravity());
}

vector3df CRigidBody::GetPosition() const {
    CPhysicsWorld::AssertIdle();
    return FromBullet(m_body->getWorldTransform().getOrigin());
}

quaternion CRigidBody::GetRotation() const {
    CPhysicsWorld::AssertIdle();
    return FromBullet(m_body->getWorldTransform().getRotation());
}

void CRigidBody::SetPosition(const vector3df& position) {
    CPhysicsWorld::AssertIdle();
    btTransform placed = m_body->getWorldTransform();
    placed.setOrigin(ToBullet(position));
    m_body->setWorldTransform(placed);
    // For a kinematic body Bullet reads the transform back from the motion state when it steps, so
    // an old one left there would undo the move.
    m_motionState->setWorldTransform(placed);
}

void CRigidBody::SetRotation(const quaternion& rotation) {
    CPhysicsWorld::AssertIdle();
    m_body->getWorldTransform().setRotation(ToBullet(rotation));
}

// Converts the matrix to a quaternion and an origin, then places both the body and its motion
// state. Unlike SetTransform it does not wake the body, so a caller that needs a sleeping one to
// react calls Activate as well.
void CRigidBody::SetTransformMatrix(const vantor::core::matrix4& transform) {
    CPhysicsWorld::AssertIdle();
    quaternion rotation;
    QuaternionFromMatrix(rotation, transform);
    const btTransform placed(ToBullet(rotation), ToBullet(transform.getTranslation()));
    m_body->setWorldTransform(placed);
    m_motionState->setWorldTransform(placed);
}

void CRigidBody::SetTransform(const vector3df& position, const quaternion& rotation) {
    CPhysicsWorld::AssertIdle();
    const btTransform placed(ToBullet(rotation), ToBullet(position));
    m_body->setWorldTransform(placed);
    m_motionState->setWorldTransform(placed);
    m_body->activate(true);
}

void CRigidBody::Activate(bool force) {
    // Without force Bullet ignores the call for static and kinematic bodies.
    m_body->activate(force);
}

void CRigidBody::ResetToStoredTransform() {
    CPhysicsWorld::AssertIdle();
    m_body->setWorldTransform(btTransform(ToBullet(m_storedRotation), ToBullet(m_storedPosition)));
    // Otherwise the body would carry its old speed and spin away from the restored place.
    StopMotion();
}

void CRigidBody::SetLinearVelocity(const vector3df& velocity) {
    CPhysicsWorld::AssertIdle();
    m_body->setLinearVelocity(ToBullet(velocity));
}

vector3df CRigidBody::GetLinearVelocity() const {
    CPhysicsWorld::AssertIdle();
    return FromBullet(m_body->getLinearVelocity());
}

vector3df CRigidBody::GetAngularVelocity() const {
    CPhysicsWorld::AssertIdle();
    return FromBullet(m_body->getAngularVelocity());
}

void CRigidBody::StopMotion() {
    CPhysicsWorld::AssertIdle();
    m_body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    m_body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
}

void CRigidBody::ApplyImpulse(const vector3df& impulse, const vector3df& relativePoint) {
    CPhysicsWorld::AssertIdle();
    // Bullet changes the velocity without waking the body, and a sleeping body is not moved by it.
    m_body->activate(true);
    // The push changes the velocity by impulse over mass, so 10 on a mass of 5 adds 2. A point off
    // the centre also adds spin, from the cross product of point and impulse.
    m_body->applyImpulse(ToBullet(impulse), ToBullet(relativePoint));
}

/*
 * Simulates a car as a Bullet raycast vehicle: a single rigid box carries the mass, and the wheels
 * are rays cast down from it, not bodies. The body and the vehicle action enter and leave the
 * world separately, tracked in m_worldFlags, so the body can stay behind as a plain rigid body.
 * Engine force, brake and steering are stored per wheel and take effect when the world steps the
 * vehicle. After joining the world or a jump in pose, ResetWheels renews the wheels' contacts and
 * transforms, so that readers do not get stale ones.
 */
#include "Physics/CVehicleChassis.h"

#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/BroadphaseFilter.h"
#include "Physics/BulletVectors.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/CVehicleRaycaster.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

constexpr float kChassisFriction = 0.93f;
constexpr float kChassisLinearDamping = 0.25f;
constexpr float kChassisAngularDamping = 0.85f;
// Bullet takes this in hundredths of a unit, so the suspension may move 1 unit either side of its
// rest length.
constexpr float kSuspensionTravelCm = 100.0f;

} // namespace

CVehicleChassis::CVehicleChassis(const CComponentVehicleCar& data, CGameObject* owner,
                                 const std::vector<vector3df>& wheelConnections, const vector3df& position,
                                 const quaternion& rotation) {
    m_userData.kind = SPhysicsUserData::KIND_GAME_OBJECT;
    m_userData.pointer = owner;
    const float mass = data.mass;
    const btVector3 extents(data.boxSizeX, data.boxSizeY, data.boxSizeZ);
    m_box = std::make_unique<btBoxShape>(extents * 0.5f);
    m_shape = std::make_unique<btCompoundShape>(true);
    btTransform local;
    local.setIdentity();
    // Bullet treats the body's origin as the centre of mass, so the box is shifted inside a
    // compound instead of moving the body. A height of 1.2 with a bottom at 0.3 puts the box
    // centre at 0.9 and the box from 0.3 to 1.5, above the centre of mass.
    local.setOrigin(btVector3(0.0f, 0.0f, extents.z() * 0.5f + data.boxBottom));
    m_shape->addChildShape(local, m_box.get());
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // Bullet treats a body of zero mass as static; its inertia stays zero.
    if (mass > 0.0f) {
        m_shape->calculateLocalInertia(mass, inertia);
    }
    // No motion state is passed, so the pose is written to the body itself below.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, m_shape.get(), inertia);
    info.m_friction = kChassisFriction;
    info.m_restitution = 0.0f;
    m_body = std::make_unique<btRigidBody>(info);
    m_body->setUserPointer(&m_userData);
    m_body->setDamping(kChassisLinearDamping, kChassisAngularDamping);
    m_body->setWorldTransform(btTransform(ToBullet(rotation), ToBullet(position)));

    // The raycaster has no world until AddToWorld gives it one.
    m_raycaster = std::make_unique<CVehicleRaycaster>(nullptr);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_maxSuspensionTravelCm = kSuspensionTravelCm;
    m_vehicle = std::make_unique<btRaycastVehicle>(tuning, m_body.get(), m_raycaster.get());
    // Right is x, up is z and forward is y, matching the downward ray and the x axle given to each
    // wheel below.
    m_vehicle->setCoordinateSystem(0, 2, 1);
    // Only wheels with both a record and a connection point are built, so the count may be lower
    // than the number of records.
    const size_t wheels = std::min(data.wheels.size(), wheelConnections.size());
    for (size_t i = 0; i < wheels; ++i) {
        const CContainerWheel& record = data.wheels[i];
        // The reference points into Bullet's wheel array, which may move when another wheel is
        // added, so it must not be kept beyond this pass.
        btWheelInfo& wheel = m_vehicle->addWheel(ToBullet(wheelConnections[i]), btVector3(0.0f, 0.0f, -1.0f),
                                                 btVector3(1.0f, 0.0f, 0.0f), record.suspensionRestLength,
                                                 record.radius, tuning, record.front);
        wheel.m_suspensionStiffness = record.suspensionStiffness;
        wheel.m_wheelsDampingRelaxation = record.dampingRelaxation;
        wheel.m_wheelsDampingCompression = record.dampingCompression;
        wheel.m_rollInfluence = record.rollInfluence;
        wheel.m_frictionSlip = record.front ? data.frontFrictionSlip : data.rearFrictionSlip;
        // Filled in step with the vehicle's wheels: SetFrontSteering looks it up by the same
        // index.
        m_frontWheels.push_back(record.front);
    }
}

CVehicleChassis::~CVehicleChassis() {
    // The world holds bare pointers to the body and the vehicle owned here, so they leave it
    // before they are destroyed.
    RemoveFromWorld();
}

void CVehicleChassis::AddToWorld(uint16_t group, uint16_t mask) {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    btDiscreteDynamicsWorld* world = physics != nullptr ? physics->GetDynamicsWorld() : nullptr;
    // Without a world, or while still in a different one, the call changes nothing.
    if (world == nullptr || (m_world != nullptr && m_world != world)) {
        return;
    }
    m_group = group;
    m_mask = mask;
    // Read before the flags change: putting the vehicle back beside a body that never left is not
    // a new join, so JoinedWorld is not called again.
    const bool joined = m_worldFlags != 0;
    if ((m_worldFlags & WORLD_BODY) == 0) {
        m_worldFlags |= WORLD_BODY;
        world->addRigidBody(m_body.get(), static_cast<int>(group), static_cast<int>(mask));
    }
    if ((m_worldFlags & WORLD_VEHICLE) == 0) {
        m_worldFlags |= WORLD_VEHICLE;
        world->addVehicle(m_vehicle.get());
    }
    m_world = world;
    m_raycaster->SetWorld(world);
    if (!joined) {
        JoinedWorld(*physics);
    }
    // Comes after the raycaster has its world, so the wheels have contacts and transforms before
    // the first step.
    ResetWheels();
}

void CVehicleChassis::RemoveFromWorld(uint32_t bits) {
    if (m_world == nullptr) {
        return;
    }
    if ((bits & WORLD_VEHICLE) != 0 && (m_worldFlags & WORLD_VEHICLE) != 0) {
        m_world->removeVehicle(m_vehicle.get());
        m_worldFlags &= ~WORLD_VEHICLE;
    }
    if ((bits & WORLD_BODY) != 0 && (m_worldFlags & WORLD_BODY) != 0) {
        m_world->removeRigidBody(m_body.get());
        m_worldFlags &= ~WORLD_BODY;
    }
    // Runs only when both parts are out. Taking out WORLD_VEHICLE alone leaves the body's bit set,
    // so m_world stays and LeftWorld is not called.
    if (m_worldFlags == 0) {
        m_world = nullptr;
        m_raycaster->SetWorld(nullptr);
        LeftWorld();
    }
}

void CVehicleChassis::SetCollisionFilter(uint16_t group, uint16_t mask, bool keep) {
    // Saves the pair in force before it is replaced. There is one slot, so a second call with keep
    // overwrites the first saved pair.
    if (keep) {
        m_keptGroup = m_group;
        m_keptMask = m_mask;
    }
    m_group = group;
    m_mask = mask;
    // The proxy takes the pair at once; a chassis outside the world uses it when it joins.
    SetBroadphaseFilter(*m_body, group, mask);
}

void CVehicleChassis::RestoreCollisionFilter() {
    // Passes false so that the saved pair survives and can be restored again; an earlier call with
    // keep must have filled it.
    SetCollisionFilter(m_keptGroup, m_keptMask, false);
}

int CVehicleChassis::GetWheelCount() const {
    return m_vehicle->getNumWheels();
}

// The force goes to each wheel in full, not shared out: 100 on four wheels drives the car with up
// to 400.
void CVehicleChassis::SetEngineForce(float force) {
    for (int i = 0; i < m_vehicle->getNumWheels(); ++i) {
        m_vehicle->applyEngineForce(force, i);
    }
}

void CVehicleChassis::SetBrake(float brake) {
    for (int i = 0; i < m_vehicle->getNumWheels(); ++i) {
        m_vehicle->setBrake(brake, i);
    }
}

void CVehicleChassis::SetFrontSteering(float steering) {
    for (int i = 0; i < m_vehicle->getNumWheels(); ++i) {
        if (m_frontWheels[static_cast<size_t>(i)]) {
            m_vehicle->setSteeringValue(steering, i);
        }
    }
}

// An index outside the wheels yields zero instead of reaching into Bullet's array.
float CVehicleChassis::GetWheelSteering(int wheel) const {
    return wheel >= 0 && wheel < m_vehicle->getNumWheels() ? m_vehicle->getSteeringValue(wheel) : 0.0f;
}

bool CVehicleChassis::IsWheelOnGround(int wheel) const {
    // The contact is the one found by the wheel's latest ray cast.
    return wheel >= 0 && wheel < m_vehicle->getNumWheels() &&
           m_vehicle->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

// Bullet takes the length of the whole velocity and makes it negative when the car moves against
// its forward axis: unturned, a velocity of (3, 4, 0) gives 5 * 3.6 = 18. It is refreshed only in
// the vehicle's update, so it stands still once the vehicle has left the world.
float CVehicleChassis::GetSpeedKmH() const {
    return m_vehicle->getCurrentSpeedKmHour();
}

vector3df CVehicleChassis::GetPosition() const {
    return FromBullet(m_body->getWorldTransform().getOrigin());
}

quaternion CVehicleChassis::GetRotation() const {
    const btQuaternion q = m_body->getWorldTransform().getRotation();
    return {q.x(), q.y(), q.z(), q.w()};
}

vector3df CVehicleChassis::GetLinearVelocity() const {
    return FromBullet(m_body->getLinearVelocity());
}

// The extra velocity Bullet uses to push overlapping bodies apart, kept separate from the linear
// velocity.
vector3df CVehicleChassis::GetPushVelocity() const {
    return FromBullet(m_body->getPushVelocity());
}

int32_t CVehicleChassis::GetActivationState() const {
    return m_body->getActivationState();
}

void CVehicleChassis::SetActivationState(int32_t state) {
    // The forced form also overrides the states that disable sleeping or simulation, which the
    // plain setter leaves in place.
    m_body->forceActivationState(state);
}

void CVehicleChassis::Activate() {
    m_body->activate(true);
}

// Writes the rotation as x, y, z, w, the order SetBodyState reads, so a state can be passed
// straight back.
void CVehicleChassis::GetBodyState(SVehicleBodyState& out) const {
    const btTransform& transform = m_body->getWorldTransform();
    const btVector3& origin = transform.getOrigin();
    const btQuaternion rotation = transform.getRotation();
    const btVector3& linear = m_body->getLinearVelocity();
    const btVector3& angular = m_body->getAngularVelocity();
    for (int i = 0; i < 3; ++i) {
        out.position[i] = origin[i];
        out.linearVelocity[i] = linear[i];
        out.angularVelocity[i] = angular[i];
    }
    out.rotation[0] = rotation.x();
    out.rotation[1] = rotation.y();
    out.rotation[2] = rotation.z();
    out.rotation[3] = rotation.w();
}

void CVehicleChassis::SetBodyState(const SVehicleBodyState& state) {
    btQuaternion rotation(state.rotation[0], state.rotation[1], state.rotation[2], state.rotation[3]);
    // Normalizing a zero quaternion would divide by zero, so no rotation is used instead. Other
    // lengths are scaled: (0, 0, 0, 2) becomes (0, 0, 0, 1).
    if (rotation.length2() <= SIMD_EPSILON) {
        rotation = btQuaternion::getIdentity();
    }
    const btTransform transform(rotation.normalized(),
                                btVector3(state.position[0], state.position[1], state.position[2]));
    m_body->setWorldTransform(transform);
    if (btMotionState* motion = m_body->getMotionState()) {
        motion->setWorldTransform(transform);
    }
    m_body->setLinearVelocity(btVector3(state.linearVelocity[0], state.linearVelocity[1], state.linearVelocity[2]));
    m_body->setAngularVelocity(btVector3(state.angularVelocity[0], state.angularVelocity[1], state.angularVelocity[2]));
    // The world-space inertia depends on the rotation, and setting the transform does not renew
    // it.
    m_body->updateInertiaTensor();
    ResetWheels();
    const int activation = m_body->getActivationState();
    if (activation == ISLAND_SLEEPING || activation == DISABLE_SIMULATION) {
        m_body->activate(true);
    }
}

void CVehicleChassis::ClearForces() {
    // Drops the force and torque gathered for the next step; the velocities stay.
    m_body->clearForces();
}

vector3df CVehicleChassis::GetInverseInertia() const {
    return FromBullet(m_body->getInvInertiaDiagLocal());
}

// Starts from the rest length, then shortens each suspension to the ground its ray finds. With
// rest length 0.5 and radius 0.4 the ray is 0.9 long; ground at 0.7 leaves a suspension of 0.3.
void CVehicleChassis::ResetWheels() {
    m_vehicle->resetSuspension();
    // What a step of no time does: the wheels cast their rays and take their transforms; no impulse is applied.
    for (int i = 0; i < m_vehicle->getNumWheels(); ++i) {
        m_vehicle->updateWheelTransform(i, false);
        // Outside a world there is nothing to hit, and the wheels hang at their rest length.
        if (m_raycaster->GetWorld() != nullptr) {
            m_vehicle->rayCast(m_vehicle->getWheelInfo(i));
        }
        // Repeated because the cast may have changed the suspension length, from which the wheel's
        // place follows.
        m_vehicle->updateWheelTransform(i, true);
    }
}

void CVehicleChassis::GetWheelTransform(int wheel, vector3df& position, quaternion& rotation) const {
    // A bad index leaves both outputs as the caller set them.
    if (wheel < 0 || wheel >= m_vehicle->getNumWheels()) {
        return;
    }
    // Although the method is const, this renews the transform stored in the vehicle, so the result
    // follows the body's present pose.
    m_vehicle->updateWheelTransform(wheel, true);
    const btTransform& transform = m_vehicle->getWheelInfo(wheel).m_worldTransform;
    position = FromBullet(transform.getOrigin());
    const btQuaternion q = transform.getRotation();
    rotation = {q.x(), q.y(), q.z(), q.w()};
}

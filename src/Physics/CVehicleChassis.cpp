#include "Physics/CVehicleChassis.h"

#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/BroadphaseFilter.h"
#include "Physics/BulletVectors.h"
#include "Physics/CPhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// Indices into the car record's float block.
constexpr size_t kBoxX = 8;
constexpr size_t kBoxY = 9;
constexpr size_t kBoxZ = 10;
constexpr size_t kBoxBottom = 11;
constexpr size_t kFrontSlip = 12;
constexpr size_t kRearSlip = 13;
// Indices into a wheel record's float block.
constexpr size_t kWheelRollInfluence = 1;
constexpr size_t kWheelStiffness = 2;
constexpr size_t kWheelRelaxation = 3;
constexpr size_t kWheelCompression = 4;

constexpr float kChassisFriction = 0.93f;
constexpr float kChassisLinearDamping = 0.25f;
constexpr float kChassisAngularDamping = 0.85f;
constexpr float kSuspensionTravelCm = 100.0f;
constexpr float kVehicleTauAndDamping = 0.9f;

// The wheels' rays: the closest hit among the level's meshes of the world the chassis is in now.
class CChassisRaycaster : public btVehicleRaycaster {
public:
    explicit CChassisRaycaster(btDiscreteDynamicsWorld* const& world) : m_world(world) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        if (m_world == nullptr) {
            return nullptr;
        }
        btCollisionWorld::ClosestRayResultCallback hit(from, to);
        hit.m_collisionFilterGroup = CVehicleChassis::kWheelRayGroup;
        hit.m_collisionFilterMask = CVehicleChassis::kWheelRayMask;
        m_world->rayTest(from, to, hit);
        if (!hit.hasHit()) {
            return nullptr;
        }
        result.m_hitPointInWorld = hit.m_hitPointWorld;
        result.m_hitNormalInWorld = hit.m_hitNormalWorld.safeNormalize();
        result.m_distFraction = hit.m_closestHitFraction;
        return const_cast<btCollisionObject*>(hit.m_collisionObject);
    }

private:
    btDiscreteDynamicsWorld* const& m_world;
};

} // namespace

CVehicleChassis::CVehicleChassis(const CComponentVehicleCar& data, CGameObject* owner,
                                 const std::vector<vector3df>& wheelConnections, const vector3df& position,
                                 const quaternion& rotation) {
    m_userData.kind = SPhysicsUserData::KIND_GAME_OBJECT;
    m_userData.pointer = owner;
    const float mass = data.mass;
    const btVector3 extents(data.values[kBoxX], data.values[kBoxY], data.values[kBoxZ]);
    m_box = std::make_unique<btBoxShape>(extents * 0.5f);
    m_shape = std::make_unique<btCompoundShape>(true);
    btTransform local;
    local.setIdentity();
    local.setOrigin(btVector3(0.0f, 0.0f, extents.z() * 0.5f + data.values[kBoxBottom]));
    m_shape->addChildShape(local, m_box.get());
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (mass > 0.0f) {
        m_shape->calculateLocalInertia(mass, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, m_shape.get(), inertia);
    info.m_friction = kChassisFriction;
    info.m_restitution = 0.0f;
    m_body = std::make_unique<btRigidBody>(info);
    m_body->setUserPointer(&m_userData);
    m_body->setDamping(kChassisLinearDamping, kChassisAngularDamping);
    m_body->setWorldTransform(btTransform(ToBullet(rotation), ToBullet(position)));

    m_raycaster = std::make_unique<CChassisRaycaster>(m_world);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_maxSuspensionTravelCm = kSuspensionTravelCm;
    m_vehicle = std::make_unique<btRaycastVehicle>(tuning, m_body.get(), m_raycaster.get());
    m_vehicle->setCoordinateSystem(0, 2, 1);
    const size_t wheels = std::min(data.wheels.size(), wheelConnections.size());
    for (size_t i = 0; i < wheels; ++i) {
        const CContainerWheel& record = data.wheels[i];
        btWheelInfo& wheel = m_vehicle->addWheel(ToBullet(wheelConnections[i]), btVector3(0.0f, 0.0f, -1.0f),
                                                 btVector3(1.0f, 0.0f, 0.0f), record.suspensionRestLength,
                                                 record.radius, tuning, record.front);
        wheel.m_suspensionStiffness = record.values[kWheelStiffness];
        wheel.m_wheelsDampingRelaxation = record.values[kWheelRelaxation];
        wheel.m_wheelsDampingCompression = record.values[kWheelCompression];
        wheel.m_rollInfluence = record.values[kWheelRollInfluence];
        wheel.m_frictionSlip = record.front ? data.values[kFrontSlip] : data.values[kRearSlip];
        m_frontWheels.push_back(record.front);
    }
}

CVehicleChassis::~CVehicleChassis() {
    RemoveFromWorld();
}

void CVehicleChassis::AddToWorld(uint16_t group, uint16_t mask) {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    btDiscreteDynamicsWorld* world = physics != nullptr ? physics->GetDynamicsWorld() : nullptr;
    if (world == nullptr || m_world != nullptr) {
        return;
    }
    m_group = group;
    m_mask = mask;
    world->addRigidBody(m_body.get(), static_cast<int>(group), static_cast<int>(mask));
    world->addVehicle(m_vehicle.get());
    m_world = world;
    JoinedWorld(*physics);
    m_vehicle->resetSuspension();
    for (int i = 0; i < m_vehicle->getNumWheels(); ++i) {
        m_vehicle->updateWheelTransform(i, true);
    }
}

void CVehicleChassis::RemoveFromWorld() {
    if (m_world == nullptr) {
        return;
    }
    m_world->removeVehicle(m_vehicle.get());
    m_world->removeRigidBody(m_body.get());
    m_world = nullptr;
    LeftWorld();
}

void CVehicleChassis::SetCollisionFilter(uint16_t group, uint16_t mask, bool keep) {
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
    SetCollisionFilter(m_keptGroup, m_keptMask, false);
}

int CVehicleChassis::GetWheelCount() const {
    return m_vehicle->getNumWheels();
}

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

float CVehicleChassis::GetWheelSteering(int wheel) const {
    return wheel >= 0 && wheel < m_vehicle->getNumWheels() ? m_vehicle->getSteeringValue(wheel) : 0.0f;
}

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

int32_t CVehicleChassis::GetActivationState() const {
    return m_body->getActivationState();
}

void CVehicleChassis::Activate() {
    m_body->activate(true);
}

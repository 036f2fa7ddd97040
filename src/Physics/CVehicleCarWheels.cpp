/*
 * Carries each wheel's visible object through the vehicle's life. Build comes first and sets up
 * the per-wheel data and bodies; objects are then borrowed from their pools and later given back.
 * While borrowed, they are posed from one of three sources: the chassis' wheels, a remote chassis
 * plus a roll angle accumulated here, or the loose bodies after Release. One index means the same
 * wheel in the records, in this list and on the chassis, and a wheel without an object is passed
 * over.
 */
#include "Physics/CVehicleCarWheels.h"

#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/CRigidBody.h"
#include "Physics/CVehicleChassis.h"
#include "Scene/NodeSearch.h"

#include <cmath>
#include <numbers>

using vantor::core::quaternion;
using vantor::core::vector3df;

// Constructor and destructor are defined here because the header only declares CRigidBody, and the
// unique_ptr in each wheel needs the complete type to destroy it.
CVehicleCarWheels::CVehicleCarWheels() = default;

CVehicleCarWheels::~CVehicleCarWheels() = default;

void CVehicleCarWheels::Build(const CComponentVehicleCar& data, CGameObject* owner, vantor::scene::ISceneNode* root,
                              CLevel* level) {
    // Former wheels go with their bodies, and their handles are dropped without returning the
    // objects, so ReturnObjects has to come before a rebuild.
    m_wheels.clear();
    m_wheels.resize(data.wheels.size());
    for (size_t i = 0; i < data.wheels.size(); ++i) {
        const CContainerWheel& record = data.wheels[i];
        SWheel& wheel = m_wheels[i];
        wheel.templateId = record.templateId;
        wheel.front = record.front;
        wheel.radius = record.radius;
        wheel.width = record.width;
        if (root != nullptr && !record.effectNodeName.empty()) {
            wheel.effectNode = FindNodeByName(record.effectNodeName.c_str(), root);
        }
        if (level != nullptr) {
            level->AddObjectPoolRef(record.templateId);
        }
        CRigidBody::SShapeParameters shape;
        // The axle lies along x, so half the width goes there and the radius on the other two
        // axes: width 0.4 and radius 0.5 give (0.2, 0.5, 0.5), and a mass of 0.5 * 0.4 * 10 = 2.
        shape.halfExtents = {record.width * 0.5f, record.radius, record.radius};
        wheel.body = std::make_unique<CRigidBody>();
        // If creation fails, the wrapper remains without a body; FollowBodies and Release test
        // HasBody and leave such a wheel alone.
        if (wheel.body->CreateWithShape(CRigidBody::SHAPE_CYLINDER, record.radius * record.width * kBodyMassFactor,
                                        kBodyFriction, vector3df(), quaternion(), shape, owner, kBodyGroup,
                                        kBodyMask)) {
            wheel.body->MakeKinematic();
        }
    }
}

void CVehicleCarWheels::TakeObjects(CGameObject& owner, CLevel* level) {
    for (SWheel& wheel : m_wheels) {
        CGameObject* object = wheel.object.Get();
        // A wheel that still has its object keeps it, so a repeated call borrows nothing twice. A
        // negative template id means that no object is taken.
        if (object == nullptr && level != nullptr && wheel.templateId >= 0) {
            object = level->AcquireObject(wheel.templateId);
            if (object != nullptr) {
                object->SetId(CGameObject::NewUniqueId());
                wheel.object = object->GetHandle();
            }
        }
        if (object == nullptr) {
            continue;
        }
        // The wheel's node stays under the global root: the wheel follows its ray in world coordinates.
        object->LinkToParent(owner, nullptr);
        if (wheel.effectNode && object->GetSceneNode()) {
            object->GetSceneNode()->addChild(wheel.effectNode);
        }
        // A starting place only: the wheel stands at the owner until one of the Follow methods
        // poses it.
        object->SetPosition(owner.GetPosition());
        object->SetZone(owner.GetZone());
    }
}

void CVehicleCarWheels::ReturnObjects(CGameObject& owner) {
    for (SWheel& wheel : m_wheels) {
        // The effect node moves back before the object is returned, so that it does not go into
        // the pool with it.
        if (wheel.effectNode && owner.GetSceneNode()) {
            owner.GetSceneNode()->addChild(wheel.effectNode);
        }
        if (CGameObject* object = wheel.object.Get()) {
            object->ClearParentLink();
            object->ReturnToPool();
        }
        // Cleared even if the object was already gone, so the next TakeObjects starts from an
        // empty handle.
        wheel.object = ObjectHandle();
    }
}

void CVehicleCarWheels::MoveToZone(CZone* zone) {
    for (const SWheel& wheel : m_wheels) {
        if (CGameObject* object = wheel.object.Get()) {
            object->ChangeZone(zone);
        }
    }
}

void CVehicleCarWheels::FollowChassis(const CVehicleChassis& chassis) {
    for (size_t i = 0; i < m_wheels.size(); ++i) {
        CGameObject* object = m_wheels[i].object.Get();
        if (object == nullptr) {
            continue;
        }
        vector3df position;
        quaternion rotation;
        chassis.GetWheelTransform(static_cast<int>(i), position, rotation);
        object->SetPosition(position);
        object->SetRotationQuat(rotation);
    }
}

void CVehicleCarWheels::FollowRemoteChassis(const CVehicleChassis& chassis, float seconds, float steering) {
    // From km/h to units per second: 36 becomes 10, and in 0.05 s a wheel of radius 0.5 then rolls
    // 10 * 0.05 / 0.5 = 1 radian.
    const float forward = chassis.GetSpeedKmH() / 3.6f;
    const quaternion body = chassis.GetRotation();
    for (size_t i = 0; i < m_wheels.size(); ++i) {
        SWheel& wheel = m_wheels[i];
        // The roll advances even while the wheel has no object. The test keeps a zero radius out
        // of the division, and fmod holds the angle within one turn either way, negative after
        // rolling backwards.
        if (wheel.radius > 0.0f) {
            wheel.rotationAngle =
                std::fmod(wheel.rotationAngle + forward * seconds / wheel.radius, 2.0f * std::numbers::pi_v<float>);
        }
        CGameObject* object = wheel.object.Get();
        if (object == nullptr) {
            continue;
        }
        vector3df position;
        // The chassis' own wheel rotation is dropped; the one used is built from the body, the
        // steering passed in and the accumulated roll.
        quaternion ignored;
        chassis.GetWheelTransform(static_cast<int>(i), position, ignored);
        const quaternion steer = quaternion::fromEulerRadians(0.0, 0.0, wheel.front ? steering : 0.0f);
        const quaternion roll = quaternion::fromEulerRadians(wheel.rotationAngle, 0.0, 0.0);
        object->SetPosition(position);
        object->SetRotationQuat(body * steer * roll);
    }
}

void CVehicleCarWheels::FollowBodies() {
    const quaternion halfTurn = quaternion::fromEulerRadians(0.0, 0.0, std::numbers::pi);
    for (size_t i = 0; i < m_wheels.size(); ++i) {
        const SWheel& wheel = m_wheels[i];
        CGameObject* object = wheel.object.Get();
        if (object == nullptr || !wheel.body->HasBody()) {
            continue;
        }
        object->SetPosition(wheel.body->GetPosition());
        const quaternion rotation = wheel.body->GetRotation();
        object->SetRotationQuat(i % 2 == 1 ? rotation * halfTurn : rotation);
    }
}

void CVehicleCarWheels::RemoveBodiesFromWorld() {
    for (const SWheel& wheel : m_wheels) {
        wheel.body->RemoveFromWorld();
    }
}

void CVehicleCarWheels::Release(int index, const CVehicleChassis& chassis, const vector3df& gravity,
                                const vector3df& kick) {
    // An index outside the built wheels throws from at().
    SWheel& wheel = m_wheels.at(static_cast<size_t>(index));
    if (!wheel.body || !wheel.body->HasBody()) {
        return;
    }
    vector3df position;
    quaternion rotation;
    chassis.GetWheelTransform(index, position, rotation);
    const float side = index % 2 == 1 ? 1.0f : -1.0f;
    vector3df outward(1.0f, 0.0f, 0.0f);
    RotateVectorByQuaternion(outward, rotation);
    CRigidBody& body = *wheel.body;
    // With a width of 0.4, wheel 0 moves by -0.2 along its axle and wheel 1 by +0.2.
    body.SetPosition(position + outward * (side * wheel.width * 0.5f));
    body.SetRotation(rotation);
    // The pose is set before the body joins the world, so it enters where the wheel stood;
    // gravity, velocity and impulse follow once it is dynamic.
    body.AddToWorld();
    body.MakeDynamic();
    body.SetGravity(gravity);
    body.SetLinearVelocity(chassis.GetLinearVelocity());
    vector3df impulse = kick;
    RotateVectorByQuaternion(impulse, rotation);
    // Scaling by the mass cancels it out: a kick of 10 along an axis adds 10 * 0.06 = 0.6 to the
    // speed, whatever the wheel weighs. The kick is turned by the wheel's rotation, the offset is
    // not.
    body.ApplyImpulse(impulse * (0.06f * body.GetMass()), vector3df(0.0f, 0.0f, wheel.radius));
}

// Null when the wheel has no object or its handle no longer yields one.
CGameObject* CVehicleCarWheels::GetObject(int wheel) const {
    return m_wheels.at(static_cast<size_t>(wheel)).object.Get();
}

// The wheel keeps ownership, so the pointer is good until the next Build or the end of this
// object.
const CRigidBody* CVehicleCarWheels::GetBody(int wheel) const {
    return m_wheels.at(static_cast<size_t>(wheel)).body.get();
}

// Advanced by FollowRemoteChassis alone; Build starts it at zero.
float CVehicleCarWheels::GetRotationAngle(int wheel) const {
    return m_wheels.at(static_cast<size_t>(wheel)).rotationAngle;
}

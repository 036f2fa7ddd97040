#pragma once

#include "Objects/CHandleTable.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <memory>
#include <vector>

class CComponentVehicleCar;
class CGameObject;
class CLevel;
class CRigidBody;
class CVehicleChassis;
class CZone;

// What a jeep-type vehicle shows and keeps of each wheel beside its ray on the chassis: the wheel object (taken
// from its template's pool while the vehicle is in the world, held by handle), the wheel's effect node, and a
// loose cylinder body that stays out of the world, kinematic, until the wreck lets the wheels roll away.
class CVehicleCarWheels {
public:
    using NodePtr = vantor::Ptr<vantor::scene::ISceneNode>;

    // The loose wheels collide as the world's free bodies, with everything but the movable meshes.
    static constexpr uint16_t kBodyGroup = 0x0008;
    static constexpr uint16_t kBodyMask = 0xFFDF;
    // A loose wheel's mass per cubic unit of its radius times width.
    static constexpr float kBodyMassFactor = 10.0f;
    static constexpr float kBodyFriction = 0.8f;

    CVehicleCarWheels();
    CVehicleCarWheels(const CVehicleCarWheels&) = delete;
    CVehicleCarWheels& operator=(const CVehicleCarWheels&) = delete;
    ~CVehicleCarWheels();

    // One wheel per record: its effect node (found by its name below the model's root, none when absent) and its
    // body; each wheel template's pool gets one more user.
    void Build(const CComponentVehicleCar& data, CGameObject* owner, vantor::scene::ISceneNode* root, CLevel* level);
    int GetCount() const { return static_cast<int>(m_wheels.size()); }

    // Every wheel without an object takes one of its template's pool, with a new id, linked to the owner and placed
    // at the owner in its zone; it carries the wheel's effect node.
    void TakeObjects(CGameObject& owner, CLevel* level);
    // Every wheel object goes back to its pool; the effect nodes go back under the owner's node.
    void ReturnObjects(CGameObject& owner);
    void MoveToZone(CZone* zone);

    // Each wheel object takes the position and basis of its wheel on the chassis.
    void FollowChassis(const CVehicleChassis& chassis);
    // Driven by a peer: each wheel object takes its wheel's position; its rotation rolls by the angle the wheel
    // turned (from the chassis' forward speed) and, for a front wheel, steers.
    void FollowRemoteChassis(const CVehicleChassis& chassis, float seconds, float steering);
    // Wrecked: each wheel object follows its loose body; the right wheels are turned half a turn about z, so that
    // their outer side faces out.
    void FollowBodies();
    // The loose bodies leave the world (the wreck puts them in).
    void RemoveBodiesFromWorld();
    // The wreck lets the wheel go: its body stands where the wheel stood (moved by half the wheel's width outward
    // along the wheel's x axis, side -1 for the left wheels 0 and 2, +1 for the right ones), enters the world as a
    // dynamic body with the gravity and the chassis' velocity, and is kicked off by the impulse (turned by the
    // wheel's rotation, applied at the wheel's top).
    void Release(int wheel, const CVehicleChassis& chassis, const vantor::core::vector3df& gravity,
                 const vantor::core::vector3df& kick);
    float GetRadius(int wheel) const { return m_wheels.at(static_cast<size_t>(wheel)).radius; }
    const NodePtr& GetEffectNode(int wheel) const { return m_wheels.at(static_cast<size_t>(wheel)).effectNode; }
    float GetWidth(int wheel) const { return m_wheels.at(static_cast<size_t>(wheel)).width; }

    CGameObject* GetObject(int wheel) const;
    const CRigidBody* GetBody(int wheel) const;
    float GetRotationAngle(int wheel) const;

private:
    struct SWheel {
        int32_t templateId = -1;
        bool front = false;
        float radius = 0.0f;
        float width = 0.0f;
        ObjectHandle object;
        NodePtr effectNode;
        // Accumulated while a peer drives the vehicle (radians).
        float rotationAngle = 0.0f;
        std::unique_ptr<CRigidBody> body;
    };

    std::vector<SWheel> m_wheels;
};

#pragma once

#include "Physics/CPhysicsWorldMember.h"
#include "Physics/SPhysicsUserData.h"

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCompoundShape;
class btBoxShape;
class btDiscreteDynamicsWorld;
class btRaycastVehicle;
class btRigidBody;
class btVehicleRaycaster;
class CComponentVehicleCar;
class CGameObject;

// The physical body of a car: a box chassis on a raycast vehicle, one wheel per wheel record placed at its
// connection point (in the car's frame: x right, y forward, z up). It joins the running level's physics world
// and leaves it when destroyed; the car sets its engine force, brake and steering and reads back where the
// chassis went and how fast. A world destroyed first takes it out. Game thread only, outside the physics step.
class CVehicleChassis : public CPhysicsWorldMember {
public:
    // The chassis collides as the vehicle group with these by default.
    static constexpr uint16_t kDefaultGroup = 0x0100;
    static constexpr uint16_t kDefaultMask = 0x1B0E;
    // Wheel rays meet the level's meshes only.
    static constexpr uint16_t kWheelRayGroup = 1;
    static constexpr uint16_t kWheelRayMask = 6;

    // Builds the chassis from the car's data at the pose; a wheel record without a connection point (fewer
    // points than records) gets no wheel.
    CVehicleChassis(const CComponentVehicleCar& data, CGameObject* owner,
                    const std::vector<vantor::core::vector3df>& wheelConnections,
                    const vantor::core::vector3df& position, const vantor::core::quaternion& rotation);
    CVehicleChassis(const CVehicleChassis&) = delete;
    CVehicleChassis& operator=(const CVehicleChassis&) = delete;
    virtual ~CVehicleChassis();

    // Joins the physics world once, with the group and mask; nothing without a world.
    void AddToWorld(uint16_t group, uint16_t mask);
    void RemoveFromWorld() override;
    bool IsInWorld() const { return m_world != nullptr; }
    // The chassis' filter pair, kept for RestoreCollisionFilter when asked.
    void SetCollisionFilter(uint16_t group, uint16_t mask, bool keep);
    void RestoreCollisionFilter();
    uint16_t GetGroup() const { return m_group; }
    uint16_t GetMask() const { return m_mask; }

    int GetWheelCount() const;
    // Every wheel gets the force and the brake; the front wheels the steering (radians, positive to the left).
    void SetEngineForce(float force);
    void SetBrake(float brake);
    void SetFrontSteering(float steering);
    float GetWheelSteering(int wheel) const;

    // Signed along the chassis' forward axis.
    float GetSpeedKmH() const;
    vantor::core::vector3df GetPosition() const;
    vantor::core::quaternion GetRotation() const;
    vantor::core::vector3df GetLinearVelocity() const;
    // The physics library's activation state (2 sleeping, 5 simulation disabled).
    int32_t GetActivationState() const;
    void Activate();

private:
    SPhysicsUserData m_userData;
    std::unique_ptr<btBoxShape> m_box;
    std::unique_ptr<btCompoundShape> m_shape;
    std::unique_ptr<btRigidBody> m_body;
    std::unique_ptr<btVehicleRaycaster> m_raycaster;
    std::unique_ptr<btRaycastVehicle> m_vehicle;
    std::vector<bool> m_frontWheels;
    btDiscreteDynamicsWorld* m_world = nullptr;
    uint16_t m_group = kDefaultGroup;
    uint16_t m_mask = kDefaultMask;
    uint16_t m_keptGroup = kDefaultGroup;
    uint16_t m_keptMask = kDefaultMask;
};

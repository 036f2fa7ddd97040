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
class CComponentVehicleCar;
class CGameObject;
class CVehicleRaycaster;

// A vehicle's physical state as peers and the player's vehicle behaviour exchange it.
struct SVehicleBodyState {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float linearVelocity[3] = {0.0f, 0.0f, 0.0f};
    float angularVelocity[3] = {0.0f, 0.0f, 0.0f};
    float engineForce = 0.0f;
    float brake = 0.0f;
};

// The physical body of a car: a box chassis on a raycast vehicle, one wheel per wheel record placed at its
// connection point (in the car's frame: x right, y forward, z up). It joins the running level's physics world
// and leaves it when destroyed; the car sets its engine force, brake and steering and reads back where the
// chassis went and how fast. A world destroyed first takes it out. Game thread only, outside the physics step.
class CVehicleChassis : public CPhysicsWorldMember {
public:
    // The chassis collides as the vehicle group with these by default.
    static constexpr uint16_t kDefaultGroup = 0x0100;
    static constexpr uint16_t kDefaultMask = 0x1B0E;
    // What of the vehicle is in the dynamics world (RemoveFromWorld takes the same bits).
    static constexpr uint32_t WORLD_BODY = 1;
    static constexpr uint32_t WORLD_VEHICLE = 2;
    static constexpr uint32_t WORLD_ALL = WORLD_BODY | WORLD_VEHICLE;

    // Builds the chassis from the car's data at the pose; a wheel record without a connection point (fewer
    // points than records) gets no wheel.
    CVehicleChassis(const CComponentVehicleCar& data, CGameObject* owner,
                    const std::vector<vantor::core::vector3df>& wheelConnections,
                    const vantor::core::vector3df& position, const vantor::core::quaternion& rotation);
    CVehicleChassis(const CVehicleChassis&) = delete;
    CVehicleChassis& operator=(const CVehicleChassis&) = delete;
    virtual ~CVehicleChassis();

    // Puts the body (with the group and mask) and the vehicle action into the running level's dynamics world,
    // each unless it is in already; nothing without a world.
    void AddToWorld(uint16_t group, uint16_t mask);
    void RemoveFromWorld() override { RemoveFromWorld(WORLD_ALL); }
    // Bit 0 takes the body out, bit 1 the vehicle action, each only when it is in.
    void RemoveFromWorld(uint32_t bits);
    bool IsInWorld() const { return (m_worldFlags & WORLD_BODY) != 0; }
    uint32_t GetWorldFlags() const { return m_worldFlags; }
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
    // Whether the wheel's ray met the ground at the last update.
    bool IsWheelOnGround(int wheel) const;

    // Signed along the chassis' forward axis.
    float GetSpeedKmH() const;
    vantor::core::vector3df GetPosition() const;
    vantor::core::quaternion GetRotation() const;
    vantor::core::vector3df GetLinearVelocity() const;
    // The velocity the solver's penetration recovery pushes the body with this step.
    vantor::core::vector3df GetPushVelocity() const;
    // The physics library's activation state (2 sleeping, 5 simulation disabled).
    int32_t GetActivationState() const;
    void SetActivationState(int32_t state);
    void Activate();

    // The pose and velocities (engine force and brake are the vehicle behaviour's, left as they are).
    void GetBodyState(SVehicleBodyState& out) const;
    // Places the body there with the velocities, refreshes its inertia and the wheels (suspension at rest, a
    // step of no time) and wakes a body that sleeps; engine force and brake are not applied here.
    void SetBodyState(const SVehicleBodyState& state);
    // Forgets the forces gathered for the next step.
    void ClearForces();
    // Each component of the body's inverse local inertia.
    vantor::core::vector3df GetInverseInertia() const;
    // Suspension at rest and the wheels' rays and transforms refreshed, nothing integrated.
    void ResetWheels();
    // The wheel's transform in the world (refreshed from the chassis), by index.
    void GetWheelTransform(int wheel, vantor::core::vector3df& position, vantor::core::quaternion& rotation) const;

private:
    SPhysicsUserData m_userData;
    std::unique_ptr<btBoxShape> m_box;
    std::unique_ptr<btCompoundShape> m_shape;
    std::unique_ptr<btRigidBody> m_body;
    std::unique_ptr<CVehicleRaycaster> m_raycaster;
    std::unique_ptr<btRaycastVehicle> m_vehicle;
    std::vector<bool> m_frontWheels;
    btDiscreteDynamicsWorld* m_world = nullptr;
    uint32_t m_worldFlags = 0;
    uint16_t m_group = kDefaultGroup;
    uint16_t m_mask = kDefaultMask;
    uint16_t m_keptGroup = kDefaultGroup;
    uint16_t m_keptMask = kDefaultMask;
};

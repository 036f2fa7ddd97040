#pragma once

#include "Physics/CCarBody.h"
#include "Physics/CCarDriveModel.h"
#include "Physics/CCarPhysicsTables.h"
#include "Physics/CCarWheels.h"

#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

// One car on its own model, in the car's frame (y up, scene units): its tables, the body that carries it, its
// four wheels on the level's triangles and its drive model. A step runs the drive model around the wheel contact
// (before) and the body's move through the world (after); the car's component places its game object from it.
class CCarSimulation {
public:
    explicit CCarSimulation(const CComponentCarPhysics& data);
    // The drive model refers to the tables inside.
    CCarSimulation(const CCarSimulation&) = delete;
    CCarSimulation& operator=(const CCarSimulation&) = delete;

    // Standing still: the drive model and wheels reset, no velocities, events or timers; the pose stays.
    void Reset();
    // Puts the car at a point of the car frame, facing along the yaw (radians), standing at that height.
    void Place(const vantor::core::vector3df& position, float yaw);
    // Puts the car at a point of the car frame as it is turned, its wheels standing there.
    void MoveTo(const vantor::core::vector3df& position);
    // The box from the body model's bounding box (scene space, around the car's position).
    void SetUpBox(const vantor::core::aabbox3df& sceneModelBox);
    // The first update: the wheels stand on whatever lies below them, however far down.
    void SettleWheels();
    // One step of ms milliseconds (none for ms <= 0): the last step's flags set apart, loads, wheel contact,
    // engine, drivetrain, tyres, yaw, the velocity's integration and the move (an impact sets the drive state's
    // flag). The gear decision is the driver's to run after it.
    void Step(int32_t ms);

    CCarBody& GetBody() { return m_body; }
    const CCarBody& GetBody() const { return m_body; }
    CCarDriveModel& GetDrive() { return m_drive; }
    const CCarDriveModel& GetDrive() const { return m_drive; }
    CCarWheels& GetWheels() { return m_wheels; }
    const CCarWheels& GetWheels() const { return m_wheels; }
    const CCarPhysicsTables& GetTables() const { return m_tables; }
    // Standing on the brake (or backing on the accelerator) long enough to change between forward and reverse.
    bool IsDirectionChangeReady() const { return m_directionChangeReady; }
    int32_t GetImpactCount() const { return m_impactCount; }

private:
    void ContactWheels(bool first);
    void Move();
    void CollideWithLevel(const vantor::core::vector3df& anglesBeforeTurn);
    void UpdateDirectionChange();
    std::array<int32_t, 4> WheelSurfaces() const;

    CCarPhysicsTables m_tables;
    CCarDriveModel m_drive;
    CCarBody m_body;
    CCarWheels m_wheels;
    // Radians the body still turns by after an impact, each step, decaying with time.
    float m_impactSpin = 0.0f;
    int32_t m_impactCount = 0;
    int32_t m_directionChangeTimer = 0;
    bool m_directionChangeReady = false;
    bool m_triangleOverflowLogged = false;
};

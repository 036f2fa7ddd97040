#pragma once

#include "Physics/CCarBox.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

class CDataStream;

// The small rigid body that carries a car through the world on its own integrator, in the car's frame (y up,
// scene units per second). Its angles (pitch, yaw, roll) stay in [0, 2 pi); its rotation uses pitch and yaw.
// It owns the car's box and moves it along.
class CCarBody {
public:
    // Angular velocities are in radians per 1/33 s: a step's seconds times this turns them into the step's angle.
    static constexpr float kAngularStepsPerSecond = 30.30303f;

    CCarBody();
    virtual ~CCarBody();

    // The next steps last ms milliseconds.
    virtual void SetTimeStep(int32_t ms);
    // One step: moves by the three velocities, turns by the angular velocity, then lets the velocities decay
    // (the one-step velocity lasts one step; spins and impulses too small to matter stop).
    virtual void Integrate();
    // Asks the car collision world to drop the box's wheel probes onto the ground gathered around it.
    virtual void Collide();

    void SetPosition(const vantor::core::vector3df& position);
    // Each angle is brought into [0, 2 pi) first.
    void SetAngles(float pitch, float yaw, float roll);
    const vantor::core::vector3df& GetAngles() const { return m_angles; }
    // The vector turned by the body's rotation (from the car's own axes into the car frame).
    vantor::core::vector3df Turn(const vantor::core::vector3df& vector) const { return rotation.rotateVect(vector); }
    // Clears the drive, impulse, one-step and angular velocities; position and angles stay.
    void ClearVelocities();

    // The drive, impulse, angular and one-step velocities and the angles, big-endian floats in that order.
    void Save(CDataStream& stream) const;
    // Reads what Save wrote and sets the angles again. A record cut short changes nothing and gives false.
    bool Load(CDataStream& stream);

    vantor::core::vector3df position;
    vantor::core::matrix4 rotation;
    vantor::core::vector3df driveVelocity;
    vantor::core::vector3df impulseVelocity;
    vantor::core::vector3df stepVelocity;
    vantor::core::vector3df angularVelocity;
    float stepSeconds = 0.0f;
    float stepAngularScale = 0.0f;
    CCarBox box;

private:
    vantor::core::vector3df m_angles;
};

// The angle brought into [0, 2 pi) by whole turns.
float WrapCarAngle(float angle);

// Scene space (z up) and the car frame (y up) exchange y and z.
inline vantor::core::vector3df SwapCarFrame(const vantor::core::vector3df& v) {
    return {v.X, v.Z, v.Y};
}

// A vector as three big-endian floats.
vantor::core::vector3df ReadCarVector(CDataStream& stream);
void WriteCarVector(CDataStream& stream, const vantor::core::vector3df& vector);

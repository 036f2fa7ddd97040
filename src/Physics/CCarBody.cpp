/*
 * Steps one car's rigid body through time and hands each new pose to its box. SetTimeStep sets the
 * factors that Integrate uses, so it has to run before the first step. Position and angles go
 * through SetPosition and SetAngles, which pass them on to the box; the box marks itself dirty and
 * waits for its own Update. Save and Load share one field order, and the position is not part of
 * that record.
 */
#include "Physics/CCarBody.h"

#include "Data/CDataStream.h"
#include "Physics/CCarCollisionWorld.h"

#include <cmath>
#include <numbers>

using vantor::core::vector3df;

namespace {

constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;

// Each component of a velocity that decayed below the size stops.
void StopBelow(vector3df& velocity, float size) {
    for (float* component : {&velocity.X, &velocity.Y, &velocity.Z}) {
        if (std::fabs(*component) < size) {
            *component = 0.0f;
        }
    }
}

} // namespace

vector3df ReadCarVector(CDataStream& stream) {
    vector3df vector;
    stream.ReadVector3(&vector.X, &vector.Y, &vector.Z);
    return vector;
}

void WriteCarVector(CDataStream& stream, const vector3df& vector) {
    stream.WriteVector3(vector.X, vector.Y, vector.Z);
}

float WrapCarAngle(float angle) {
    if (!std::isfinite(angle)) {
        return 0.0f;
    }
    // Whole turns one at a time, as the angles grow a little each step; far out, at once.
    if (std::fabs(angle) > 64.0f * kTurn) {
        // fmod keeps the sign and leaves less than one turn for the loops. Without it, subtracting
        // one turn from a huge float can round back to the same value, and the loop would not end.
        angle = std::fmod(angle, kTurn);
    }
    // For example, 7.0 comes out as about 0.717 and -0.5 as about 5.783.
    while (angle >= kTurn) {
        angle -= kTurn;
    }
    while (angle < 0.0f) {
        angle += kTurn;
    }
    return angle;
}

CCarBody::CCarBody() = default;

CCarBody::~CCarBody() = default;

void CCarBody::SetTimeStep(int32_t ms) {
    stepSeconds = static_cast<float>(ms) / 1000.0f;
    // At 33 ms this is about 1, so one step then turns the body by the angular velocity itself.
    stepAngularScale = stepSeconds * kAngularStepsPerSecond;
}

void CCarBody::Integrate() {
    // The pose is moved with this step's velocities before they decay below. The drive velocity is
    // neither decayed nor cleared here.
    SetPosition(position + (driveVelocity + impulseVelocity + stepVelocity) * stepSeconds);
    const vector3df turned = m_angles + angularVelocity * stepAngularScale;
    SetAngles(turned.X, turned.Y, turned.Z);
    angularVelocity *= 1.0f - 0.5f * stepSeconds;
    StopBelow(angularVelocity, 0.0572958f);
    stepVelocity = vector3df();
    impulseVelocity *= 1.0f - 0.4f * stepSeconds;
    StopBelow(impulseVelocity, 0.01f);
}

void CCarBody::Collide() {
    CCarCollisionWorld& world = CCarCollisionWorld::Get();
    // A body alone keeps no record of having told of dropped triangles: it does not tell.
    bool logged = true;
    // Gathering comes first, because the probes search the triangles that this call leaves in the
    // shared world.
    world.GatherTriangles(box, CCarCollisionWorld::kProbeDrop, 0.0f, logged);
    world.DropWheelProbes(box, false);
}

void CCarBody::SetPosition(const vector3df& newPosition) {
    position = newPosition;
    box.SetPosition(newPosition);
}

void CCarBody::SetAngles(float pitch, float yaw, float roll) {
    m_angles = {WrapCarAngle(pitch), WrapCarAngle(yaw), WrapCarAngle(roll)};
    // The body turns by pitch and yaw; the box by all three.
    rotation = CarRotation({m_angles.X, m_angles.Y, 0.0f});
    box.SetAngles(m_angles);
}

void CCarBody::ClearVelocities() {
    driveVelocity = vector3df();
    impulseVelocity = vector3df();
    stepVelocity = vector3df();
    angularVelocity = vector3df();
}

void CCarBody::Save(CDataStream& stream) const {
    WriteCarVector(stream, driveVelocity);
    WriteCarVector(stream, impulseVelocity);
    WriteCarVector(stream, angularVelocity);
    WriteCarVector(stream, stepVelocity);
    WriteCarVector(stream, m_angles);
}

bool CCarBody::Load(CDataStream& stream) {
    const vector3df drive = ReadCarVector(stream);
    const vector3df impulse = ReadCarVector(stream);
    const vector3df angular = ReadCarVector(stream);
    const vector3df step = ReadCarVector(stream);
    const vector3df angles = ReadCarVector(stream);
    // The overrun is checked before the first member is written, so the old state is still whole
    // at this point.
    if (stream.HasOverrun()) {
        return false;
    }
    driveVelocity = drive;
    impulseVelocity = impulse;
    angularVelocity = angular;
    stepVelocity = step;
    SetAngles(angles.X, angles.Y, angles.Z);
    return true;
}

/*
 * Keeps a car's drive state and runs the driver, engine, gearbox and collision parts of a step.
 * BeginStep sets the step times and the reverse bit that RunEngine reads. RunEngine follows the
 * drive wheel speed left by the last drivetrain pass and turns throttle into torque. The gearbox
 * is shared through the signed shiftTimer: DecideGear starts it after a step, and RunEngine counts
 * it toward 0 and then changes the gear. Collision impulses gather in the state until
 * ApplyCollisionImpulses moves them into the step's forces.
 */
#include "Physics/CCarDriveModel.h"

#include "Physics/CCarPhysicsTables.h"
#include "lumet/FloatToInt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using vantor::core::vector3df;

CCarDriveModel::CCarDriveModel(const CCarPhysicsTables& tables) : m_tables(tables) {}

void CCarDriveModel::Reset() {
    m_state = SCarDriveState();
    m_state.gear = 1;
    m_state.rpm = 0;
    m_state.maxThrottle = 100.0f;
    m_state.referenceStep = -1.0f;
}

size_t CCarDriveModel::GearIndex() const {
    // Reverse is index 0 and the gear count itself is a valid index, so the gear tables need one
    // entry more than there are forward gears.
    return static_cast<size_t>(std::clamp(m_state.gear, 0, m_tables.GetGearCount()));
}

void CCarDriveModel::SetThrottle(float value) {
    m_state.throttle = std::clamp(value, 0.0f, m_state.maxThrottle);
}

void CCarDriveModel::SetBrake(float value) {
    m_state.brake = std::clamp(value, 0.0f, 100.0f);
}

float CCarDriveModel::GetSteeringLimit() const {
    const float speed = std::fabs(m_state.bodySpeed);
    const float widest = m_tables.maxSteeringAngle;
    if (speed < 10.0f) {
        return widest;
    }
    if (speed >= 320.0f) {
        return kHighSpeedSteeringLimit;
    }
    // At 165 km/h the factor is (165 - 10) / 310 = 0.5, halfway between the two limits.
    return widest + (kHighSpeedSteeringLimit - widest) * (speed - 10.0f) / 310.0f;
}

void CCarDriveModel::SetSpeed(float metresPerSecond) {
    SCarDriveState& s = m_state;
    s.localVelocity = vector3df(0.0f, 0.0f, metresPerSecond);
    s.frontRimSpeed = metresPerSecond;
    s.rearRimSpeed = metresPerSecond;
    s.bodySpeed = metresPerSecond * 3.6f;
    const int32_t lastGear = m_tables.GetGearCount();
    s.gear = lastGear;
    for (int32_t gear = 1; gear <= lastGear; ++gear) {
        // The comparison is strict because DecideGear shifts up at shiftUpRpm itself; if no gear
        // passes, the last one stays.
        if (metresPerSecond * m_tables.rpmPerMetrePerSecond[static_cast<size_t>(gear)] <
            static_cast<float>(m_tables.shiftUpRpm)) {
            s.gear = gear;
            break;
        }
    }
    s.rpm = lumet::ClampToInt(metresPerSecond * m_tables.rpmPerMetrePerSecond[static_cast<size_t>(s.gear)]);
}

void CCarDriveModel::SwapPedals() {
    std::swap(m_state.throttle, m_state.brake);
}

void CCarDriveModel::BeginStep(int32_t stepMs) {
    SCarDriveState& s = m_state;
    s.stepMs = stepMs;
    s.stepSeconds = static_cast<float>(stepMs) / 1000.0f;
    // Needs a step of at least 1 ms, since 0 would divide by zero; the result is truncated, so 16
    // ms gives 62.
    s.stepsPerSecond = 1000 / stepMs;
    if (s.referenceStep < 0.0f) {
        s.referenceStep = s.stepSeconds;
    }
    if ((s.driveFlags & kReverseGear) != 0) {
        s.stateFlags |= kReversing;
    } else {
        s.stateFlags &= ~kReversing;
    }
    s.steerCos = std::cos(s.steering);
    s.steerSin = std::sin(s.steering);
}

void CCarDriveModel::RunEngine() {
    SCarDriveState& s = m_state;
    const CComponentCarPhysics& data = m_tables.GetData();
    s.engineTorque = 0.0f;
    // Nine tenths of the old engine speed and one tenth of the wheels': 3000 rpm with wheels
    // matching 4000 gives 3100.
    const float following = static_cast<float>(s.rpm) * 0.9f +
                            std::fabs(s.driveWheelSpeed) * m_tables.rpmPerMetrePerSecond[GearIndex()] * 0.1f;
    s.rpm = std::max(std::min(lumet::ClampToInt(following), data.maxRpm), CCarPhysicsTables::kTableLowestRpm);
    // Leaving reverse lands in first gear; while still reversing, the next branch puts 0 back.
    if (s.gear == 0) {
        s.gear = 1;
    }
    if (IsReversing()) {
        s.gear = 0;
        s.shiftTimer = 0;
    } else if (s.shiftTimer > 0) {
        // The clutch is open while a gear changes.
        s.shiftTimer -= s.stepMs;
        // The step that engages the gear still returns without torque: a 200 ms shift at 16 ms
        // steps costs 13 steps.
        if (s.shiftTimer <= 0) {
            s.gear = std::min(s.gear + 1, m_tables.GetGearCount());
            s.shiftTimer = 0;
        }
        return;
    } else if (s.shiftTimer < 0) {
        s.shiftTimer += s.stepMs;
        if (s.shiftTimer >= 0) {
            s.throttle = 100.0f;
            s.gear = std::max(s.gear - 1, 1);
            s.shiftTimer = 0;
        }
        return;
    }
    if ((s.driveFlags & kAccelerator) == 0) {
        return;
    }
    // Between the table's entries at and above the engine speed.
    const int32_t above = s.rpm - CCarPhysicsTables::kTableLowestRpm;
    // The lower rpm bound keeps the entry from going negative. Entry + 1 is read too, so the table
    // must reach one entry past the one maxRpm falls in.
    const int32_t entry = above / CCarPhysicsTables::kTableRpmStep;
    const float fraction = static_cast<float>(above - entry * CCarPhysicsTables::kTableRpmStep);
    const float tableTorque =
        (static_cast<float>(m_tables.torqueTable[static_cast<size_t>(entry)]) * (100.0f - fraction) +
         static_cast<float>(m_tables.torqueTable[static_cast<size_t>(entry) + 1]) * fraction) /
        100.0f;
    s.engineTorque = tableTorque * s.throttle / 100.0f;
}

void CCarDriveModel::DecideGear() {
    SCarDriveState& s = m_state;
    if (s.shiftTimer != 0) {
        return;
    }
    // Spinning drive wheels say nothing about the road speed.
    if (s.bodySpeed != 0.0f && s.driveWheelSpeed / std::fabs(s.bodySpeed * kKmhToMetresPerSecond) > 1.5f) {
        return;
    }
    const int32_t shiftTime = m_tables.GetData().shiftTime;
    if (s.gear >= 2 && static_cast<size_t>(s.gear - 2) < m_tables.downshiftRpmA.size()) {
        const size_t index = static_cast<size_t>(s.gear - 2);
        const int32_t threshold =
            (s.driveFlags & kBrakePedal) != 0 ? m_tables.downshiftRpmB[index] : m_tables.downshiftRpmA[index];
        // The downshift is tested first and returns, so it wins over an upshift.
        if (s.rpm <= threshold) {
            s.shiftTimer = -shiftTime;
            return;
        }
    }
    if (s.gear < m_tables.GetGearCount() && s.throttle > 0.0f && s.rpm >= m_tables.shiftUpRpm) {
        s.shiftTimer = shiftTime;
    }
}

void CCarDriveModel::ClearStepFlags() {
    m_state.previousStateFlags = m_state.stateFlags;
    m_state.stateFlags &= ~(0xFFu | kImpact);
}

void CCarDriveModel::AddCollisionImpulse(const vector3df& front, const vector3df& rear) {
    m_state.frontImpulse += front;
    m_state.rearImpulse += rear;
}

void CCarDriveModel::ApplyCollisionImpulses(float heading) {
    SCarDriveState& s = m_state;
    // From the world frame into the car's, scaled down to forces of a step.
    const float turn = heading + std::numbers::pi_v<float>;
    const float c = std::cos(turn);
    const float n = std::sin(turn);
    const auto intoCar = [&](const vector3df& v) {
        return vector3df(v.X * c + v.Z * n, v.Y, -v.X * n + v.Z * c) * 0.01f;
    };
    const vector3df front = intoCar(s.frontImpulse);
    const vector3df rear = intoCar(s.rearImpulse);
    s.frontTotal += front;
    s.rearTotal += rear;
    s.totalForce += front + rear;
    s.frontImpulse = vector3df();
    s.rearImpulse = vector3df();
}

// The jeep's drive input: the move stick or the pedals into throttle, brake and steering.
#include "Physics/CPlayerJeepComponent.h"

#include "Math/GameMath.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPlayerJeepComponent.h"
#include "Physics/CVehicleCarComponent.h"

#include "vantor/core/quaternion.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// A share of maxBrake: with a maxBrake of 2, reverse starts once the built-up brake passes 1.9.
constexpr float kDriveReverseAt = 0.95f;
constexpr float kDriveKmhPerUnit = 3.6f;
constexpr float kDriveIdleBrakeShare = 1.0f / 3.0f;
constexpr float kDriveMinBlend = 1e-4f;
// The steering blend weight is |1.06 * g * g - 0.06|: 1 at full deflection, 0.06 at centre, and 0
// near |g| = 0.24, where the steering holds its last value.
constexpr float kDriveSteerCurve = 1.06f;
constexpr float kDriveSteerCurveOffset = 0.06f;

float DriveSign(float value) {
    if (value > 0.0f) {
        return 1.0f;
    }
    return value < 0.0f ? -1.0f : 0.0f;
}

} // namespace

// Cuts the small inputs in place. The throttle is only zeroed or left alone, because the caller
// goes on to use just its sign; the steering is also stretched so that it starts from 0 at the
// zone's edge. A steerZone of 0 or less leaves the steering untouched.
void CPlayerJeepComponent::ApplyDeadZones(float& steer, float& throttle, float steerZone, float throttleZone) {
    // A zone of 1 or more covers every input: nothing is left (and nothing is divided by 1 - zone = 0).
    if (throttleZone > 0.0f && (throttleZone >= 1.0f || std::fabs(throttle) < throttleZone)) {
        throttle = 0.0f;
    }
    if (steerZone <= 0.0f) {
        return;
    }
    const float size = std::fabs(steer);
    if (steerZone >= 1.0f || size <= steerZone) {
        steer = 0.0f;
    } else if (size >= 1.0f - steerZone) {
        steer = DriveSign(steer);
    } else {
        // With a zone of 0.2, an input of 0.5 gives (0.5 - 0.2) / 0.8 = 0.375, and from 0.8
        // upwards the branch above already gives full lock.
        steer = (steer - DriveSign(steer) * steerZone) / (1.0f - steerZone);
    }
}

// Turns the stick's direction by the negated camera yaw and then into the car's own frame, where Y
// drives and X steers. The results are blended from the current m_throttle and m_steering, so they
// depend on the previous call as well as on the stick.
void CPlayerJeepComponent::CameraRelativeInput(float sx, float sy, float& steer, float& throttle) const {
    vector3df u(-sx, sy, 0.0f);
    // A centred stick stays a zero vector: the throttle then becomes 0, while the steering loses
    // 6% of its value per call.
    if (u.getLengthSQ() > 0.0f) {
        u.normalize();
    }
    const float c = std::cos(-m_cameraYaw);
    const float s = std::sin(-m_cameraYaw);
    vector3df w(u.X * c - u.Y * s, u.X * s + u.Y * c, u.Z);
    const CVehicleCarComponent* car = GetVehicle();
    if (car != nullptr) {
        vantor::core::quaternion rotation;
        car->GetOwner()->GetRotationQuat(rotation);
        // The conjugate undoes the rotation as long as the quaternion has unit length.
        const vantor::core::quaternion inverse(-rotation.X, -rotation.Y, -rotation.Z, rotation.W);
        RotateVectorByQuaternion(w, inverse);
    }
    const float f = w.Y;
    const float g = w.X;
    // The fourth power makes weak forward parts count little: f = 0.5 moves the throttle only
    // 0.0625 of the way to 0.5.
    throttle = f != 0.0f ? m_throttle + (f - m_throttle) * std::clamp(f * f * f * f, kDriveMinBlend, 1.0f) : 0.0f;
    steer = m_steering + (-g - m_steering) * std::fabs(kDriveSteerCurve * g * g - kDriveSteerCurveOffset);
}

void CPlayerJeepComponent::UpdateDriveInput(int elapsedMs) {
    const CVehicleCarComponent* car = GetVehicle();
    const CComponentPlayerJeepComponent* data = GetJeepData();
    if (car == nullptr) {
        return;
    }
    const float sx = -strafeAxis;
    const float sy = forwardAxis;
    // The squared length of the stick, so half a push gives a quarter of the throttle.
    const float push = sx * sx + sy * sy;
    if (!m_driver) {
        m_steering = 0.0f;
        m_throttle = std::min(push, 1.0f);
        return;
    }
    const CVehicleCarComponent::SDriveValues& drive = car->GetDriveValues();
    const auto ms = static_cast<float>(elapsedMs);
    const int32_t mode = GetControlMode();
    if (mode == CONTROL_PEDALS) {
        if (m_accelerateHeld) {
            m_pedalReverseBrake = 0.0f;
            m_pedalDrive += drive.accelerationRate * ms;
        } else if (m_brakeHeld) {
            const float step = drive.brakeRate * ms;
            // A negative m_pedalDrive means the jeep is already reversing, so the brake pedal adds
            // reverse drive. Otherwise it drops the drive and builds up brake first.
            if (m_pedalDrive < 0.0f) {
                m_pedalDrive -= step;
            } else {
                m_pedalReverseBrake += step;
                m_pedalDrive = 0.0f;
                if (m_pedalReverseBrake > kDriveReverseAt * drive.maxBrake) {
                    // Braked to a stop: holding on reverses.
                    m_pedalReverseBrake = 0.0f;
                    m_pedalDrive = -step;
                }
            }
        } else {
            m_throttle = 0.0f;
            // The brake rises by a third of maxBrake per second; with a maxBrake of 1 it goes from
            // 0 to full in three seconds.
            m_brake = std::min(m_brake + drive.maxBrake * kDriveIdleBrakeShare * ms * 0.001f, 1.0f);
            return;
        }
        const float speed = car->GetSpeedKmH() / kDriveKmhPerUnit;
        // The drag takes the sign of the speed, so subtracting it weakens the drive both forwards
        // and in reverse.
        const float drag = drive.dragFactor * speed * speed * DriveSign(speed);
        float value = m_pedalDrive - drag;
        // The pedal held decides the sign allowed: drag larger than the drive gives 0 here, not a
        // push the other way.
        value = m_accelerateHeld ? std::clamp(value, 0.0f, drive.maxDrive) : std::clamp(value, -drive.maxDrive, 0.0f);
        m_pedalDrive = std::clamp(m_pedalDrive, -drive.maxDrive, drive.maxDrive);
        m_pedalReverseBrake = std::clamp(m_pedalReverseBrake, 0.0f, drive.maxBrake);
        m_steering = sx * drive.steeringScale;
        m_throttle = drive.maxDrive != 0.0f ? value / drive.maxDrive : 0.0f;
        m_brake = drive.maxBrake != 0.0f ? m_pedalReverseBrake / drive.maxBrake : 0.0f;
        return;
    }
    float steer = sx;
    float throttle = sy;
    float steerZone = 0.0f;
    float throttleZone = 0.0f;
    if (mode == CONTROL_CAMERA) {
        steer = m_autoSteer;
    } else if (mode == CONTROL_STICK && data != nullptr) {
        steerZone = data->steerDeadZoneStick;
        throttleZone = data->throttleDeadZoneStick;
    } else if (mode == CONTROL_CAMERA_STICK) {
        CameraRelativeInput(sx, sy, steer, throttle);
        if (data != nullptr) {
            steerZone = data->steerDeadZoneCamera;
            throttleZone = data->throttleDeadZoneCamera;
        }
    }
    ApplyDeadZones(steer, throttle, steerZone, throttleZone);
    // The sign comes from the mode's throttle and the strength from the stick. A corner push of
    // (1, 1) has a push of 2, hence the clamp.
    m_throttle = std::clamp(DriveSign(throttle) * push, -1.0f, 1.0f);
    m_steering = std::clamp(steer, -1.0f, 1.0f);
}

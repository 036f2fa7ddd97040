// The jeep's chase camera and its speed field of view.
#include "Physics/CPlayerJeepComponent.h"

#include "Math/GeometryHelpers.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPlayerJeepComponent.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/IPlayerHost.h"

#include "vantor/core/quaternion.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kCamRadiansPerDegree = 0.017453292f;
constexpr float kCamDegreesPerRadian = 57.29578f;
constexpr float kCamTwoPi = 6.2831855f;
constexpr float kCamPi = 3.1415927f;
constexpr float kCamEaseOut = 0.1f;
constexpr float kCamRecentreShare = 0.1f;
constexpr float kCamMaxLookAcceleration = 10.0f;
// Ten degrees in radians; a smaller angle between camera and car does not steer.
constexpr float kCamAutoSteerDeadAngle = 0.17453292f;
constexpr float kCamTargetAhead = 2.4f;
// Shares of the gap closed per call, not per second. The height follows far more slowly than X and
// Y, which keeps bumps of the car out of the view.
constexpr float kCamTargetFollowXY = 0.5f;
constexpr float kCamTargetFollowZ = 0.08f;
constexpr float kCamSweepRadius = 0.4f;
constexpr float kCamDriverSweepRadius = 0.3f;
constexpr float kCamDriverSweepLift = 0.45f;
constexpr float kCamDriverSweepBack = 0.5f;
constexpr uint16_t kCamSweepGroup = 1;
constexpr uint16_t kCamSweepMask = 0xFFFF;
constexpr float kCamWheelTurn = -1.6f;
constexpr float kCamWheelFollow = 0.3f;
// Yaw differences are wrapped to -180..180 degrees, so a limit of 180 or more could never bind and
// counts as none.
constexpr float kCamNoYawLimit = 180.0f;

float CamWrapDegrees(float degrees) {
    while (degrees > 180.0f) {
        degrees -= 360.0f;
    }
    while (degrees < -180.0f) {
        degrees += 360.0f;
    }
    return degrees;
}

// Corrects by one turn at most, so the input must lie within one turn of the range; CamWrapDegrees
// loops and has no such bound.
float CamWrapRadians(float radians) {
    if (radians > kCamPi) {
        radians -= kCamTwoPi;
    } else if (radians < -kCamPi) {
        radians += kCamTwoPi;
    }
    return radians;
}

// About x takes (0, 1, 0) to (0, cos a, sin a); about z takes (1, 0, 0) to (cos a, sin a, 0).
vector3df CamRotateX(const vector3df& v, float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {v.X, v.Y * c - v.Z * s, v.Y * s + v.Z * c};
}

vector3df CamRotateZ(const vector3df& v, float a) {
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {v.X * c - v.Y * s, v.X * s + v.Y * c, v.Z};
}

// Zero counts as positive, so a standing car is treated as one driving forward.
float CamSign(float value) {
    return value < 0.0f ? -1.0f : 1.0f;
}

} // namespace

float CPlayerJeepComponent::StepCameraDistance(float distance, float fullDistance, bool hit, float fraction) {
    if (!hit) {
        return distance + (fullDistance - distance) * kCamEaseOut;
    }
    // With a full distance of 10 and a hit at 0.5 the wanted distance is 5: a camera at 8 jumps to
    // 5 at once so that it does not stay behind the wall, and one at 3 moves only to 3.2.
    const float wanted = fullDistance * std::max(fraction, kMinCameraFraction);
    if (!(distance < wanted)) {
        return wanted;
    }
    return distance + (wanted - distance) * kCamEaseOut;
}

void CPlayerJeepComponent::UpdateFov(int elapsedMs, bool immediate) {
    auto* camera = dynamic_cast<vantor::scene::ICameraSceneNode*>(m_cameraScene.get());
    const CVehicleCarComponent* car = GetVehicle();
    const CComponentPlayerJeepComponent* data = GetJeepData();
    if (camera == nullptr) {
        return;
    }
    const float current = camera->getFovy();
    // Without the driver's seat, the car or usable data the default applies at once, whatever the
    // immediate flag says.
    float target = m_defaultFov;
    if (m_driver && car != nullptr && data != nullptr && data->fovAtRest > 0.0f && data->fovAtTopSpeed > 0.0f) {
        const float speed = car->GetSpeedKmH();
        const float top = car->GetDriveValues().topSpeed;
        // Reversing and a missing top speed both count as standing. The ratio is not capped, so
        // above top speed the view goes past fovAtTopSpeed. With 60 at rest and 80 at top speed,
        // half speed gives 70 degrees.
        const float ratio = speed < 0.0f || top == 0.0f ? 0.0f : std::fabs(speed / top);
        target = (data->fovAtRest + ratio * (data->fovAtTopSpeed - data->fovAtRest)) * kCamRadiansPerDegree;
        if (!immediate) {
            // The share of the gap closed is the rate times seconds times the degree factor: a
            // rate of 180 over 20 ms closes about 6.3 percent.
            target = current + (target - current) * data->fovBlendRate * static_cast<float>(elapsedMs) * 0.001f *
                                   kCamRadiansPerDegree;
        }
    }
    // A default of 0, the value before one is stored, never reaches the camera.
    if (target != current && target > 0.0f) {
        camera->setFovy(target);
    }
}

// Needs the jeep data, which UpdateCamera checks before calling. It works on the yaw differences
// of earlier frames, because UpdateCamera computes the new one only after this call.
void CPlayerJeepComponent::Recentre(int elapsedMs, float& yawInput, bool lookInput) {
    const CComponentPlayerJeepComponent* data = GetJeepData();
    const CVehicleCarComponent* car = GetVehicle();
    const auto ms = static_cast<float>(elapsedMs);
    const int32_t mode = GetControlMode();
    const auto recentreYaw = [&] {
        // The step is a tenth of the difference, capped by the speed. At 90 degrees per second and
        // 20 ms the cap is 1.8, so a difference of 40 adds 1.8 and one of 10 adds 1. Adding it to
        // the yaw shrinks the difference, as the two have opposite signs.
        const float limit = data->yawRecentreSpeed * ms * 0.001f;
        yawInput += std::clamp(m_yawDifference * kCamRecentreShare, -limit, limit);
    };
    const auto recentrePitch = [&] {
        m_cameraPitch -= m_cameraPitch * (data->pitchRecentreRate * ms * 0.001f * kCamRadiansPerDegree);
    };
    if (mode == CONTROL_STICK) {
        // Mode 2 recentres at any time, mode 1 only while the forward axis is pushed; other values
        // never do here.
        const bool recentring = data->recentreMode == 2 || (data->recentreMode == 1 && forwardAxis != 0.0f);
        if (!recentring || lookInput) {
            m_recentreTimer = 0.0f;
            return;
        }
        const auto delay = static_cast<float>(data->yawRecentreDelayMs);
        m_recentreTimer = std::min(m_recentreTimer + ms, delay);
        if (m_recentreTimer >= delay) {
            recentreYaw();
            recentrePitch();
        }
    } else if (mode == CONTROL_PEDALS && m_driver && data->recentreMode != 0) {
        if (lookInput) {
            m_recentreTimer = 0.0f;
            return;
        }
        // A changing difference starts the wait again, but only while the older one was within the
        // restart angle. Outside that angle recentring goes on although the car is turning.
        const bool turning = m_yawDifference != m_previousYawDifference &&
                             std::fabs(m_previousYawDifference) <= data->recentreRestartAngle;
        if (turning) {
            m_recentreTimer = 0.0f;
            return;
        }
        const auto yawDelay = static_cast<float>(data->yawRecentreDelayMs);
        const auto pitchDelay = static_cast<float>(data->pitchRecentreDelayMs);
        // One timer serves both delays, so it must be able to reach the longer one. With 500 ms
        // for yaw and 1500 ms for pitch, yaw starts first and pitch joins a second later.
        m_recentreTimer = std::min(m_recentreTimer + ms, std::max(yawDelay, pitchDelay));
        if (m_recentreTimer >= yawDelay) {
            recentreYaw();
        }
        if (m_recentreTimer >= pitchDelay) {
            recentrePitch();
        }
    } else if (mode == CONTROL_CAMERA && car != nullptr) {
        // In this mode the camera is not pulled back; the car steers towards it instead. A
        // difference of 30 degrees gives 0.52 radians if the limit allows, and 5 degrees gives
        // none.
        const float limit = car->GetDriveValues().steeringLimit;
        float steer = std::clamp(m_yawDifference * kCamRadiansPerDegree, -limit, limit);
        if (std::fabs(steer) < kCamAutoSteerDeadAngle) {
            steer = 0.0f;
        }
        // Backwards the same wheel angle turns the car the other way, so the sign flips.
        m_autoSteer = steer * CamSign(car->GetSpeedKmH());
    } else {
        m_recentreTimer = 0.0f;
    }
}

void CPlayerJeepComponent::UpdateCamera(int elapsedMs) {
    CVehicleCarComponent* car = GetVehicle();
    const CComponentPlayerJeepComponent* data = GetJeepData();
    if (car == nullptr || data == nullptr) {
        return;
    }
    CGameObject* carObject = car->GetOwner();
    if (carObject->GetSceneNode()) {
        carObject->GetSceneNode()->updateAbsolutePositionTree(true);
    }
    m_owner->SetPosition(carObject->GetPosition());

    // Look input.
    float yawIn = turnInput * data->yawSensitivity;
    // The factor is held between 1 and 10, so acceleration never slows the look. With a factor of
    // 2 an input of 0.5 is tripled; with 0.5 it stays as it was.
    if (data->lookAcceleration) {
        yawIn *=
            std::clamp((std::fabs(turnInput) + 1.0f) * data->lookAccelerationFactor, 1.0f, kCamMaxLookAcceleration);
    }
    const float pitchIn = pitchInput * data->pitchSensitivity;
    // Whether the player is looking is decided from the raw input, before Recentre adds its own
    // share to the yaw.
    Recentre(elapsedMs, yawIn, yawIn != 0.0f || pitchIn != 0.0f);

    // The point the camera looks at, followed smoothly.
    vector3df wanted;
    const CGameObject* gunnerModel = car->GetGunnerModel();
    if (m_gunner && data->gunnerCameraOnGun && gunnerModel != nullptr) {
        wanted = gunnerModel->GetPosition() + gunnerModel->GetRightAxis() * data->gunnerSideOffset +
                 carObject->GetUpAxis() * data->gunnerUpOffset;
    } else {
        wanted = carObject->GetPosition() + carObject->GetForwardAxis() * kCamTargetAhead;
    }
    wanted.Z += TargetHeight();
    // The target's last position is the state of the smoothing; m_cameraTargetPoint stands in when
    // the car has no target node.
    vector3df target = m_cameraTarget ? m_cameraTarget->getPosition() : m_cameraTargetPoint;
    target.X += (wanted.X - target.X) * kCamTargetFollowXY;
    target.Y += (wanted.Y - target.Y) * kCamTargetFollowXY;
    target.Z += (wanted.Z - target.Z) * kCamTargetFollowZ;
    m_cameraTargetPoint = target;
    if (m_cameraTarget) {
        m_cameraTarget->setPosition(target);
    }

    // Yaw and pitch, within the car's limits.
    const float fullDistance = DataDistance();
    const float heading = car->GetHeading();
    m_cameraYaw = CamWrapRadians(m_cameraYaw + yawIn * kCamRadiansPerDegree);
    m_previousYawDifference = m_yawDifference;
    // The camera yaw is in radians and runs against the heading, which is in degrees. At a heading
    // of 90, a yaw of -60 degrees gives a difference of -30. The wrap keeps the short way round.
    m_yawDifference = CamWrapDegrees(m_cameraYaw * -kCamDegreesPerRadian + 180.0f - (heading + 180.0f));
    const float invert = PlayerLookInverted() ? 1.0f : -1.0f;
    m_previousPitch = m_cameraPitch;
    m_cameraPitch += pitchIn * kCamRadiansPerDegree * invert * CamSign(fullDistance);
    const CVehicleCarComponent::SDriveValues& drive = car->GetDriveValues();
    m_cameraPitch = std::clamp(m_cameraPitch, drive.minCameraPitch * kCamRadiansPerDegree,
                               drive.maxCameraPitch * kCamRadiansPerDegree);
    if (GetControlMode() == CONTROL_PEDALS && m_driver && data->driverYawLimit < kCamNoYawLimit) {
        const float limited = std::clamp(m_yawDifference, -data->driverYawLimit, data->driverYawLimit);
        if (limited != m_yawDifference) {
            m_yawDifference = limited;
            // The yaw is rebuilt from the limited difference so that both agree. At a heading of
            // 20 and a limit of 45, a difference of 60 becomes 45 and the yaw -65 degrees.
            m_cameraYaw = CamWrapRadians(-(heading + limited) * kCamRadiansPerDegree);
        }
    } else if (car->GetParameter(CVehicleComponent::PARAM_YAW_LIMITS_ON) != 0.0f) {
        m_cameraYaw = std::clamp(m_cameraYaw, car->GetParameter(CVehicleComponent::PARAM_MIN_YAW),
                                 car->GetParameter(CVehicleComponent::PARAM_MAX_YAW));
    }

    // The orbit, and how far the walls let the camera stand.
    const vector3df offset = CamRotateZ(CamRotateX(m_orbitOffset, m_cameraPitch), -m_cameraYaw);
    // The offset is pitched about x before it is turned about z; the other order would pitch about
    // a fixed world axis instead of the camera's side axis.
    const vector3df wantedCamera = target + offset;
    bool hit = false;
    float fraction = 1.0f;
    if (CPhysicsWorld* world = CPhysicsWorld::Get()) {
        // The car, its gunner and the player are not walls to the camera.
        CGameObject* const ignore[] = {carObject, car->GetGunnerModel(), m_owner, nullptr};
        vector3df point;
        vector3df normal;
        CGameObject* object = nullptr;
        vector3df start = target;
        // The chassis collides with nothing while the camera looks for walls.
        car->SetCollisionFilter(0, 0, true);
        // The target lies ahead of the car and can be beyond a wall the car is touching. A first
        // sweep from above the car finds that wall, and the camera sweep then starts short of it.
        if (m_driver && !m_gunner) {
            const vector3df lifted = carObject->GetPosition() + vector3df(0.0f, 0.0f, kCamDriverSweepLift);
            float f = 1.0f;
            if (world->SphereSweepTest(kCamDriverSweepRadius, lifted, target, point, normal, f, object, kCamSweepGroup,
                                       kCamSweepMask, ignore)) {
                // Backs off by half the path: a hit at 0.8 starts at 0.3 of the way, and one at
                // 0.5 or less starts above the car.
                start = lifted + (target - carObject->GetPosition()) * std::clamp(f - kCamDriverSweepBack, 0.0f, 1.0f);
            }
        }
        hit = world->SphereSweepTest(kCamSweepRadius, start, wantedCamera, point, normal, fraction, object,
                                     kCamSweepGroup, kCamSweepMask, ignore);
        // Must follow both sweeps on every path, or the chassis would go on colliding with
        // nothing.
        car->RestoreCollisionFilter();
    }
    m_cameraDistance = StepCameraDistance(m_cameraDistance, fullDistance, hit, fraction);

    // The camera node at that distance, looking at the target.
    const vector3df scaled = fullDistance != 0.0f ? offset * (m_cameraDistance / fullDistance) : offset;
    if (m_cameraNode) {
        m_cameraNode->setPosition(target + scaled);
    }
    vector3df forward = -scaled;
    // A zero offset has no direction, so the last forward is kept for the rotation below.
    if (forward.getLengthSQ() > 0.0f) {
        m_cameraForward = forward.normalize();
    }

    // The steering wheel turns with the car's steering.
    m_wheelRoll += (car->GetSteering() * kCamWheelTurn - m_wheelRoll) * kCamWheelFollow;
    // The roll closes 30 percent of its gap per call: steering of 0.5 aims at -0.8, and the first
    // call from 0 reaches -0.24. The quaternion takes half the angle, about the wheel's y axis.
    if (const auto& wheel = car->GetSteeringWheelNode()) {
        wheel->setRotation(
            vantor::core::quaternion(0.0f, std::sin(m_wheelRoll * 0.5f), 0.0f, std::cos(m_wheelRoll * 0.5f)));
    }
    if (m_cameraNode) {
        vantor::core::quaternion rotation;
        // The camera node faces along its own +Y, so the rotation is the one that takes +Y onto
        // the forward direction.
        QuaternionFromTo(rotation, vector3df(0.0f, 1.0f, 0.0f), m_cameraForward);
        m_cameraNode->setRotation(rotation);
    }
}

// One frame of the ride: steering, speed, flight, crashes, the road's limit, the tilt and the camera.
#include "Physics/CPlayerBikeComponent.h"

#include "Anim/CAnimationComponent.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Player/TDamageInfo.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

constexpr float kBikeRadiansToDegrees = 57.29578f;
const vector3df kBikeWorldUp(0.0f, 0.0f, 1.0f);
// The stick's strafe input per unit of steer target.
constexpr float kBikeStrafeToSteer = 0.01f;
// The throttle speed's gain per unit of forward input and millisecond.
constexpr float kBikeThrottleGain = 0.00004f;
// On the ground the speed approaches the throttle speed by this much per millisecond.
constexpr float kBikeSpeedApproach = 0.002f;
// A spin ends on the ground at this speed or below.
constexpr float kBikeSpinEndSpeed = 2.5f;
constexpr float kBikeAirSpinRate = 0.00016f;
constexpr float kBikeGroundSpinRate = 0.0004f;
constexpr float kBikeSpinDrag = 0.001f;
// A landing falling faster than this (units per ms) shakes the camera.
constexpr float kBikeLandingShakeSpeed = -2.0f;
constexpr float kBikeLandingShake = 0.08f;
// A correction above 0.2 units per ms of the frame against a wall steeper than this is a crash test.
constexpr float kBikeCrashCorrection = 0.04f;
constexpr float kBikeCrashWallZ = 0.6f;
constexpr float kBikeCrashImpactShare = 0.4f;
// Below the crash correction, a correction above 0.02 units per ms turns the bike along the wall.
constexpr float kBikeGlanceCorrection = 0.0004f;
constexpr float kBikeGlanceTurn = 0.02f;
constexpr float kBikeCrashPushShare = 0.25f;
constexpr float kBikeCrashMinPush = 2.5f;
constexpr float kBikeSpringStiffness = 0.0005f;
constexpr float kBikeSpringDamping = 0.007f;
constexpr float kBikeSpringRestVelocity = 0.01f;
// The camera node's offsets: sideways per steer, forward by speed, up by the fall.
constexpr float kBikeCameraSteerOffset = 15.0f;
constexpr float kBikeCameraSpeedOffset = 10.0f;
constexpr float kBikeCameraSurgeOffset = 5.0f;
constexpr float kBikeCameraFallOffset = 4.4f;
// The road lets the bike point this far (the sine of about 17.5 degrees) to one side of it.
constexpr float kBikeRoadSideLimit = 0.3f;
constexpr float kBikeRoadTurnScale = 0.02f;
// The ground normal must move this far (squared) before a new tilt blend starts.
constexpr float kBikeTiltNormalChange = 0.01f;
constexpr int32_t kBikeTiltMaxMs = 3600000;
// The bike pitches by this many radians per unit of speed above the recent average.
constexpr float kBikeSurgePitch = -0.005f;

// Turns a vector about the world z axis by the angle in radians (counter-clockwise seen from above).
vector3df BikeTurnAboutZ(const vector3df& v, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {v.X * c - v.Y * s, v.X * s + v.Y * c, v.Z};
}

} // namespace

void CPlayerBikeComponent::TurnForward(float radians) {
    m_forward = BikeTurnAboutZ(m_forward, radians);
}

CPlayerBikeComponent::SRideDeltas CPlayerBikeComponent::UpdateRide(int elapsedMs) {
    SRideDeltas deltas;
    // No time, no ride: nothing moves and nothing divides by the frame time.
    if (elapsedMs <= 0) {
        return deltas;
    }
    // A reset (the owner came back to life) leaves no forward direction: the ride goes on the way the owner faces.
    if (m_forward.getLengthSQ() <= 0.0f) {
        m_forward = NormalisedOrZero(vector3df(m_owner->GetForwardAxis().X, m_owner->GetForwardAxis().Y, 0.0f));
    }
    const float target = strafe != 0.0f ? std::clamp(strafe * kBikeStrafeToSteer, -kSteerLimit, kSteerLimit) : 0.0f;
    StepSteer(elapsedMs, target);
    deltas.turnClip = StepTurnClip(elapsedMs);
    // The forward input feeds the throttle, which then holds the maximum speed: the bike always cruises.
    m_throttleSpeed += forward * static_cast<float>(elapsedMs) * kBikeThrottleGain;
    m_throttleSpeed = m_maxSpeed;
    StepSpeed(elapsedMs, target);
    deltas.dial = StepDial();
    StepMove(elapsedMs);
    // A crash's damage may have ended the ride (the player died and came back on foot).
    if (!IsEnabled()) {
        return deltas;
    }
    StepHistories();
    StepSpring(elapsedMs);
    StepCameraNode();
    if (CLevel* level = GetLevel(); level != nullptr && m_maxSpeed > 0.0f) {
        level->SetSpeedEffect(m_averageSpeed / m_maxSpeed);
    }
    const float turn = StepRoadTurn(elapsedMs, target);
    StepTilt(elapsedMs);
    StepOrientation();
    if (m_airborne && !m_spinning && turn != 0.0f) {
        m_velocity = BikeTurnAboutZ(m_velocity, turn);
    }
    CopyPlacementToModel();
    Fire();
    return deltas;
}

void CPlayerBikeComponent::StepSteer(int elapsedMs, float target) {
    // Steering across the middle starts from the middle.
    if ((target > 0.0f && m_steer < 0.0f) || (target < 0.0f && m_steer > 0.0f)) {
        m_steer = 0.0f;
    }
    const float rate = m_airborne ? m_settings.steerRateAir : m_settings.steerRateGround;
    const float step = std::max(rate, 0.0f) * static_cast<float>(elapsedMs);
    m_steer = target > m_steer ? std::min(m_steer + step, target) : std::max(m_steer - step, target);
}

int32_t CPlayerBikeComponent::StepTurnClip(int elapsedMs) {
    CGameObject* model = m_model.get();
    if (m_steer == 0.0f) {
        if (m_turnClipPosition != 0.0f) {
            if (model != nullptr) {
                model->PlayAnimationEx("idle2", true, false);
            }
            m_turnClipPosition = 0.0f;
        }
        return elapsedMs;
    }
    if (m_turnClipPosition == 0.0f || (m_turnClipPosition > 0.0f) != (m_steer > 0.0f)) {
        if (model != nullptr) {
            model->PlayAnimationEx(m_steer < 0.0f ? "idle_to_turn_left" : "idle_to_turn_right", false, false);
        }
        m_turnClipPosition = 0.0f;
    }
    const float position = m_steer * static_cast<float>(m_turnClipLength) / kSteerLimit;
    const float delta = m_steer > 0.0f ? position - m_turnClipPosition : m_turnClipPosition - position;
    m_turnClipPosition = position;
    return static_cast<int32_t>(delta);
}

void CPlayerBikeComponent::StepAirborne(int elapsedMs) {
    const auto dt = static_cast<float>(elapsedMs);
    const float sign = m_spinClockwise ? -1.0f : 1.0f;
    if (m_spinning) {
        TurnForward(sign * kBikeAirSpinRate * dt * (m_velocity.X * m_velocity.X + m_velocity.Y * m_velocity.Y));
        m_velocity.X *= 1.0f - kBikeSpinDrag * dt;
        m_velocity.Y *= 1.0f - kBikeSpinDrag * dt;
    }
    m_velocity.Z -= m_settings.gravity * dt * 0.001f;
}

void CPlayerBikeComponent::StepSpeed(int elapsedMs, float target) {
    const auto dt = static_cast<float>(elapsedMs);
    m_speed = m_velocity.getLength();
    if (m_airborne) {
        StepAirborne(elapsedMs);
        return;
    }
    if (m_spinning) {
        if (m_speed > kBikeSpinEndSpeed) {
            TurnForward((m_spinClockwise ? -1.0f : 1.0f) * kBikeGroundSpinRate * dt * m_speed);
            m_velocity *= 1.0f - kBikeSpinDrag * dt;
        } else {
            m_spinning = false;
        }
        return;
    }
    const float steerSize = std::fabs(target);
    if (steerSize > static_cast<float>(m_settings.hardTurnThreshold) * kSteerLimit * 0.01f) {
        const float slowed = m_speed - steerSize * m_speed * m_settings.hardTurnSlowdown * dt * 0.001f;
        // A hard turn slows the bike down to its minimum turning speed, and never speeds up a slower one.
        m_speed = std::max(slowed, std::min(m_speed, m_settings.hardTurnMinSpeed));
    } else if (m_speed < m_throttleSpeed) {
        m_speed = std::min(m_speed + kBikeSpeedApproach * dt, m_throttleSpeed);
    } else {
        m_speed = std::max(m_speed - kBikeSpeedApproach * dt, m_throttleSpeed);
    }
    const vector3df right = m_forward.crossProduct(kBikeWorldUp);
    m_velocity = NormalisedOrZero(m_groundNormal.crossProduct(right)) * m_speed;
    UpdateEngine(m_velocity.getLength(), elapsedMs);
}

int32_t CPlayerBikeComponent::StepDial() {
    const int32_t position = m_maxSpeed > 0.0f && m_speed < m_maxSpeed
                                 ? static_cast<int32_t>(static_cast<float>(m_dialLastTime) * m_speed / m_maxSpeed)
                                 : m_dialLastTime;
    const int32_t delta = position - m_dialPosition;
    m_dialPosition = position;
    return delta;
}

void CPlayerBikeComponent::StepMove(int elapsedMs) {
    const auto dt = static_cast<float>(elapsedMs);
    const vector3df target = m_owner->GetPosition() + m_velocity * dt;
    SBikeMove move;
    move.groundNormal = m_groundNormal;
    if (m_mover != nullptr) {
        m_mover->Move(*m_owner, target, move);
    } else {
        m_owner->SetPosition(target);
    }
    if (move.airborne) {
        m_airborne = true;
    } else {
        m_groundNormal = move.groundNormal;
        if (m_airborne) {
            if (m_velocity.Z < kBikeLandingShakeSpeed) {
                m_springVelocity = {0.0f, 0.0f, m_velocity.Z * kBikeLandingShake};
            }
            m_airborne = false;
            m_spinning = false;
        }
    }
    const vector3df correction = m_owner->GetPosition() - target;
    const float across = correction.X * correction.X + correction.Y * correction.Y;
    const vector3df away = NormalisedOrZero(correction);
    if (move.wallHit && across > kBikeCrashCorrection * dt * dt && move.wallNormal.Z < kBikeCrashWallZ) {
        const float impact = -m_velocity.dotProduct(away);
        if (kBikeCrashImpactShare * m_speed < impact) {
            Crash(away, impact);
            return;
        }
    }
    if (across > kBikeGlanceCorrection * dt * dt) {
        const float side = away.X * m_velocity.Y - away.Y * m_velocity.X > 0.0f ? -kBikeGlanceTurn : kBikeGlanceTurn;
        TurnForward(side * std::sqrt(across) / dt);
    }
}

void CPlayerBikeComponent::Crash(const vector3df& away, float impact) {
    TDamageInfo damage;
    damage.amount = 2.0f * impact;
    damage.kind = 0;
    m_owner->ApplyDamage(&damage, false, false);
    if (!IsEnabled()) {
        return;
    }
    m_spinClockwise = m_roadDirection.X * m_velocity.Y - m_roadDirection.Y * m_velocity.X > 0.0f;
    const vector3df along = away - m_groundNormal * m_groundNormal.dotProduct(away);
    const float into = m_velocity.dotProduct(away);
    const float push = std::max(kBikeCrashPushShare * into, kBikeCrashMinPush);
    m_velocity += along * (push - into);
    m_spinning = true;
    vector3df kick(-0.2f * push * along.X, -0.4f * push * along.Y, -0.2f * push * along.Z);
    quaternion rotation;
    m_owner->GetRotationQuat(rotation);
    RotateVectorByQuaternion(kick, rotation.getConjugate());
    m_springVelocity = kick;
    if (m_glass != nullptr) {
        m_glass->PlayAnimation("glass_damaged");
    }
    if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr && m_soundIds[0] >= 0) {
        sound->PlaySound(m_soundIds[0], -1);
    }
    if (m_holograms != nullptr) {
        m_holograms->PlayAnimationEx("holograms_damage", false, false);
    }
}

void CPlayerBikeComponent::StepHistories() {
    m_speedSum += m_speed;
    const float oldest = m_speedHistory[m_speedIndex];
    m_speedHistory[m_speedIndex] = m_speedSum;
    m_speedIndex = (m_speedIndex + 1) % m_speedHistory.size();
    m_averageSpeed = (m_speedSum - oldest) / static_cast<float>(m_speedHistory.size());
    const float leaving = m_verticalHistory[m_verticalIndex];
    m_verticalHistory[m_verticalIndex] = m_velocity.Z;
    m_verticalIndex = (m_verticalIndex + 1) % m_verticalHistory.size();
    m_verticalAverage += (leaving - m_velocity.Z) / static_cast<float>(m_verticalHistory.size());
}

void CPlayerBikeComponent::StepSpring(int elapsedMs) {
    const auto dt = static_cast<float>(elapsedMs);
    m_springVelocity =
        (m_springVelocity - m_springOffset * (kBikeSpringStiffness * dt)) * (1.0f - kBikeSpringDamping * dt);
    m_springOffset += m_springVelocity * dt;
    const float velocitySq = m_springVelocity.getLengthSQ();
    if (velocitySq < kBikeSpringRestVelocity && m_springOffset.getLengthSQ() < dt * dt * velocitySq) {
        m_springOffset = vector3df();
        m_springVelocity = vector3df();
    }
}

void CPlayerBikeComponent::StepCameraNode() {
    if (!m_cameraNode) {
        return;
    }
    const float share = m_maxSpeed > 0.0f ? m_averageSpeed / m_maxSpeed : 0.0f;
    const vector3df offset(m_steer * kBikeCameraSteerOffset,
                           kBikeCameraSpeedOffset * share - kBikeCameraSurgeOffset * (m_speed - m_averageSpeed),
                           kBikeCameraFallOffset * m_verticalAverage);
    m_cameraNode->setPosition(m_cameraNodeStart + offset + m_springOffset);
}

float CPlayerBikeComponent::StepRoadTurn(int elapsedMs, float target) {
    const vector3df side(m_roadDirection.Y, -m_roadDirection.X, 0.0f);
    const float e = m_forward.dotProduct(side);
    if ((e >= kBikeRoadSideLimit && target >= 0.0f) || (e <= -kBikeRoadSideLimit && target <= 0.0f)) {
        return 0.0f;
    }
    const float rate = m_airborne ? m_settings.turnRateAir : m_settings.turnRateGround;
    const float turn = -rate * target * static_cast<float>(elapsedMs) * kBikeRoadTurnScale;
    const vector3df turned = NormalisedOrZero(BikeTurnAboutZ(m_forward, turn));
    // A forward direction lost (zero) stays the facing it was.
    if (turned.getLengthSQ() > 0.0f) {
        m_forward = turned;
    }
    return turn;
}

void CPlayerBikeComponent::StepTilt(int elapsedMs) {
    if ((m_groundNormal - m_keptNormal).getLengthSQ() > kBikeTiltNormalChange) {
        m_keptNormal = m_groundNormal;
        m_tiltTarget = RotationBetween(kBikeWorldUp, m_groundNormal);
        m_tiltStart = m_tiltCurrent;
        const float cosine = std::clamp(m_tiltCurrent.dotProduct(m_tiltTarget), -1.0f, 1.0f);
        const float rate = m_settings.tiltRate;
        // Blends last whole seconds; a blend under one second (or without a rate) does not tilt.
        const float seconds = rate > 0.0f ? std::trunc(2.0f * std::acos(cosine) / rate) : 0.0f;
        m_tiltTotal = static_cast<int32_t>(std::min(seconds * 1000.0f, static_cast<float>(kBikeTiltMaxMs)));
        m_tiltRemaining = m_tiltTotal;
    }
    if (m_tiltRemaining >= 1) {
        m_tiltRemaining -= elapsedMs;
        if (m_tiltRemaining >= 1) {
            m_tiltCurrent.slerp(m_tiltTarget, m_tiltStart,
                                static_cast<float>(m_tiltRemaining) / static_cast<float>(m_tiltTotal));
        } else {
            m_tiltCurrent = m_tiltTarget;
        }
    }
}

void CPlayerBikeComponent::StepOrientation() {
    if (m_forward.getLengthSQ() <= 0.0f) {
        return;
    }
    // The bike pitches about its own side axis as it speeds up or slows down, then leans with the ground.
    vector3df ahead = TurnAboutAxis(m_forward, NormalisedOrZero(m_forward.crossProduct(kBikeWorldUp)),
                                    (m_speed - m_averageSpeed) * kBikeSurgePitch * kBikeRadiansToDegrees);
    RotateVectorByQuaternion(ahead, m_tiltCurrent);
    const vector3df up = TurnAboutAxis(kBikeWorldUp, NormalisedOrZero(m_forward), m_steer * kBikeRadiansToDegrees);
    m_owner->SetDirection(ahead, up);
}

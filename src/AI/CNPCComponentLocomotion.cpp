// The soldier's locomotion blends while it runs or strafes along a path. A run leans into its turns and speeds up
// and slows down on the "Move" 2D blender (x the lean, y the speed): the lean follows the heading of the
// navigation's velocity at a rate that grows with the speed, and the speed accelerates less the more the soldier
// leans. A strafe, facing its target, feeds the velocity in the soldier's own frame to "DirMove" (or the
// directions of the "Run" blender) at a blend speed that eases towards one chosen by the path's length. The
// designer data's eight turn rates give the limits and rates.
#include "AI/CNPCComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Navigation/CNavMeshQuery.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"

#include "vantor/core/vector2d.h"

#include <algorithm>
#include <array>
#include <cmath>

using vantor::core::vector2df;
using vantor::core::vector3df;

namespace {

constexpr float kLocomotionRadToDeg = 57.295776f;
// The turn rates' entries.
constexpr size_t kRateLowestSpeed = 0;
constexpr size_t kRateHighestSpeed = 1;
constexpr size_t kRateLeanAtLowest = 2;
constexpr size_t kRateLeanAtHighest = 3;
constexpr size_t kRateLeanReturnFactor = 4;
constexpr size_t kRateLeanStopsAcceleration = 5;
constexpr size_t kRateAcceleration = 6;
constexpr size_t kRateDeceleration = 7;
// Degrees of heading to the lean: when a run starts from standing, and while it runs.
constexpr float kLeanPerDegreeAtStart = 0.03f;
constexpr float kLeanPerDegree = 0.04f;
// Without "Move" the run row's speed follows the velocity within these factors.
constexpr float kRunRowSpeedMin = 0.2f;
constexpr float kRunRowSpeedMax = 1.25f;
// A strafe's blend speed is the lowest for paths of 1 unit and the highest from 4 units on.
constexpr float kStrafeShortPath = 1.0f;
constexpr float kStrafeLongPath = 4.0f;
// Blend speed change of a strafe per second, up and down, and how near counts as there.
constexpr float kStrafeSpeedUpRate = 1.5f;
constexpr float kStrafeSlowDownRate = 5.0f;
constexpr float kStrafeSpeedNear = 0.001f;

// value moved towards goal by at most step, stopping at it.
float MoveTowards(float value, float goal, float step) {
    return value < goal ? std::min(goal, value + step) : std::max(goal, value - step);
}

} // namespace

vector3df CNPCComponent::LocalVelocity() const {
    if (m_navigation == nullptr) {
        return {};
    }
    const vector3df& velocity = m_navigation->GetMoveDir();
    return {velocity.dotProduct(m_owner->GetRightAxis()), velocity.dotProduct(m_owner->GetForwardAxis()), 0.0f};
}

float CNPCComponent::LocalHeading() const {
    const vector3df local = LocalVelocity();
    if (local.X == 0.0f && local.Y == 0.0f) {
        return 0.0f;
    }
    return std::atan2(local.X, local.Y) * kLocomotionRadToDeg;
}

void CNPCComponent::StartRunBlend() {
    const CComponentNPC* data = GetNpcData();
    m_runBlendLean = LocalHeading() * kLeanPerDegreeAtStart;
    m_runBlendSpeed = data != nullptr ? data->turnRates[kRateLowestSpeed] : 0.0f;
}

void CNPCComponent::UpdateRunBlend(const NPCAction& action, int elapsedMs) {
    CStatesSetComponent* states = States();
    const CComponentNPC* data = GetNpcData();
    if (states == nullptr || m_navigation == nullptr) {
        return;
    }
    const float velocity = m_navigation->GetMoveDir().getLength();
    const int32_t blend = m_anims.Layers().blendMove;
    if (blend < 0) {
        // The run row plays at the pace of the velocity.
        states->SetLayerSpeed(m_layerNonInterruptible, std::clamp(velocity, kRunRowSpeedMin, kRunRowSpeedMax));
        return;
    }
    if (data == nullptr) {
        return;
    }
    const std::array<float, 8>& rates = data->turnRates;
    const float seconds = static_cast<float>(elapsedMs) * 0.001f;

    // The lean turns faster the faster the soldier runs, and returns towards upright at its own factor.
    const float targetLean = LocalHeading() * kLeanPerDegree;
    const float speedRange = rates[kRateHighestSpeed] - rates[kRateLowestSpeed];
    float leanRate = rates[kRateLeanAtLowest];
    if (speedRange != 0.0f) {
        leanRate += (m_runBlendSpeed - rates[kRateLowestSpeed]) *
                    (rates[kRateLeanAtHighest] - rates[kRateLeanAtLowest]) / speedRange;
    }
    if ((targetLean - m_runBlendLean) * m_runBlendLean < 0.0f) {
        leanRate *= rates[kRateLeanReturnFactor];
    }
    m_runBlendLean = MoveTowards(m_runBlendLean, targetLean, std::max(leanRate, 0.0f) * seconds);

    // Leaning holds the acceleration back; none at all from the data's lean limit on.
    const float targetSpeed = velocity * action.speed;
    if (m_runBlendSpeed < targetSpeed) {
        const float limit = rates[kRateLeanStopsAcceleration];
        const float freedom = limit > 0.0f ? std::max(0.0f, 1.0f - std::fabs(m_runBlendLean) / limit) : 1.0f;
        m_runBlendSpeed = std::min(targetSpeed, m_runBlendSpeed + rates[kRateAcceleration] * freedom * seconds);
    } else {
        m_runBlendSpeed = std::max(targetSpeed, m_runBlendSpeed - rates[kRateDeceleration] * seconds);
    }
    const vector2df point(m_runBlendLean, m_runBlendSpeed);
    states->SetBlend2DPosition(blend, &point);
}

float CNPCComponent::StrafeTargetSpeed(float pathLength) const {
    const CComponentNPC* data = GetNpcData();
    if (data == nullptr) {
        return 0.0f;
    }
    const float lowest = data->turnRates[kRateLowestSpeed];
    const float highest = data->turnRates[kRateHighestSpeed];
    const float speed = lowest + (pathLength - kStrafeShortPath) * (highest - lowest) / (kStrafeLongPath - kStrafeShortPath);
    return std::clamp(speed, std::min(lowest, highest), std::max(lowest, highest));
}

void CNPCComponent::StartStrafeBlend(NPCAction& action) {
    CStatesSetComponent* states = States();
    const NPCAnimationLayers& layers = m_anims.Layers();
    const CComponentNPC* data = GetNpcData();
    // A path of no length left (none planned) aims at the lowest speed.
    const float length = action.pathLength == CNavMeshQuery::kNoPathLength ? 0.0f : action.pathLength;
    action.targetSpeed = StrafeTargetSpeed(length);
    m_navigation->SetFaceMoveDirection(false);
    // From a standing lower body the strafe blend starts over at its lowest speed; one already on the legs goes on.
    const bool legsStand = layers.transLowerBody < 0 ||
                           (states != nullptr && states->GetTransitionProgress(layers.transLowerBody) == 0.0f);
    if (states != nullptr && legsStand) {
        if (layers.blendDirMove >= 0) {
            states->ResetBlend2D(layers.blendDirMove);
        } else {
            states->ResetDirectional(layers.directionalRun);
        }
        m_moveSpeed = data != nullptr ? data->turnRates[kRateLowestSpeed] : 0.0f;
    }
    // The peers' blend speeds: the one aimed at and the present one.
    NPCCParams speeds;
    speeds.f1 = action.targetSpeed;
    speeds.f2 = m_moveSpeed;
    SendNpcCommand(kNpcCommandStrafeSpeeds, speeds);
}

void CNPCComponent::UpdateStrafeBlend(const NPCAction& action, int elapsedMs) {
    CStatesSetComponent* states = States();
    const NPCAnimationLayers& layers = m_anims.Layers();
    const CComponentNPC* data = GetNpcData();
    if (states == nullptr || m_navigation == nullptr) {
        return;
    }
    if (layers.blendDirMove < 0) {
        if (layers.directionalRun >= 0) {
            // The velocity turned back by the soldier's yaw: the blender's directions are its own.
            const vector3df& velocity = m_navigation->GetMoveDir();
            const float yaw = -m_owner->GetRotation().Z / kLocomotionRadToDeg;
            vector3df direction(velocity.X * std::cos(yaw) - velocity.Y * std::sin(yaw),
                                velocity.X * std::sin(yaw) + velocity.Y * std::cos(yaw), 0.0f);
            if (direction.getLengthSQ() > 0.0f) {
                direction.normalize();
                states->SetDirection(layers.directionalRun, &direction);
            }
        }
    } else {
        const vector3df local = LocalVelocity() * m_moveSpeed;
        const vector2df point(local.X, local.Y);
        states->SetBlend2DPosition(layers.blendDirMove, &point);
        if (data != nullptr) {
            const float lowest = std::min(data->turnRates[kRateLowestSpeed], data->turnRates[kRateHighestSpeed]);
            const float highest = std::max(data->turnRates[kRateLowestSpeed], data->turnRates[kRateHighestSpeed]);
            const float goal = std::clamp(action.targetSpeed, lowest, highest);
            if (std::fabs(goal - m_moveSpeed) >= kStrafeSpeedNear) {
                const float seconds = static_cast<float>(elapsedMs) * 0.001f;
                m_moveSpeed = m_moveSpeed < goal ? std::min(goal, m_moveSpeed + kStrafeSpeedUpRate * seconds)
                                                 : std::max(goal, m_moveSpeed - kStrafeSlowDownRate * seconds);
            }
        }
    }
    ResetTransitions(2);
}

bool CNPCComponent::HasStrafeBlend() const {
    return m_anims.Layers().blendDirMove >= 0 || m_anims.Layers().directionalRun >= 0;
}

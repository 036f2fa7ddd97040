// The soldier's special abilities: the super-speed dash to a point of the navigation mesh (a distortion
// material on, invulnerable until it arrives; one of the director's shared dash tokens unless a script or the
// split forces it), the side step past the target, and being lifted by the player's lift power (rise, hover,
// fall, or a slam when lifted again while hovering).
#include "AI/CNPCComponent.h"

#include "AI/CAIComponent.h"
#include "AI/CAIController.h"
#include "Anim/CStatesSetComponent.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"
#include "Player/CHealthComponent.h"

#include <algorithm>

namespace {

using vantor::core::vector3df;

// The director's ability tokens of the dash.
constexpr int kDashTokens = 0;
// NPC timers: the dash cooldown and the low-cover pause.
constexpr int kDashCooldownTimer = 2;
constexpr int kCoverPauseTimer = 7;
constexpr int32_t kBarkSuperSpeed = 34;
// The peers' commands of a dash's start and arrival.
constexpr int32_t kNpcCommandDashStart = 17;
constexpr int32_t kNpcCommandDashEnd = 18;
constexpr float kLiftMaxHeight = 2.6f;

CHealthComponent* HealthOf(const CGameObject& object) {
    return static_cast<CHealthComponent*>(object.GetComponent(COMPONENT_HEALTH));
}

} // namespace

bool CNPCComponent::StartSuperSpeedDash(const vector3df& point, bool forced, bool withAnimation) {
    CAIController* controller = GetAIController();
    if (!forced && (m_timers[kDashCooldownTimer] >= 0.0f || controller == nullptr ||
                    !controller->IsTicketAvailable(kDashTokens))) {
        return false;
    }
    if (m_ai == nullptr || !m_ai->MayDash() || m_superSpeedActive || m_navigation == nullptr) {
        return false;
    }
    vector3df destination;
    vector3df ground;
    vector3df normal;
    if (!m_navigation->ProjectOnNavMesh(point, destination) ||
        !m_navigation->RaycastGround(destination, ground, normal, 1.0f)) {
        return false;
    }
    const CComponentNPC* data = GetNpcData();
    const float minimum = data != nullptr ? data->superSpeedDistance : 0.0f;
    if (ground.getDistanceFrom(m_owner->GetPosition()) < minimum ||
        (controller != nullptr && !controller->IsPositionFree(m_owner, ground))) {
        return false;
    }
    // With a target the dash must end where the target's body or head can be shot.
    if (CGameObject* target = GetTarget()) {
        const uint32_t lanesBefore = m_fireLaneFlags;
        if (!UpdateFireLanes(target, ground, POSTURE_STAND)) {
            m_fireLaneFlags = lanesBefore;
            return false;
        }
    }
    if (!forced && !controller->UseTicket(kDashTokens)) {
        return false;
    }
    m_superSpeedTarget = ground;
    m_superSpeedTime = 0.0f;
    m_superSpeedActive = true;
    if (withAnimation) {
        StopMoving();
        StopAttack();
        SetBehaviorState(STATE_SUPER_SPEED_DASH);
        PlayFullBody(AnimRow(NPCAnim::SuperSpeedStart), -1, 1);
    }
    m_navigation->FacePoint(m_superSpeedTarget, true, true);
    BeginSuperSpeedLook();
    SendNpcCommand(kNpcCommandDashStart, 0, m_superSpeedTarget);
    SendBark(kBarkSuperSpeed);
    return true;
}

bool CNPCComponent::SideStepDash() {
    const CGameObject* target = GetTarget();
    const CComponentNPC* data = GetNpcData();
    if (target == nullptr || data == nullptr) {
        return false;
    }
    vector3df towards = target->GetPosition() - m_owner->GetPosition();
    if (towards.getLengthSQ() > 0.0f) {
        towards.normalize();
    }
    const float side = (NextRandom() & 1) != 0 ? data->sideStepDistance : -data->sideStepDistance;
    return StartSuperSpeedDash(m_owner->GetPosition() + vector3df(towards.Y, -towards.X, 0.0f) * side, false, true);
}

void CNPCComponent::UpdateSuperSpeedDash(int elapsedMs) {
    if (!m_superSpeedActive) {
        return;
    }
    m_superSpeedTime += static_cast<float>(elapsedMs);
    const CComponentNPC* data = GetNpcData();
    const float step = (data != nullptr ? data->superSpeedRate : 0.0f) * static_cast<float>(elapsedMs) * 0.001f;
    const vector3df towards = m_superSpeedTarget - m_owner->GetPosition();
    const float distance = towards.getLength();
    if (distance > step && towards.getLengthSQ() > 0.001f) {
        PlaceAt(m_owner->GetPosition() + towards * (step / distance));
        return;
    }
    if (const CGameObject* target = GetTarget(); target != nullptr && m_navigation != nullptr) {
        m_navigation->FacePoint(target->GetPosition(), true, true);
    }
    PlaceAt(m_superSpeedTarget);
    // A clone's regroup dash holds on its arrival until its split animation ends.
    const CStatesSetComponent* states = States();
    if (states != nullptr && m_layerNonInterruptible >= 0 &&
        states->GetCurrentState(m_layerNonInterruptible) == AnimRow(NPCAnim::SplitSuperSpeed) &&
        AnimRow(NPCAnim::SplitSuperSpeed) >= 0) {
        return;
    }
    if (CHealthComponent* health = HealthOf(*m_owner)) {
        health->SetInvulnerable(false);
    }
    PlayFullBody(AnimRow(NPCAnim::SuperSpeedStop), -1, 1);
    RestoreUpperBodyIdle();
    ResetTransitions(1);
    SetBehaviorState(FreeState());
    m_superSpeedActive = false;
    // Each range gives its lower bound when its upper bound is not above it.
    if (m_ai != nullptr && m_ai->GetAIData() != nullptr) {
        m_timers[kDashCooldownTimer] =
            static_cast<float>(RandomRangeOrLow(m_ai->GetEvasionCooldownMin(), m_ai->GetEvasionCooldownMax()));
        m_timers[kCoverPauseTimer] =
            static_cast<float>(RandomRangeOrLow(m_ai->GetCoverTimeMin(), m_ai->GetCoverTimeMax()));
    }
    m_calmTimer = RandomRange(1000, 1500);
    m_approachTimer = RandomRange(1000, 1500);
    m_coverCheckTimer = RandomRange(1000, 1500);
    m_rollTimer = RandomRange(1000, 3000);
    m_owner->RestoreMaterialPack();
    SendNpcCommand(kNpcCommandDashEnd, 0, m_superSpeedTarget);
}

void CNPCComponent::UpdateLevitation(int elapsedMs) {
    const CStatesSetComponent* states = States();
    if (m_behaviorState != STATE_LEVITATE || states == nullptr || m_layerNonInterruptible < 0) {
        return;
    }
    const float t = static_cast<float>(elapsedMs) * 0.001f;
    const int32_t playing = states->GetCurrentState(m_layerNonInterruptible);
    if (playing < 0) {
        return;
    }
    if (playing == AnimRow(NPCAnim::LiftLevitateStart) || playing == AnimRow(NPCAnim::LiftLevitate)) {
        if (m_liftTime <= 0.0f) {
            // Time is up: it falls.
            PlayFullBody(AnimRow(NPCAnim::LiftLevitateStop), -1, 1);
            m_liftSpeed = 0.01f;
            return;
        }
        m_liftTime -= t;
        m_liftHeight = std::clamp(m_liftHeight + t * m_liftSpeed, 0.0f, kLiftMaxHeight);
    } else if (playing == AnimRow(NPCAnim::LiftLevitateStop)) {
        m_liftHeight = std::clamp(m_liftHeight - m_liftSpeed * t, 0.0f, kLiftMaxHeight);
        m_liftSpeed += 9.8f * t;
    } else if (playing == AnimRow(NPCAnim::LiftLevitateHitGround)) {
        m_liftSpeed += 19.6f * t;
        m_liftHeight = std::clamp(m_liftHeight - t * m_liftSpeed, 0.0f, kLiftMaxHeight);
    } else {
        return;
    }
    PlaceAt(m_liftBase + vector3df(0.0f, 0.0f, m_liftHeight));
}

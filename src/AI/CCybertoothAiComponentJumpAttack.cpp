// The cybertooth's leap at its target: when to leap and where to land, the launch velocity (leading a moving target
// only where the led point can be reached), the flight swept through the level with its mid-air strike timed to meet
// the target, its slide off walls and its landing.
#include "AI/CCybertoothAiComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentCybertoothAi.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/TDamageInfo.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr int32_t kBlendMs = 250;
// The creature must face the target this closely (cosine) to leap.
constexpr float kJumpFacingCos = 0.85f;
// A surface whose normal has more z than this can be landed on.
constexpr float kLandingNormalZ = 0.7f;
// How long the navigation may take to turn the creature toward its launch, per second of flight.
constexpr float kLaunchTurnMsPerS = 500.0f;
// Fades of a strike, per second until the predicted contact.
constexpr float kStrikeFadeMsPerS = 500.0f;
const vector3df kWorldUp(0.0f, 0.0f, 1.0f);

vector3df VelocityOf(const CGameObject& object) {
    vector3df velocity;
    object.GetVelocity(velocity);
    return velocity;
}

} // namespace

// --- The decision and the launch -------------------------------------------------------------------------------

vector3df CCybertoothAiComponent::AheadOfBody() const {
    return m_owner->GetPosition() + m_owner->GetForwardAxis() * m_cybertoothData->landingOffset;
}

bool CCybertoothAiComponent::IsLedPointReachable(const vector3df& point) const {
    return m_navigation != nullptr && m_navigation->IsReachable(AheadOfBody(), m_owner->GetZone(), point);
}

bool CCybertoothAiComponent::TryJumpAttack() {
    CGameObject* target = m_target.Get();
    if (m_jumpCooldown >= 0 || target == nullptr || m_navigation == nullptr) {
        return false;
    }
    const vector3df toTarget = target->GetPosition() - m_owner->GetPosition();
    const float distanceSq = toTarget.getLengthSQ();
    const float nearest = m_cybertoothData->jumpDistanceMin;
    const float farthest = m_cybertoothData->jumpDistanceMax;
    if (!(distanceSq > nearest * nearest && distanceSq < farthest * farthest)) {
        return false;
    }
    if (m_owner->GetForwardAxis().dotProduct(vector3df(toTarget).normalize()) <= kJumpFacingCos) {
        return false;
    }
    const bool moved = target->GetPosition() != target->GetPreviousPosition();
    if (m_cybertoothData->jumpAtTarget || moved) {
        // At the target itself: the launch aims short of it and may lead it.
        m_jumpTarget = target->GetHandle();
        m_jumpPoint = target->GetPosition();
        if (!m_navigation->IsReachableFromAgent(m_jumpPoint)) {
            return false;
        }
    } else {
        // A standing target: onto its melee approach point.
        vector3df point;
        if (!MeleeApproachPoint(point)) {
            return false;
        }
        m_jumpTarget.Reset();
        m_jumpPoint = point;
        if (!IsLedPointReachable(point)) {
            return false;
        }
    }
    m_jumpCooldown = static_cast<int32_t>(
        RandomFloatRange(m_cybertoothData->jumpCooldownMin, m_cybertoothData->jumpCooldownMax) * 1000.0f);
    return SetBehaviourState(STATE_JUMP_ATTACK);
}

float CCybertoothAiComponent::ComputeJumpVelocity(float launchSpeed, float gravity) {
    const vector3df from = m_owner->GetPosition();
    const CGameObject* jumpTarget = m_jumpTarget.Get();
    vector3df aim = m_jumpPoint;
    if (jumpTarget != nullptr) {
        // Landing-offset short of the target on the creature's side, below the top of its capsule.
        vector3df back = from - jumpTarget->GetPosition();
        if (back.getLengthSQ() > 0.0f) {
            back.normalize();
        }
        aim = jumpTarget->GetPosition() +
              jumpTarget->GetUpAxis() * (jumpTarget->GetCollisionHeight() - m_cybertoothData->aimDrop) +
              back * m_cybertoothData->landingOffset;
    }
    const vector3df d = aim - from;
    if (!(d.getLengthSQ() > 0.0f) || !(launchSpeed > 0.0f)) {
        m_jumpVelocity = vector3df();
        return 0.0f;
    }
    const vector3df up(0.0f, 0.0f, gravity * 0.5f);
    if (jumpTarget != nullptr) {
        const vector3df moving = VelocityOf(*jumpTarget);
        float t = 0.0f;
        if (moving.getLengthSQ() > 0.0f && SolveInterceptTime(d, moving, launchSpeed, t) &&
            IsLedPointReachable(aim + moving * t)) {
            m_jumpVelocity = d / t + moving + up * t;
            return t;
        }
    }
    const float t = d.getLength() / launchSpeed;
    m_jumpVelocity = d / t + up * t;
    return t;
}

// --- State 5 ---------------------------------------------------------------------------------------------------

void CCybertoothAiComponent::EnterJumpAttack() {
    if (m_navigation != nullptr) {
        m_navigation->SetMoveMode(3);
    }
    m_jumpKind = -1;
    PlayActionState(m_rows[ROW_JUMP_ATTACK_START], kBlendMs);
}

vector3df CCybertoothAiComponent::NeckOffset() const {
    return HeadPoint() - m_owner->GetPosition();
}

void CCybertoothAiComponent::UpdateJumpAttack(int elapsedMs) {
    if (m_jumpKind >= 0) {
        FlyAttack(static_cast<float>(elapsedMs) * 0.001f);
        return;
    }
    const int32_t row = GetActionRow();
    if (row >= 0 && row == m_rows[ROW_JUMP_AIR]) {
        const float t =
            ComputeJumpVelocity(m_cybertoothData->jumpAttackSpeed, m_cybertoothData->jumpAttackGravity);
        const float clipS = static_cast<float>(m_states->GetStateDuration(row, 0)) * 0.001f;
        if (t > 0.0f && clipS > 0.0f) {
            m_states->SetLayerSpeed(m_layers.current, clipS / t);
        }
        if (m_navigation != nullptr) {
            m_navigation->FaceDirectionSynced(m_jumpVelocity, static_cast<int32_t>(t * kLaunchTurnMsPerS));
        }
        m_previousHead = HeadPoint();
        m_jumpKind = 0;
        m_flightLeft = t + kFlightCapSlackS;
        return;
    }
    if (row != m_rows[ROW_NONE]) {
        return;
    }
    // The landing has ended.
    if (m_mode == MODE_IMMOBILE) {
        SetBehaviourState(STATE_IDLE);
    } else {
        Enter({STATE_BITE, STATE_MOVE, STATE_CIRCLE, STATE_IDLE});
    }
}

void CCybertoothAiComponent::TimeStrike(const vector3df& head) {
    const int32_t row = GetActionRow();
    const CGameObject* target = m_target.Get();
    if (target == nullptr || row == m_rows[ROW_JUMP_AIR_ATTACK_LEFT] || row == m_rows[ROW_JUMP_AIR_ATTACK_RIGHT]) {
        return;
    }
    const vector3df top = target->GetPosition() + target->GetUpAxis() * target->GetCollisionHeight();
    // Leaping to a point past the target, it strikes only while still flying toward that point.
    if (m_jumpTarget.Get() == nullptr && m_jumpVelocity.dotProduct(m_jumpPoint - top) <= 0.0f) {
        return;
    }
    const vector3df w = m_jumpVelocity - VelocityOf(*target);
    const vector3df d = head - top;
    const float reach = target->GetCollisionRadius() + m_cybertoothData->strikeMargin;
    const float qa = w.getLengthSQ();
    const float qb = 2.0f * d.dotProduct(w);
    const float qc = d.getLengthSQ() - reach * reach;
    const float disc = qb * qb - 4.0f * qa * qc;
    if (!(qa > 0.0f) || disc < 0.0f) {
        return;
    }
    const float t = (-qb - std::sqrt(disc)) / (2.0f * qa);
    const bool right = m_owner->GetRightAxis().dotProduct(d) < 0.0f;
    const float eventTime = GetStrikeEventTime(right);
    if (!(t > 0.0f) || eventTime <= t) {
        return;
    }
    PlayActionState(m_rows[right ? ROW_JUMP_AIR_ATTACK_RIGHT : ROW_JUMP_AIR_ATTACK_LEFT],
                    static_cast<int32_t>(t * kStrikeFadeMsPerS));
    // Played faster, the clip's hit event falls on the predicted contact.
    m_states->SetLayerSpeed(m_layers.current, eventTime / t);
}

void CCybertoothAiComponent::FlyAttack(float seconds) {
    const vector3df offset = NeckOffset();
    m_jumpVelocity.Z -= m_cybertoothData->jumpAttackGravity * seconds;
    vector3df head = m_owner->GetPosition() + offset + m_jumpVelocity * seconds;
    TimeStrike(head);

    m_flightLeft -= seconds;
    bool landed = false;
    vector3df landingNormal = kWorldUp;
    if (CPhysicsWorld* physics = CPhysicsWorld::Get()) {
        m_owner->SetCollisionFilters(0, 0, true);
        vector3df end;
        vector3df normal;
        CGameObject* hit = nullptr;
        if (physics->SphereSweepSlide(m_cybertoothData->strikeMargin, m_previousHead, head, end, normal, hit,
                                      kJumpSweepGroup, kJumpSweepMask)) {
            if (normal.Z > kLandingNormalZ && (hit == nullptr || hit != m_jumpTarget.Get())) {
                // Where the flight line crosses the plane the sweep came to rest on.
                const vector3df segment = head - m_previousHead;
                const float along = normal.dotProduct(segment);
                if (along != 0.0f) {
                    head = m_previousHead + segment * (normal.dotProduct(end - m_previousHead) / along);
                }
                landingNormal = normal;
                landed = true;
            } else {
                head = end;
                normal.Z = 0.0f;
                if (normal.getLengthSQ() > 0.0f) {
                    normal.normalize();
                    m_jumpVelocity -= normal * (m_jumpVelocity.dotProduct(normal) - m_cybertoothData->wallPush);
                }
            }
        }
        m_owner->RestoreCollisionFilters();
    }
    if (!landed && m_flightLeft < 0.0f) {
        // Nothing to land on within its flight and the slack (a pit): it comes down where the mesh is nearest.
        vector3df ground = head - offset;
        if (m_navigation != nullptr && m_navigation->ProjectOnNavMesh(head - offset, ground)) {
            head = ground + offset;
        }
        landed = true;
    }
    if (landed) {
        m_jumpVelocity = vector3df();
        m_owner->SetUpDirection(landingNormal, m_owner->GetForwardAxis());
        ResetActionSpeeds();
        PlayActionState(m_rows[ROW_JUMP_ATTACK_LAND], kBlendMs);
        if (m_navigation != nullptr) {
            m_navigation->SetMoveMode(2);
        }
        m_jumpKind = -1;
    }
    m_owner->SetPosition(head - offset);
    m_previousHead = head;
}

vector3df CCybertoothAiComponent::RootMotionPoint() const {
    vector3df offset;
    if (m_animation != nullptr) {
        if (const auto& node = m_animation->GetRootMotionNode()) {
            offset = node->getPosition();
        }
    }
    return m_owner->GetPosition() + offset;
}

void CCybertoothAiComponent::Strike() {
    CGameObject* target = m_target.Get();
    if (target == nullptr) {
        return;
    }
    const vector3df top = target->GetPosition() + target->GetUpAxis() * target->GetCollisionHeight();
    const float reach =
        target->GetCollisionRadius() + m_cybertoothData->strikeMargin + m_cybertoothData->strikeReach;
    if (RootMotionPoint().getDistanceFromSQ(top) >= reach * reach) {
        return;
    }
    TDamageInfo damage;
    damage.amount = m_cybertoothData->damage;
    damage.kind = GetActionRow() == m_rows[ROW_JUMP_AIR_ATTACK_LEFT] ? kKindStrikeLeft : kKindStrikeRight;
    target->ApplyDamage(&damage, false, false);
    RestartJumpCooldown();
}

// A client's copy of a host's NPC, frame by frame: the cloak, the jump in flight, the timed move, the strafe's
// 2-D blend and its speed, and the distort move.
#include "Multiplayer/CRemoteObjectComponent.h"

#include "AI/CNPCComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"
#include "Physics/CPhysicsWorld.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// The gravity of a jump without a physics world.
const vector3df kRemoteFallbackGravity(0.0f, 0.0f, -9.8f);
constexpr float kRemoteObjectDegreesToRadians = 0.017453292f;

} // namespace

void CRemoteObjectComponent::Update(int elapsedMs) {
    if (m_npc == nullptr) {
        return;
    }
    // The copy's own AI is off; its cloak still fades in and out as the host's commands switch it.
    m_npc->UpdateCloak(elapsedMs);
    if (m_jumping) {
        StepJump(elapsedMs);
    }
    const int32_t state = m_npc->GetBehaviorState();
    if (m_navigation != nullptr && m_navigation->IsMoving() && state == CNPCComponent::STATE_STRAFE_TO_WAYPOINT) {
        FaceNpcTarget(false);
        StepBlendSpeed(elapsedMs);
    } else if (state == CNPCComponent::STATE_ENGAGE) {
        if (m_npc->IsFreeForNewOrder()) {
            FaceNpcTarget(true);
        }
    } else if (state == CNPCComponent::STATE_FULL_BODY_TRANSITION_WITH_DESTINATION) {
        StepTimedMove(elapsedMs);
    }
    if (m_distortMove) {
        StepDistortMove(elapsedMs);
    }
}

void CRemoteObjectComponent::StepBlendSpeed(int elapsedMs) {
    const int32_t row = m_npc->GetAnimationSet().Layers().blendDirMove;
    if (m_states != nullptr && row >= 0) {
        // The velocity in the NPC's own frame (turned back by its heading), scaled by the speed, places the
        // 2-D blend.
        const float heading = -m_owner->GetRotation().Z * kRemoteObjectDegreesToRadians;
        const vector3df& velocity = m_navigation->GetVelocity();
        const float localX = velocity.X * std::cos(heading) - velocity.Y * std::sin(heading);
        const float localY = velocity.X * std::sin(heading) + velocity.Y * std::cos(heading);
        const vantor::core::vector2df point(localX * m_speed, localY * m_speed);
        m_states->SetBlend2DPosition(row, &point);
    }
    float target = m_maximumSpeed;
    if (const CComponentNPC* data = m_npc->GetNpcData(); data != nullptr && data->turnRates[1] > data->turnRates[0]) {
        target = std::clamp(target, data->turnRates[0], data->turnRates[1]);
    }
    const float step = static_cast<float>(elapsedMs);
    if (std::fabs(m_speed - target) < 0.001f) {
        m_speed = target;
    } else if (m_speed < target) {
        m_speed = std::min(target, m_speed + kSpeedRisePerMs * step);
    } else {
        m_speed = std::max(target, m_speed - kSpeedFallPerMs * step);
    }
    m_npc->ResetTransitions(0);
}

void CRemoteObjectComponent::StepTimedMove(int elapsedMs) {
    if (m_pending != PENDING_TIMED_MOVE) {
        return;
    }
    if (m_owner->GetParentObject() == nullptr) {
        const vector3df position = m_owner->GetPosition();
        if (m_remainingMs <= elapsedMs) {
            m_owner->SetPosition(m_moveTarget);
        } else {
            const float share = static_cast<float>(elapsedMs) / static_cast<float>(m_remainingMs);
            m_owner->SetPosition(position + (m_moveTarget - position) * share);
        }
    }
    m_remainingMs -= elapsedMs;
}

void CRemoteObjectComponent::StepDistortMove(int elapsedMs) {
    const CComponentNPC* data = m_npc->GetNpcData();
    const float walkSpeed = data != nullptr ? data->turnRates[0] : 0.0f;
    const float step = static_cast<float>(elapsedMs) * walkSpeed * 0.001f;
    const vector3df toTarget = m_distortTarget - m_owner->GetPosition();
    const float distanceSquared = toTarget.getLengthSQ();
    if (distanceSquared >= kDistortArrivalSquared && step * step - distanceSquared < -kDistortArrivalSquared) {
        m_owner->SetPosition(m_owner->GetPosition() + toTarget * (step / std::sqrt(distanceSquared)));
        return;
    }
    FaceNpcTarget(true);
    m_owner->SetPosition(m_distortTarget);
    m_npc->ResetTransitions(0);
    m_distortMove = false;
    m_owner->RestoreMaterialPack();
}

void CRemoteObjectComponent::StepJump(int elapsedMs) {
    m_jumpTime += static_cast<float>(elapsedMs) * kJumpTimePerMs;
    if (m_jumpTime >= m_jumpDuration) {
        EndJump();
        return;
    }
    const CPhysicsWorld* physics = CPhysicsWorld::Get();
    const vector3df gravity = physics != nullptr ? physics->GetGravity() : kRemoteFallbackGravity;
    const float t = m_jumpTime;
    m_owner->SetPosition(m_jumpStart + m_jumpVelocity * t + gravity * (0.5f * t * t));
    // The previous height is the one of the last step, so a body that reaches the landing height early (falling
    // through it) lands there.
    const float height = m_owner->GetPosition().Z;
    const bool landed = height < m_jumpEnd.Z && m_jumpPreviousHeight > m_jumpEnd.Z;
    m_jumpPreviousHeight = height;
    if (landed) {
        EndJump();
    }
}

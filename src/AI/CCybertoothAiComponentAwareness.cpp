// How the cybertooth finds its target: its awareness component's choice at intervals, and, when its data asks, the
// player whose view holds the creature's head.
#include "AI/CCybertoothAiComponent.h"

#include "AI/CAwarenessComponent.h"
#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentCybertoothAi.h"
#include "Player/PlayerComponent.h"
#include "Scene/NodeTransform.h"

#include "vantor/core/quaternion.h"

using vantor::core::vector3df;

namespace {

// Awareness re-selects a target at these intervals, with and without one.
constexpr int32_t kAwarenessWithTargetMs = 5000;
// Short, so that a creature without a target notices one quickly.
constexpr int32_t kAwarenessWithoutTargetMs = 100;

} // namespace

void CCybertoothAiComponent::SetTarget(CGameObject* target) {
    if (target != m_target.Get()) {
        // Must come before m_target is overwritten, since the sector is given back around the old
        // target.
        ReleaseMeleeSector(m_target, m_meleeSector);
    }
    m_target = target != nullptr ? target->GetHandle() : ObjectHandle();
    if (m_awareness != nullptr) {
        m_awareness->BecomeAware(target);
    }
}

vector3df CCybertoothAiComponent::HeadPoint() const {
    // The neck's position in the owner's node, through the bones between them.
    vector3df offset;
    if (m_neck) {
        vantor::scene::ISceneNode* node = m_neck.get();
        offset = GetAbsoluteTransformChain(node, m_owner->GetSceneNode().get());
    }
    vantor::core::quaternion rotation;
    m_owner->GetRotationQuat(rotation);
    // The offset is in the owner's space, so it is turned with the owner before the world position
    // is added. Without a neck it stays zero and the owner's position comes out.
    RotateVectorByQuaternion(offset, rotation);
    return m_owner->GetPosition() + offset;
}

void CCybertoothAiComponent::UpdateAwareness(int elapsedMs) {
    m_awarenessTimer -= elapsedMs;
    // During a leap or while dying the timer keeps falling but no target is chosen; after a leap
    // the overdue selection runs at the next update.
    if (m_awarenessTimer <= 0 && m_state != STATE_JUMP_ATTACK && m_mode != MODE_DYING) {
        // The interval follows the target held before this selection. When one is first found the
        // timer is still set to 100 ms, and only the next pass sets 5000.
        m_awarenessTimer = m_target.Get() != nullptr ? kAwarenessWithTargetMs : kAwarenessWithoutTargetMs;
        m_awareness->SelectTarget(nullptr, m_enemyGroup, m_awareness->GetViewRange());
        SetTarget(m_awareness->GetTarget());
        if (CGameObject* target = m_target.Get()) {
            m_awareness->SetAlertState(true, false, target);
        }
        m_owner->SetKeepsZoneActive(m_target.Get() != nullptr);
        const bool hasTarget = m_target.Get() != nullptr;
        // Only idling and patrolling give way to a chase; a run, an exit or being held immobile
        // keeps its mode.
        if (hasTarget && (m_mode == MODE_IDLE || m_mode == MODE_PATROL)) {
            SetMode(MODE_CHASE);
        } else if (!hasTarget && (m_mode == MODE_CHASE || m_mode == MODE_SEARCH)) {
            // Losing the target leads to idle, even for a creature that was patrolling before the
            // chase.
            SetMode(MODE_IDLE);
        }
    }
    // Outside the timer: while there is no target, the player's view is tested on every update.
    if (!m_cybertoothData->noticePlayer || m_target.Get() != nullptr || m_mode == MODE_DYING) {
        return;
    }
    const CLevel* level = GetLevel();
    const PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
    if (player == nullptr || !player->IsPointInView(HeadPoint(), m_cybertoothData->strikeMargin)) {
        return;
    }
    SetTarget(player->GetOwner());
    m_awareness->SetAlertState(true, false, player->GetOwner());
    if (m_mode == MODE_IDLE || m_mode == MODE_PATROL) {
        SetMode(MODE_CHASE);
    }
}

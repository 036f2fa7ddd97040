// The cybertooth's jumps to a point: the start clip by height (up, down or level), the launch, the
// ballistic flight and the landing clip of its kind. A flight never passed horizontally ends by a time cap.
#include "AI/CCybertoothAiComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentCybertoothAi.h"

#include <algorithm>

using vantor::core::vector3df;

namespace {

constexpr int32_t kStartFadeMs = 250;
constexpr int32_t kTurnFadeMs = 50;
// How long the navigation may take to turn the creature toward its launch, at most, per second of flight.
constexpr float kLaunchTurnMsPerS = 250.0f;
constexpr int32_t kLaunchTurnMaxMs = 50;
// A capped flight drops the creature onto the ground found within this distance below it.
constexpr float kFallProbe = 100.0f;
constexpr uint16_t kGroundRayGroup = 1;
constexpr uint16_t kGroundRayMask = 2;

} // namespace

void CCybertoothAiComponent::EnterJumpToPoint() {
    m_jumpKind = -1;
    const vector3df toPoint = m_jumpPoint - m_owner->GetPosition();
    const int32_t turn = FindTurnState(toPoint);
    if (turn >= 0) {
        if (m_navigation != nullptr) {
            m_navigation->SetMoveMode(2);
        }
        PlayActionState(turn, kTurnFadeMs);
        m_turning = true;
        return;
    }
    m_turning = false;
    if (m_navigation != nullptr) {
        m_navigation->SetMoveMode(3);
    }
    PlayActionState(m_rows[JumpStartRow(toPoint.Z)], kStartFadeMs);
}

void CCybertoothAiComponent::UpdateJumpToPoint(int elapsedMs) {
    const float seconds = static_cast<float>(elapsedMs) * 0.001f;
    if (m_jumpKind >= 0) {
        FlyToPoint(seconds);
        return;
    }
    const int32_t row = GetActionRow();
    if (row >= 0 && (row == m_rows[ROW_JUMP_AIR] || row == m_rows[ROW_JUMP_UP_AIR] || row == m_rows[ROW_JUMP_DOWN_AIR])) {
        const float t = ComputeJumpVelocity(m_cybertoothData->jumpSpeed, m_cybertoothData->jumpGravity);
        if (t > 0.0f) {
            const float clipS = static_cast<float>(m_states->GetStateDuration(row, 0)) * 0.001f;
            m_states->SetLayerSpeed(m_layers.current, clipS / t);
        }
        if (m_navigation != nullptr) {
            m_navigation->FaceDirectionSynced(m_jumpVelocity,
                                              std::min(static_cast<int32_t>(t * kLaunchTurnMsPerS), kLaunchTurnMaxMs));
        }
        m_jumpKind = row == m_rows[ROW_JUMP_UP_AIR] ? 1 : row == m_rows[ROW_JUMP_DOWN_AIR] ? 2 : 0;
        m_flightLeft = t + kFlightCapSlackS;
        return;
    }
    if (row != m_rows[ROW_NONE]) {
        return;
    }
    if (m_turning) {
        // The turn played on entry has ended: now the start clip by height.
        m_turning = false;
        if (m_navigation != nullptr) {
            m_navigation->SetMoveMode(3);
        }
        PlayActionState(m_rows[JumpStartRow(m_jumpPoint.Z - m_owner->GetPosition().Z)], kStartFadeMs);
        return;
    }
    // The landing clip has ended.
    if (m_mode == MODE_IMMOBILE) {
        SetBehaviourState(STATE_IDLE);
    } else {
        Enter({STATE_MOVE, STATE_CIRCLE, STATE_IDLE});
    }
}

void CCybertoothAiComponent::FlyToPoint(float seconds) {
    m_jumpVelocity.Z -= m_cybertoothData->jumpGravity * seconds;
    const vector3df next = m_owner->GetPosition() + m_jumpVelocity * seconds;
    m_flightLeft -= seconds;
    const vector3df ahead = m_jumpPoint - next;
    const bool passed = ahead.X * m_jumpVelocity.X + ahead.Y * m_jumpVelocity.Y < 0.0f;
    const bool capped = !passed && m_flightLeft < 0.0f;
    if (!passed && !capped) {
        m_owner->SetPosition(next);
        return;
    }
    const ERow land = m_jumpKind == 2 ? ROW_JUMP_DOWN_LAND : m_jumpKind == 1 ? ROW_JUMP_UP_LAND : ROW_JUMP_LAND;
    ResetActionSpeeds();
    PlayActionState(m_rows[land], 0);
    m_jumpKind = -1;
    if (capped) {
        // A jump never passed horizontally (straight up, say): it falls onto the ground below.
        vector3df ground;
        vector3df normal;
        const CLevel* level = GetLevel();
        const vector3df at = m_owner->GetPosition();
        if (level != nullptr && level->RayCast(at, {0.0f, 0.0f, -kFallProbe}, ground, normal, kGroundRayGroup,
                                               kGroundRayMask)) {
            m_owner->SetPosition(ground);
        }
    }
}

// The cybertooth's bite: entered within the attack band of its target (after a turn toward it when needed), landing
// at the clip's event only while the target is still in reach and in front; a landed bite restarts the jump
// cooldown.
#include "AI/CCybertoothAiComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentCybertoothAi.h"
#include "Player/TDamageInfo.h"

using vantor::core::vector3df;

namespace {

constexpr int32_t kBiteFadeMs = 250;
constexpr int32_t kTurnFadeMs = 50;
// A bite lands on a target in front: the cosine of the half angle.
constexpr float kBiteFacingCos = 0.819f;

} // namespace

bool CCybertoothAiComponent::CanBite() const {
    const CGameObject* target = m_target.Get();
    if (target == nullptr) {
        return false;
    }
    const float distanceSq = target->GetPosition().getDistanceFromSQ(m_owner->GetPosition());
    const float low = m_cybertoothData->attackDistanceMin;
    const float high = m_cybertoothData->attackDistanceMax;
    return distanceSq >= low * low && distanceSq <= high * high;
}

void CCybertoothAiComponent::EnterBite() {
    if (m_navigation != nullptr) {
        m_navigation->SetMoveMode(2);
    }
    const int32_t turn = FindTurnState(m_target.Get()->GetPosition() - m_owner->GetPosition());
    if (turn >= 0) {
        PlayActionState(turn, kTurnFadeMs);
        m_turning = true;
        return;
    }
    m_turning = false;
    PlayActionState(m_rows[RandomInt(100) < 50 ? ROW_ATTACK_LEFT : ROW_ATTACK_RIGHT], kBiteFadeMs);
}

void CCybertoothAiComponent::Bite() {
    CGameObject* target = m_target.Get();
    if (target == nullptr) {
        return;
    }
    const vector3df toTarget = target->GetPosition() - m_owner->GetPosition();
    const float reach = m_cybertoothData->attackDistanceMax;
    if (toTarget.getLengthSQ() > reach * reach) {
        return;
    }
    const bool facing = toTarget.getLengthSQ() > 0.0f &&
                        m_owner->GetForwardAxis().dotProduct(vector3df(toTarget).normalize()) > kBiteFacingCos;
    if (!facing) {
        return;
    }
    TDamageInfo damage;
    damage.amount = m_cybertoothData->damage;
    damage.kind = GetActionRow() == m_rows[ROW_ATTACK_LEFT] ? kKindStrikeLeft : kKindStrikeRight;
    target->ApplyDamage(&damage, false, false);
    RestartJumpCooldown();
}

void CCybertoothAiComponent::RestartJumpCooldown() {
    m_jumpCooldown = static_cast<int32_t>(
        RandomFloatRange(m_cybertoothData->jumpCooldownMin, m_cybertoothData->jumpCooldownMax) * 1000.0f);
}

void CCybertoothAiComponent::UpdateBite() {
    if (GetActionRow() != m_rows[ROW_NONE]) {
        return;
    }
    if (m_mode == MODE_IMMOBILE) {
        SetBehaviourState(STATE_IDLE);
        return;
    }
    if (m_target.Get() == nullptr || !TakeMeleeSector()) {
        Enter({STATE_CIRCLE, STATE_IDLE});
        return;
    }
    if (CanBite()) {
        // A turn ended, or a bite: the next bite (or turn) at once.
        EnterBite();
        return;
    }
    Enter({STATE_CIRCLE, STATE_MOVE, STATE_IDLE});
}

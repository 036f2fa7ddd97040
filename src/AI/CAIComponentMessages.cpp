// What the soldier's mind hears: hits and death from its health, alarms and target changes from its awareness
// and from other actors, an ally's complaint that the soldier hit it, and the script switches.
#include "AI/CAIComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CNPCComponent.h"
#include "Objects/CDamageComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAI.h"
#include "Objects/SScriptCommand.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"

#include <algorithm>

namespace {

// Messages of the mind: an ally hit by this soldier, and an alarm raised by another actor.
constexpr int kMessageHitAlly = 19;
constexpr int kMessageAlert = CAwarenessComponent::kAlertMessage;
constexpr int kMessageTargetChanged = CAwarenessComponent::kTargetMessage;

} // namespace

void CAIComponent::OnMessage(int message, void* parameter) {
    auto* npc = static_cast<CNPCComponent*>(m_owner->GetComponent(COMPONENT_NPC));
    if (npc == nullptr) {
        return;
    }
    switch (message) {
    case CHealthComponent::kMessageHit:
    case CHealthComponent::kMessageHitInCooldown:
    case CHealthComponent::kMessageHurtEnded:
        OnHit(message, static_cast<const TDamageInfo*>(parameter));
        break;
    case CHealthComponent::kMessageDied:
        OnDeath();
        break;
    case SScriptCommand::kMessage:
        if (parameter != nullptr) {
            OnSwitch(*static_cast<const SScriptCommand*>(parameter));
        }
        break;
    case kMessageHitAlly:
        if (!npc->IsFreeForNewOrder()) {
            npc->StopAttack();
            if (CAIController* controller = GetAIController()) {
                controller->ReleaseAttackSlot(m_owner);
            }
        }
        break;
    case kMessageAlert:
        if (m_state != STATE_COMBAT && m_state != STATE_CLOSE_COMBAT && m_state != STATE_DEAD &&
            m_owner->GetParentObject() == nullptr && npc->GetWaypointMode() == 0 && !m_lockAI) {
            BecomeAlerted();
        }
        break;
    case kMessageTargetChanged:
        if (parameter != nullptr) {
            const auto& change = *static_cast<const CAwarenessComponent::STargetChange*>(parameter);
            const CGameObject* target = npc->GetTarget();
            if (change.removed == target || (change.added != nullptr && change.added != target)) {
                m_reevaluate = true;
            }
        }
        break;
    default:
        break;
    }
}

void CAIComponent::OnHit(int message, const TDamageInfo* damage) {
    CGameObject* source = damage != nullptr ? damage->source : nullptr;
    if (message != CHealthComponent::kMessageHurtEnded && damage != nullptr) {
        // A teammate's shot: it hears that it hit an ally.
        if (source != nullptr && source != m_owner && source->GetTeam() == (m_owner->GetTeam() & 0x7F)) {
            source->SendMessage(kMessageHitAlly, nullptr);
        }
        auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
        if (awareness != nullptr && awareness->ReportHit(damage)) {
            m_reevaluate = true;
        }
        // Hits lower the aggressiveness even while it is locked.
        const CComponentAI* data = GetAIData();
        const float maxHealth = m_owner->GetMaxHealth();
        if (damage->amount > 0.0f && data != nullptr && maxHealth > 0.0f) {
            RememberDrop();
            m_aggressiveness =
                std::clamp(m_aggressiveness - data->damagePenalty * damage->amount / maxHealth, 0.0f, 100.0f);
        }
    }
    // A calm soldier that is hit is alarmed by whoever hit it.
    if ((m_state == STATE_IDLE || m_state == STATE_PATROL) && !m_lockAI) {
        BecomeAlerted();
        if (auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS))) {
            awareness->SetAlertState(true, true, source);
        }
    }
    // The body answers the hit (a dash aside, the split, a roll or a new firing position); a damage zone's burn
    // is nothing to dodge.
    if (source == nullptr || source->GetComponent(CDamageComponent::kTypeId) == nullptr) {
        if (auto* npc = static_cast<CNPCComponent*>(m_owner->GetComponent(COMPONENT_NPC))) {
            npc->ReactToHit();
        }
    }
}

void CAIComponent::OnDeath() {
    if (m_state == STATE_PATROL) {
        ResetNpc(true);
    }
    if (CAIController* controller = GetAIController()) {
        controller->ReleaseAttackSlot(m_owner);
        controller->RemoveActiveEnemy(m_owner);
    }
    EnterState(STATE_DEAD);
}

// What the cybertooth hears from its health (hits and death), its ragdoll and its clips, and how its recovery and
// death states end.
#include "AI/CCybertoothAiComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/SScriptCommand.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"

namespace {

constexpr int32_t kHurtFadeMs = 250;
constexpr int32_t kRagdollGetUpMs = 400;

} // namespace

void CCybertoothAiComponent::OnMessage(int message, void* parameter) {
    if (m_inert) {
        return;
    }
    if (message == CStatesSetComponent::kMessageTrackEvent && m_state == STATE_BITE && parameter != nullptr) {
        const auto* event = static_cast<const CStatesSetComponent::STrackEvent*>(parameter);
        if (event->id == kEventStrike && event->layer == m_layers.current) {
            Bite();
        }
        return;
    }
    switch (message) {
    case SScriptCommand::kMessage:
        OnScriptCommand(static_cast<const SScriptCommand*>(parameter));
        break;
    case CHealthComponent::kMessageHit:
        OnHit(static_cast<const TDamageInfo*>(parameter));
        break;
    case CHealthComponent::kMessageDied:
        OnDeath(static_cast<const TDamageInfo*>(parameter));
        break;
    case CPhysicsRagdollComponent::kMessageStarted:
        PlayActionState(m_rows[ROW_RAGDOLL_POSTURE], 0);
        SetBehaviourState(STATE_RECOVER);
        break;
    case CPhysicsRagdollComponent::kMessageGotUp:
        if (m_layers.physics >= 0) {
            m_states->SetTransitionWeight(m_layers.physicsRoot, 1.0f, 1);
            m_states->StartTransition(m_layers.physicsRoot, -1, kRagdollGetUpMs, 1);
        }
        PlayActionState(m_rows[ROW_GET_UP_AFTER_REPEL], 0);
        SetBehaviourState(STATE_RECOVER);
        break;
    default:
        break;
    }
}

void CCybertoothAiComponent::OnScriptCommand(const SScriptCommand* command) {
    if (command == nullptr) {
        return;
    }
    if (command->name == "imobile") {
        // Held: every state that ends goes back to idle. Released: it looks round at once.
        if (!command->params.empty() && command->params[0].flag) {
            SetMode(MODE_IMMOBILE);
        } else {
            SetMode(MODE_IDLE);
            m_awarenessTimer = 0;
        }
    }
}

void CCybertoothAiComponent::OnHit(const TDamageInfo* damage) {
    if (damage == nullptr) {
        return;
    }
    if ((m_mode == MODE_IDLE || m_mode == MODE_PATROL) && damage->source != nullptr) {
        m_awareness->SetAlertState(true, false, damage->source);
    }
    if (m_state >= STATE_JUMP_TO_POINT && m_state <= STATE_DEATH) {
        return;
    }
    static constexpr ERow kHurtRows[] = {ROW_HURT_BODY, ROW_HURT_FRONT_LEFT_LEG, ROW_HURT_FRONT_RIGHT_LEG};
    const ERow row = kHurtRows[CreatureHurtForPart(damage->hit.bodyIndex)];
    PlayActionState(m_rows[row], kHurtFadeMs);
    SetBehaviourState(STATE_RECOVER);
}

void CCybertoothAiComponent::OnDeath(const TDamageInfo* damage) {
    if (CAIController* ai = GetAIController()) {
        ai->RemoveActiveEnemy(m_owner);
    }
    SetMode(MODE_DYING);
    // A missing record counts as an ordinary death.
    const int32_t kind = damage != nullptr ? damage->kind : -1;
    if (kind == kKindRagdollDeath) {
        SetBehaviourState(STATE_RECOVER);
        return;
    }
    m_burning = kind == kKindFlames;
    SetBehaviourState(STATE_DEATH);
}

void CCybertoothAiComponent::UpdateEndings() {
    if (GetActionRow() != m_rows[ROW_NONE]) {
        return;
    }
    switch (m_state) {
    case STATE_RECOVER:
        if (m_mode == MODE_DYING) {
            SetBehaviourState(STATE_DEATH);
        } else {
            SetBehaviourState(STATE_IDLE);
        }
        break;
    case STATE_DEATH:
        m_health->Kill();
        break;
    default:
        break;
    }
}

// Where combat hands over to the soldier's attack behaviours: once per combat frame (and for a follower in
// cover) the behaviour of the soldier's cover posture runs, in close combat the close-combat behaviour. On a
// session's client the server fights for the soldier.
#include "AI/AttackBehaviours/CAttackBehaviours.h"
#include "AI/CAIComponent.h"
#include "AI/CAIController.h"
#include "AI/CNPCComponent.h"
#include "Objects/CGameObject.h"

void CAIComponent::RunAttackBehavior(int elapsedMs) {
    auto* npc = static_cast<CNPCComponent*>(m_owner->GetComponent(COMPONENT_NPC));
    if (npc == nullptr) {
        return;
    }
    if (npc->GetTarget() == nullptr && m_state == STATE_COMBAT) {
        m_reevaluate = true;
    }
    if (npc->IsSessionClient() || npc->GetDeathState() != CNPCComponent::DEATH_ALIVE) {
        return;
    }
    if (m_state == STATE_CLOSE_COMBAT) {
        GetAttackBehaviours().UpdateCloseCombat(elapsedMs);
    } else {
        GetAttackBehaviours().UpdateCombat(elapsedMs);
    }
}

int32_t CAIComponent::GetLowCoverPhase() const {
    return m_attackBehaviours != nullptr ? m_attackBehaviours->GetLowCover().GetPhase() : 0;
}

int32_t CAIComponent::GetHighCoverPhase() const {
    return m_attackBehaviours != nullptr ? m_attackBehaviours->GetHighCover().GetPhase() : 0;
}

int32_t CAIComponent::GetCrouchPhase() const {
    return m_attackBehaviours != nullptr ? m_attackBehaviours->GetCrouched().GetPhase() : 0;
}

void CAIComponent::EndCrouchAttack() {
    if (m_attackBehaviours != nullptr) {
        m_attackBehaviours->ResetCrouched();
    }
    if (CAIController* controller = GetAIController()) {
        controller->ReleaseAttackSlot(m_owner);
    }
}

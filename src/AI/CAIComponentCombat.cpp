// Where combat hands over to the soldier's attack behaviours: once per combat frame (and for a follower in
// cover) the behaviour of the soldier's cover posture runs. A posture without a behaviour keeps the target:
// the NPC's engage state faces it, and a target that is gone asks for a new choice.
#include "AI/CAIComponent.h"

#include "AI/CNPCComponent.h"
#include "Objects/CGameObject.h"

void CAIComponent::RunAttackBehavior(int /*elapsedMs*/) {
    const auto* npc = static_cast<const CNPCComponent*>(m_owner->GetComponent(COMPONENT_NPC));
    if (npc != nullptr && npc->GetTarget() == nullptr && m_state == STATE_COMBAT) {
        m_reevaluate = true;
    }
}

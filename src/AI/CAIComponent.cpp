#include "AI/CAIComponent.h"

#include "AI/CNPCComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"

bool CAIComponent::QueueCommand(const SCommand& command) {
    if (m_commands.size() >= kQueueSize) {
        return false;
    }
    m_commands.push_back(command);
    return true;
}

void CAIComponent::CancelAllCommands(bool force) {
    m_commands.clear();
    // The NPC keeps no action kinds yet, so only a forced cancel stops the order being carried out.
    if (m_currentId >= 0 && force) {
        if (auto* npc = static_cast<CNPCComponent*>(m_owner->GetComponent(COMPONENT_NPC))) {
            npc->ResetActions(false);
        }
    }
}

#include "AI/CMachineGunAIComponent.h"

#include "Objects/CGameObject.h"
#include "Objects/SScriptCommand.h"

void CMachineGunAIComponent::SetUser(CGameObject* user) {
    m_user = user != nullptr ? user->GetHandle() : ObjectHandle{};
    m_taken = true;
}

void CMachineGunAIComponent::Occupy(CGameObject* user) {
    CGameObject* previous = m_user.Get();
    if (m_taken && previous != nullptr && previous != user) {
        SScriptCommand command;
        command.name = kTakenCommand;
        previous->SendMessage(SScriptCommand::kMessage, &command);
    }
    SetUser(user);
    if (IComponent* interactive = m_owner->GetComponent(kInteractiveTypeId)) {
        interactive->SetEnabled(false);
    }
}

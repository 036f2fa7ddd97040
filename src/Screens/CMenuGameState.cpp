#include "Screens/CMenuGameState.h"

#include "Game/CGame.h"
#include "Menu/CMenuManager.h"

void CMenuGameState::Update() {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->Update(-1);
    }
}

void CMenuGameState::Paint() {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->Draw();
    }
}

void CMenuGameState::OnCommand(const vantor::core::stringc& command) {
    m_pendingCommands.push_back(command);
}

std::vector<vantor::core::stringc> CMenuGameState::TakePendingCommands() {
    std::vector<vantor::core::stringc> commands;
    commands.swap(m_pendingCommands);
    return commands;
}

void CMenuDrivenState::Update() {
    CMenuGameState::Update();
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        if (command == "PopState") {
            // Leaves the state: the commands behind it are dropped.
            GetGame()->GetStateStack().PopState();
            return;
        }
    }
}

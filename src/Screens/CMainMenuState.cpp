#include "Screens/CMainMenuState.h"

#include "Game/CGame.h"
#include "Menu/CMenuManager.h"

int CMainMenuState::Enter() {
    EnsureTitleMusic();
    return 0;
}

void CMainMenuState::Exit() {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->Deactivate();
    }
}

void CMainMenuState::Update() {
    CMenuGameState::Update();
    // No command of this state is handled yet: the pass empties the queue.
    (void)TakePendingCommands();
}

#include "Screens/CStartupDataState.h"

#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "Screens/CMenuLoadingState.h"

void CStartupDataState::Update() {
    if (m_done) {
        return;
    }
    m_done = true;
    CGame* game = GetGame();
    game->BindTemplateData();
    XpmSendGameInfo(false);
    // Either replaces this state, which is deleted once this update has returned.
    if (!game->StartRequestedLevel()) {
        game->GetStateStack().ChangeState(new CMenuLoadingState(true, false), true);
    }
}

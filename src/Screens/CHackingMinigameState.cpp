#include "Screens/CHackingMinigameState.h"

#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"

void CHackingMinigameState::Update() {
    Finish(false);
}

void CHackingMinigameState::Finish(bool won) {
    if (m_finished) {
        return;
    }
    m_finished = true;
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        EvMinigame result;
        result.won = won ? 1 : 0;
        result.objectId = m_objectId;
        events->PostEvent(result);
    }
    if (CGame* game = GetGameIfCreated()) {
        game->AddPendingPops(1);
    }
}

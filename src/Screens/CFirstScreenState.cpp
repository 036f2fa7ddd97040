#include "Screens/CFirstScreenState.h"

#include "Game/CGame.h"
#include "Game/HudSprites.h"

int CFirstScreenState::Enter() {
    m_phase = 0;
    return 1;
}

void CFirstScreenState::Update() {
    if (m_phase < kLoadingPhase) {
        ++m_phase;
        return;
    }
    if (m_phase != kLoadingPhase) {
        return;
    }
    m_phase = kLoadedPhase;
    // In the order of the loading screens: the game data, the object library's records for the
    // services, the HUD sprites, then the front end's first screens.
    CGame* game = GetGame();
    game->LoadGameData();
    game->BindTemplateData();
    LoadHudSprites();
    game->StartFrontEnd();
}

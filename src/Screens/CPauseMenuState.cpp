#include "Screens/CPauseMenuState.h"

#include "Game/CGame.h"
#include "Sound/CSoundManager.h"

void CPauseMenuState::OnCommand(const vantor::core::stringc& command) {
    if (m_resuming || command != "resume") {
        return;
    }
    m_resuming = true;
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->ResumeAllSounds();
    }
    if (CGame* game = GetGame()) {
        game->AddPendingPops(1);
    }
}

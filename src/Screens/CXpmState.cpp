/*
 * Wraps the cross-promotion view in a game state: Enter pauses the music and opens the view,
 * Update polls until it has closed and pops the state, and Exit resumes the music.
 */
#include "Screens/CXpmState.h"

#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "Menu/CMenuManager.h"
#include "Sound/CSoundManager.h"

namespace {
constexpr int32_t kSpanish = 3;
constexpr int32_t kItalian = 4;
} // namespace

// Exchanges 3 and 4 and passes any other number through, so 5 stays 5.
int32_t CXpmState::ViewLanguage(int32_t language) {
    if (language == kSpanish) {
        return kItalian;
    }
    return language == kItalian ? kSpanish : language;
}

int CXpmState::Enter() {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PauseMusic();
    }
    const CGame* game = GetGameIfCreated();
    // Without a game, language 0 is used.
    StartXpm(ViewLanguage(game != nullptr ? game->GetLanguage() : 0));
    return 1;
}

void CXpmState::Exit() {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->ResumeMusic();
    }
}

void CXpmState::Update() {
    if (!IsInXpm()) {
        if (CGame* game = GetGameIfCreated()) {
            game->GetStateStack().PopState();
        }
    }
}

void CXpmState::Paint() {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->Draw();
    }
}

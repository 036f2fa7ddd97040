/*
 * Silences the game and opens the social feature on entering, then asks on each update whether it
 * is still open. The first update that finds it closed replaces the whole stack with the loading
 * screen.
 */
#include "Screens/CKelvoState.h"

#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "Screens/CMenuLoadingState.h"
#include "Sound/CSoundManager.h"

int32_t CKelvoState::FeatureLanguage(int32_t language) {
    constexpr int32_t kFeatureSpanish = 3;
    constexpr int32_t kFeatureItalian = 4;
    if (language == kFeatureSpanish) {
        return kFeatureItalian;
    }
    if (language == kFeatureItalian) {
        return kFeatureSpanish;
    }
    // For example 9 stays 9, while 10 or a negative value gives 0.
    return language >= 1 && language <= 9 ? language : 0;
}

int CKelvoState::Enter() {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopAllSounds();
    }
    CGame* game = GetGame();
    m_portrait90 = game->GetSettings().orientation == 1;
    StartKelvo(FeatureLanguage(game->GetLanguage()));
    return 1;
}

void CKelvoState::Exit() {
    RestoreStatusBarOrientation();
}

void CKelvoState::Update() {
    if (IsInKelvo()) {
        return;
    }
    // Fetched before the clearing, so the push below needs nothing of this state.
    CStateStack& stack = GetGame()->GetStateStack();
    // Deletes this state: nothing below touches it.
    stack.Clear();
    stack.PushState(new CMenuLoadingState(false, false));
}

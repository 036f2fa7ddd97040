/*
 * Passes the progress code's requests on to the application object, which holds the texts,
 * level-file names, coins and weapon presets. The object is looked up on each call; without it,
 * reads give a neutral value and writes are dropped. Trophies take another way, straight to the
 * delegate services.
 */
#include "Game/GameProgressHost.h"

#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"

int32_t GameProgressHost::GetStringByKey(const char* key) const {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetStringByKey(key) : -1;
}

const char* GameProgressHost::GetString(int32_t stringId) const {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetString(stringId) : "";
}

const vantor::core::stringc* GameProgressHost::GetLevelFileName(int32_t index) const {
    const CGame* game = GetGameIfCreated();
    // With three names, indices 0 to 2 are accepted, while -1 and 3 give null. The result points
    // at the list's own element, so it must not be kept past a change to the list.
    if (game == nullptr || index < 0 || static_cast<std::size_t>(index) >= game->GetPackNames().size()) {
        return nullptr;
    }
    return &game->GetPackNames()[static_cast<std::size_t>(index)];
}

void GameProgressHost::NotifyTrophy(int32_t achievement) {
    NotifyKelvoTrophy(achievement);
}

int32_t GameProgressHost::GetCoinsCount() const {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetCoinsCount() : 0;
}

void GameProgressHost::SetCoinsCount(int32_t coins) {
    if (CGame* game = GetGameIfCreated()) {
        game->SetCoinsCount(coins);
    }
}

void GameProgressHost::ResetWeaponPresets() {
    if (CGame* game = GetGameIfCreated()) {
        // List and index change together: had preset 2 of three been current, the old index would
        // point past the single default preset left here.
        game->GetSettings().weaponPresets.assign(1, WeaponSettings{});
        game->GetSettings().currentPreset = 0;
    }
}

void GameProgressHost::SetAimAssist(bool on) {
    if (CGame* game = GetGameIfCreated()) {
        // The setting is a number, so on becomes level 1 and off level 0; a higher level is not
        // kept.
        game->GetSettings().aimAssist = on ? 1 : 0;
    }
}

void GameProgressHost::SendLevelTrackingEvent(int32_t action, bool multiplayer, bool tournament) {
    if (CGame* game = GetGameIfCreated()) {
        game->SendLevelTrackingEvent(action, multiplayer, tournament);
    }
}

#include "Game/GamePlayerHost.h"

#include "Game/CGame.h"
#include "Screens/CGameSettings.h"

int32_t GamePlayerHost::GetGameTime() const {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetGameTime() : 0;
}

float GamePlayerHost::GetBulletTimeScale() const {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetBulletTimeScale() : 1.0f;
}

int32_t GamePlayerHost::GetDifficulty() const {
    const CGameSettings* settings = CGameSettings::Get();
    return settings != nullptr ? settings->difficulty : 0;
}

bool GamePlayerHost::AreAllWeaponsAvailable() const {
    const CGameSettings* settings = CGameSettings::Get();
    return settings != nullptr && settings->allWeapons;
}

int32_t GamePlayerHost::GetFrameTime() const {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetFrameTime() : 0;
}

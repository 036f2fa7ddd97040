#include "Player/IPlayerHost.h"

#include "GameThread/GameTime.h"

namespace {
IPlayerHost* s_playerHost = nullptr;
} // namespace

IPlayerHost* GetPlayerHost() {
    return s_playerHost;
}

void SetPlayerHost(IPlayerHost* host) {
    s_playerHost = host;
}

int32_t PlayerGameTime() {
    return s_playerHost != nullptr ? s_playerHost->GetGameTime() : GetTimeMs();
}

float PlayerBulletTimeScale() {
    return s_playerHost != nullptr ? s_playerHost->GetBulletTimeScale() : 1.0f;
}

int32_t PlayerDifficulty() {
    return s_playerHost != nullptr ? s_playerHost->GetDifficulty() : 0;
}

bool PlayerAllWeaponsAvailable() {
    return s_playerHost != nullptr && s_playerHost->AreAllWeaponsAvailable();
}

int32_t PlayerFrameTime() {
    return s_playerHost != nullptr ? s_playerHost->GetFrameTime() : 0;
}

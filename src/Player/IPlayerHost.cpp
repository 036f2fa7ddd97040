/*
 * Holds the one pointer through which the player code reaches the application and gives a fixed
 * answer when it is null. The pointer is tested on each query and no answer is kept, so installing
 * or clearing a host takes effect at the next call. Where the interface's virtual methods have
 * default bodies, the fallbacks here equal them: a default changed in one place needs the same
 * change in the other.
 */
#include "Player/IPlayerHost.h"

#include "GameThread/GameTime.h"

namespace {
IPlayerHost* s_playerHost = nullptr;
} // namespace

IPlayerHost* GetPlayerHost() {
    return s_playerHost;
}

// Only stores the address: a host installed earlier is neither told nor deleted, and null brings
// the fallback answers back.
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

float PlayerControlSensitivity() {
    return s_playerHost != nullptr ? s_playerHost->GetControlSensitivity() : 1.0f;
}

bool PlayerLookInverted() {
    return s_playerHost != nullptr && s_playerHost->IsLookInverted();
}

int32_t PlayerScreenOrientation() {
    return s_playerHost != nullptr ? s_playerHost->GetScreenOrientation() : 3;
}

bool PlayerInvulnerable() {
    return s_playerHost != nullptr && s_playerHost->IsInvulnerable();
}

int32_t PlayerFrameTime() {
    return s_playerHost != nullptr ? s_playerHost->GetFrameTime() : 0;
}

int32_t PlayerAimAssistLevel() {
    return s_playerHost != nullptr ? s_playerHost->GetAimAssistLevel() : 1;
}

bool PlayerAutoLevelingOn() {
    return s_playerHost != nullptr && s_playerHost->IsAutoLevelingOn();
}

// The test is turned round because the answer without a host is true; the short circuit also keeps
// a null pointer from being called.
bool PlayerQuickTurnEnabled() {
    return s_playerHost == nullptr || s_playerHost->IsQuickTurnOn();
}

bool PlayerFreeReload() {
    return s_playerHost != nullptr && s_playerHost->IsFreeReload();
}

bool PlayerIgnoredByEnemies() {
    return s_playerHost != nullptr && s_playerHost->IsIgnoredByEnemies();
}

bool PlayerFreePowers() {
    return s_playerHost != nullptr && s_playerHost->IsFreePowers();
}

bool PlayerAllPowersUnlocked() {
    return s_playerHost != nullptr && s_playerHost->AreAllPowersUnlocked();
}

bool PlayerPickupSwitchAllowed() {
    return s_playerHost == nullptr || s_playerHost->IsPickupSwitchAllowed();
}

bool PlayerUnlimitedEnergy() {
    return s_playerHost != nullptr && s_playerHost->IsUnlimitedEnergy();
}

bool PlayerNoCollision() {
    return s_playerHost != nullptr && s_playerHost->IsNoCollision();
}

/*
 * Answers the player code's questions by looking up the live source on each call: the application
 * object for time and bullet-time scale, the settings for options and cheats, and the running
 * level for its on-screen controls. The class adds no fields of its own, so an answer follows a
 * change in its source at the next call. A source can be absent, for instance when no level runs;
 * a getter then gives a fixed fallback and a setter or command does nothing, so callers need no
 * check of their own.
 */
#include "Game/GamePlayerHost.h"

#include "Game/CGame.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Screens/CGameSettings.h"

int32_t GamePlayerHost::GetGameTime() const {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetGameTime() : 0;
}

// The fallback is 1.0 and not 0, so code that multiplies time by the scale runs at normal speed
// without an application object.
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

float GamePlayerHost::GetControlSensitivity() const {
    const CGameSettings* settings = CGameSettings::Get();
    return settings != nullptr ? settings->controlSensitivity : 1.0f;
}

void GamePlayerHost::SetControlSensitivity(float value) {
    if (CGameSettings* settings = CGameSettings::Get()) {
        settings->controlSensitivity = value;
    }
}

// Factor and duration are both handed to the application object, which GetBulletTimeScale reads
// back. Without that object the request is dropped, not kept for later.
void GamePlayerHost::StartBulletTime(int32_t durationMs, float factor) {
    if (CGame* game = GetGameIfCreated()) {
        game->SetBulletTimeScale(factor);
        game->SetBulletTimeDuration(durationMs);
    }
}

bool GamePlayerHost::IsLookInverted() const {
    const CGameSettings* settings = CGameSettings::Get();
    return settings != nullptr && settings->invertY;
}

// Answers orientation 3 while there are no settings, the same value GameStartup compares the
// interface orientation with.
int32_t GamePlayerHost::GetScreenOrientation() const {
    const CGameSettings* settings = CGameSettings::Get();
    return settings != nullptr ? settings->orientation : 3;
}

bool GamePlayerHost::IsInvulnerable() const {
    const CGameSettings* settings = CGameSettings::Get();
    return settings != nullptr && settings->invulnerable;
}

int32_t GamePlayerHost::GetFrameTime() const {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetFrameTime() : 0;
}

// A level rather than a flag: without settings it is 1, so aim assist counts as on by default.
int32_t GamePlayerHost::GetAimAssistLevel() const {
    const CGameSettings* settings = CGameSettings::Get();
    return settings != nullptr ? settings->aimAssist : 1;
}

bool GamePlayerHost::IsIgnoredByEnemies() const {
    const CGameSettings* settings = CGameSettings::Get();
    return settings != nullptr && settings->ignoredByEnemies;
}

bool GamePlayerHost::IsAutoLevelingOn() const {
    const CGameSettings* settings = CGameSettings::Get();
    return settings != nullptr && settings->autoLeveling;
}

bool GamePlayerHost::AreAllPowersUnlocked() const {
    const CGameSettings* settings = CGameSettings::Get();
    return settings != nullptr && settings->powersUnlocked;
}

// Here missing settings mean yes, unlike the other settings flags in this class, which answer
// false without them. The test is therefore "null or set"; turning it into "not null and set"
// would flip the fallback.
bool GamePlayerHost::IsPickupSwitchAllowed() const {
    const CGameSettings* settings = CGameSettings::Get();
    return settings == nullptr || settings->autoSwitchWeapon;
}

namespace {

// The running level's interface objects, or null.
ILevelUi* RunningLevelUi() {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetUi() : nullptr;
}

} // namespace

// Asks for more than the control methods below do: an interface object without a current view
// gives false here, yet still receives their calls.
bool GamePlayerHost::HasLevelInterface() const {
    const ILevelUi* ui = RunningLevelUi();
    return ui != nullptr && ui->HasCurrentView();
}

// A push without an interface is dropped, and so is a pop. If the interface appears or goes
// between the two, only one of them reaches it.
void GamePlayerHost::PushControlsState() {
    if (ILevelUi* ui = RunningLevelUi()) {
        ui->PushControlsState();
    }
}

void GamePlayerHost::PopControlsState() {
    if (ILevelUi* ui = RunningLevelUi()) {
        ui->PopControlsState();
    }
}

void GamePlayerHost::ShowControls(bool show) {
    if (ILevelUi* ui = RunningLevelUi()) {
        ui->ShowControls(show);
    }
}

void GamePlayerHost::EnableRotateControl(bool enable) {
    if (ILevelUi* ui = RunningLevelUi()) {
        ui->EnableControl(ILevelUi::CONTROL_ROTATE, enable);
    }
}

void GamePlayerHost::EnableMoveControl(bool enable) {
    if (ILevelUi* ui = RunningLevelUi()) {
        ui->EnableControl(ILevelUi::CONTROL_MOVE, enable);
    }
}

void GamePlayerHost::EnableShootControl(bool enable) {
    if (ILevelUi* ui = RunningLevelUi()) {
        ui->EnableControl(ILevelUi::CONTROL_SHOOT, enable);
    }
}

// The commands of the level's countdown, its checkpoint save and its end.
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/GameMpManager.h"
#include "Player/PlayerComponent.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

#include <cstdint>

namespace {

// The state kind of the level being played: the level ends only from it.
constexpr int32_t kLevelPlayingStateKind = 2;
// The screen effect that the end-of-level effect runs, and its parameter.
constexpr int32_t kEndLevelPostEffect = 8;
constexpr float kEndLevelPostEffectValue = -1.0f;

} // namespace

// "EndLevel" (success, true without an argument): over the level being played, a failure pushes the
// mission-failed state; a success ends the match on a multiplayer server (nothing on a client) and
// pushes the mission-complete state outside a multiplayer session.
int scriptcommands::EndLevel(lua_State* state) {
    const bool success = lua_gettop(state) < 1 || ScriptFlagArg(state, 1);
    ILevelHost* host = GetLevelHost();
    if (host == nullptr || !host->IsTopStateOfKind(kLevelPlayingStateKind)) {
        return 0;
    }
    if (!success) {
        host->PushMissionFailedState();
        return 0;
    }
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        if (session->IsServer()) {
            session->SetEndOfMatch(true);
        }
        return 0;
    }
    host->PushMissionCompleteState();
    return 0;
}

// "StartEndLevelEffect" (speed, three values, flag): keeps the settings in the level (a negative speed
// becomes 1) and starts the end-of-level screen effect.
int scriptcommands::StartEndLevelEffect(lua_State* state) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    CLevel::SEndLevelEffect effect;
    effect.speed = ScriptFloatArg(state, 1);
    if (effect.speed < 0.0f) {
        effect.speed = 1.0f;
    }
    effect.values[0] = ScriptFloatArg(state, 2);
    effect.values[1] = ScriptFloatArg(state, 3);
    effect.values[2] = ScriptFloatArg(state, 4);
    effect.flag = ScriptFlagArg(state, 5);
    level->SetEndLevelEffect(effect);
    level->StartPostEffect(kEndLevelPostEffect, kEndLevelPostEffectValue);
    return 0;
}

// "SaveGame" (spawn point id): the local player saves the checkpoint at that spawn point.
int scriptcommands::SaveGame(lua_State* state) {
    const int32_t spawnId = ScriptIntegerArg(state, 1);
    const CLevel* level = GetLevel();
    if (PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr) {
        player->SaveProgressById(spawnId);
    }
    return 0;
}

// "StartTimer" (seconds): the level's countdown starts from the seconds.
int scriptcommands::StartTimer(lua_State* state) {
    const int32_t seconds = ScriptIntegerArg(state, 1);
    if (CLevel* level = GetLevel()) {
        level->StartTimer(static_cast<float>(seconds));
    }
    return 0;
}

// "PauseTimer" (paused): holds or releases the countdown.
int scriptcommands::PauseTimer(lua_State* state) {
    const bool paused = ScriptFlagArg(state, 1);
    if (CLevel* level = GetLevel()) {
        level->PauseTimer(paused);
    }
    return 0;
}

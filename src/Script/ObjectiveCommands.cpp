// The commands by which level scripts set the level's objectives, the objective markers on objects and the
// guide path to a waypoint. Text keys name texts of the level's text table; an unknown key is -1.
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Player/PlayerBaseComponent.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include <lua.hpp>

#include <string>

namespace {

// The text id of a key in the level's table (the main table current again after); -1 when unknown.
int32_t LevelTextId(lua_State* state, int index) {
    ILevelHost* host = GetLevelHost();
    if (host == nullptr) {
        return -1;
    }
    host->SelectTextTable(ILevelHost::kLevelTextTable);
    const int32_t id = host->GetTextIdByKey(ScriptNameArg(state, index));
    host->SelectTextTable(ILevelHost::kMainTextTable);
    return id;
}

PlayerBaseComponent* LevelPlayerBase() {
    const CLevel* level = GetLevel();
    return level != nullptr ? dynamic_cast<PlayerBaseComponent*>(level->GetPlayerBaseComponent()) : nullptr;
}

} // namespace

// "SetPrimaryObjective" (key).
int scriptcommands::SetPrimaryObjective(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->SetPrimaryObjective(LevelTextId(state, 1));
    }
    return 0;
}

// "PrimaryObjectiveComplete" ().
int scriptcommands::PrimaryObjectiveComplete(lua_State* /*state*/) {
    if (CLevel* level = GetLevel()) {
        level->CompletePrimaryObjective();
    }
    return 0;
}

// "AddSecondaryObjective" (key).
int scriptcommands::AddSecondaryObjective(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->AddSecondaryObjective(LevelTextId(state, 1));
    }
    return 0;
}

// "SecondaryObjectiveComplete" (key, succeeded).
int scriptcommands::SecondaryObjectiveComplete(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->CompleteSecondaryObjective(LevelTextId(state, 1), ScriptFlagArg(state, 2));
    }
    return 0;
}

// "AddObjective" (object id, key, flag, label; the last three optional): marks the object for the player (an
// object already marked takes the new text and flag). With the id alone: no text and no flag.
int scriptcommands::AddObjective(lua_State* state) {
    CLevel* level = GetLevel();
    PlayerBaseComponent* player = LevelPlayerBase();
    if (level == nullptr || player == nullptr) {
        return 0;
    }
    const int count = lua_gettop(state);
    CGameObject* object = ScriptLevelObjectArg(state, 1);
    const int32_t textId = count >= 2 ? LevelTextId(state, 2) : -1;
    const bool flag = count >= 2 && ScriptFlagArg(state, 3);
    const std::string label = count >= 4 ? std::string(ScriptTextArg(state, 4)) : std::string();
    player->AddObjective(object, textId, flag, label);
    return 0;
}

// "RemoveObjective" (object id).
int scriptcommands::RemoveObjective(lua_State* state) {
    CLevel* level = GetLevel();
    PlayerBaseComponent* player = LevelPlayerBase();
    if (level != nullptr && player != nullptr) {
        player->RemoveObjective(level->FindObject(ScriptIntegerArg(state, 1)));
    }
    return 0;
}

// "EnablePath" (waypoint id, key, flag; the last two optional): the player's guide marker.
int scriptcommands::EnablePath(lua_State* state) {
    if (PlayerBaseComponent* player = LevelPlayerBase()) {
        const bool withText = lua_gettop(state) >= 2;
        player->EnablePath(ScriptIntegerArg(state, 1), withText ? LevelTextId(state, 2) : -1,
                           withText && ScriptFlagArg(state, 3));
    }
    return 0;
}

// The commands that reach the level's AI director: its limits on active enemies and on enemies engaging
// the player, the global awareness factor, group objectives and the turret count. Without a running
// level they do nothing and answer 0.
#include "AI/CAIController.h"
#include "AI/CAIGroup.h"
#include "Level/CLevel.h"
#include "Level/CZoneManager.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

#include <string_view>

namespace {

// The only group objective scripts give; the kind is compared case-sensitively.
constexpr std::string_view kKillTargetObjective = "killtarget";
// The weapon that places the player's own turrets.
constexpr const char* kTurretPlacer = "TurretPlacer";

} // namespace

// "SetMaxActiveEnemies" (count, allow zero): the most attackers on a target; a count below 1 becomes 1
// unless zero is allowed.
int scriptcommands::SetMaxActiveEnemies(lua_State* state) {
    if (CAIController* ai = GetAIController()) {
        ai->SetMaxActiveEnemies(ScriptIntegerArg(state, 1), ScriptFlagArg(state, 2));
    }
    return 0;
}

// "SetMaxActiveEnemiesPercent" (percent) and "RestoreMaxActiveEnemiesPercent": kept for the scripts
// that call them; the director has no share of active enemies to tune, so they change nothing.
int scriptcommands::SetMaxActiveEnemiesPercent(lua_State* /*state*/) {
    return 0;
}

int scriptcommands::RestoreMaxActiveEnemiesPercent(lua_State* /*state*/) {
    return 0;
}

// "SetMinEnemiesOnPlayer" (count): the fewest enemies kept engaging the player.
int scriptcommands::SetMinEnemiesOnPlayer(lua_State* state) {
    if (CAIController* ai = GetAIController()) {
        ai->SetMinEnemiesOnPlayer(ScriptIntegerArg(state, 1));
    }
    return 0;
}

// "RestoreMinEnemiesOnPlayer": back to the level data's minimum.
int scriptcommands::RestoreMinEnemiesOnPlayer(lua_State* /*state*/) {
    if (CAIController* ai = GetAIController()) {
        ai->RestoreMinEnemiesOnPlayer();
    }
    return 0;
}

// "SetGlobalAwarenessFactor" (factor): every awareness's view ranges are multiplied by it.
int scriptcommands::SetGlobalAwarenessFactor(lua_State* state) {
    if (CAIController* ai = GetAIController()) {
        ai->SetGlobalAwarenessFactor(ScriptFloatArg(state, 1));
    }
    return 0;
}

// "SetGroupObjective" and "AddGroupObjective" (group id, kind, target id, value): with the kind
// "killtarget", the group takes the object as a kill target. An unknown group or object does nothing.
int scriptcommands::SetGroupObjective(lua_State* state) {
    CAIController* ai = GetAIController();
    CZoneManager* zones = CZoneManager::Get();
    if (ai == nullptr || zones == nullptr || ScriptTextArg(state, 2) != kKillTargetObjective) {
        return 0;
    }
    CAIGroup* group = ai->FindGroup(ScriptIntegerArg(state, 1));
    CGameObject* target = zones->FindObject(ScriptIntegerArg(state, 3));
    if (group != nullptr && target != nullptr) {
        group->AddKillTarget(target);
    }
    return 0;
}

// "GetNoTurrets": the turrets the AI director knows (the visible ones), and those the player can still place
// with the "TurretPlacer" (its first mode's reserve; an unlimited reserve adds none).
int scriptcommands::GetNoTurrets(lua_State* state) {
    const CAIController* ai = GetAIController();
    int32_t count = ai != nullptr ? ai->GetTurretCount() : 0;
    const CLevel* level = GetLevel();
    const PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
    if (const CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr) {
        const int index = weapons->FindWeaponByName(kTurretPlacer);
        const CWeaponComponent* placer =
            index >= 0 ? weapons->GetInventory()[static_cast<size_t>(index)].weapon : nullptr;
        if (placer != nullptr && placer->GetReserve(0) > 0) {
            count += placer->GetReserve(0);
        }
    }
    lua_pushnumber(state, count);
    return 1;
}

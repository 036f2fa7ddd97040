// The health commands of level scripts: health and invulnerability of level objects, the local player and
// a session's players. A missing object or health behaviour does nothing and a getter then returns nothing.
#include "Level/CLevel.h"
#include "Level/CTriggerComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Player/CHealthComponent.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"
#include "Script/ScriptHealth.h"

#include <lua.hpp>

namespace {

// The health behaviour of the level object (any zone) whose id is the argument.
CHealthComponent* HealthArg(lua_State* state, int index) {
    return HealthOf(ScriptLevelObjectArg(state, index));
}

} // namespace

// "SetHealth" (id, value).
int scriptcommands::SetHealth(lua_State* state) {
    if (CHealthComponent* health = HealthArg(state, 1)) {
        health->SetHealth(ScriptFloatArg(state, 2));
    }
    return 0;
}

// "GetHealth" (id).
int scriptcommands::GetHealth(lua_State* state) {
    const CHealthComponent* health = HealthArg(state, 1);
    if (health == nullptr) {
        return 0;
    }
    lua_pushnumber(state, health->GetHealth());
    return 1;
}

// "GetMaxHealth" (id).
int scriptcommands::GetMaxHealth(lua_State* state) {
    const CHealthComponent* health = HealthArg(state, 1);
    if (health == nullptr) {
        return 0;
    }
    lua_pushnumber(state, health->GetMaxHealth());
    return 1;
}

// "GetHealthMC": the local player's health.
int scriptcommands::GetHealthMC(lua_State* state) {
    const CLevel* level = GetLevel();
    const CHealthComponent* health = level != nullptr ? HealthOf(level->GetPlayer()) : nullptr;
    if (health == nullptr) {
        return 0;
    }
    lua_pushnumber(state, health->GetHealth());
    return 1;
}

// "SetInvulnerable" (id, flag).
int scriptcommands::SetInvulnerable(lua_State* state) {
    if (CHealthComponent* health = HealthArg(state, 1)) {
        health->SetInvulnerable(ScriptFlagArg(state, 2));
    }
    return 0;
}

// "SetInvulnerableAllMultiplayers" (flag): every active player of a session.
int scriptcommands::SetInvulnerableAllMultiplayers(lua_State* state) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return 0;
    }
    const bool invulnerable = ScriptFlagArg(state, 1);
    for (const MpPlayer& player : session->GetPlayers()) {
        if (CHealthComponent* health = player.active ? HealthOf(player.gameObject) : nullptr) {
            health->SetInvulnerable(invulnerable);
        }
    }
    return 0;
}

// "SetInvulnerableTriggerTarget" (trigger id, flag): the trigger's current target; an object without a
// trigger is ignored.
int scriptcommands::SetInvulnerableTriggerTarget(lua_State* state) {
    CGameObject* object = ScriptLevelObjectArg(state, 1);
    const auto* trigger =
        object != nullptr ? static_cast<CTriggerComponent*>(object->GetComponent(CTriggerComponent::kTypeId)) : nullptr;
    if (CHealthComponent* health = trigger != nullptr ? HealthOf(trigger->GetTarget()) : nullptr) {
        health->SetInvulnerable(ScriptFlagArg(state, 2));
    }
    return 0;
}

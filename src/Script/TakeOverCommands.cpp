// The level-script commands by which the local player takes over a laser turret or a sentinel creature.
// A missing level, player, object or behaviour makes them do nothing.
#include "AI/CLaserTurretAIComponent.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Player/CPlayerSentinelComponent.h"
#include "Player/PlayerComponent.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include <lua.hpp>

// "HackTurret" (turret object id, optional): the turret of the active zones, or without an id the object the
// player is interacting with, is hacked.
int scriptcommands::HackTurret(lua_State* state) {
    const CLevel* level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    CGameObject* turret = nullptr;
    if (lua_gettop(state) >= 1) {
        turret = ScriptActiveObjectArg(state, 1);
    } else if (const PlayerComponent* player = level->GetPlayerComponent()) {
        turret = player->GetInteractObject();
    }
    auto* behaviour =
        turret != nullptr
            ? dynamic_cast<CLaserTurretAIComponent*>(turret->GetComponent(CLaserTurretAIComponent::kTypeId))
            : nullptr;
    if (behaviour != nullptr) {
        behaviour->Hack();
    }
    return 0;
}

// "PlayerInteractWithSentinel" (creature object id): the player's sentinel behaviour binds the creature of
// any zone and takes over from the player component.
int scriptcommands::PlayerInteractWithSentinel(lua_State* state) {
    const CLevel* level = GetLevel();
    auto* sentinel =
        level != nullptr ? dynamic_cast<CPlayerSentinelComponent*>(level->GetPlayerSentinelComponent()) : nullptr;
    CGameObject* creature = sentinel != nullptr ? ScriptLevelObjectArg(state, 1) : nullptr;
    if (creature == nullptr) {
        return 0;
    }
    sentinel->BindSentinel(creature);
    if (PlayerComponent* player = level->GetPlayerComponent()) {
        player->SetEnabled(false);
    }
    sentinel->SetEnabled(true);
    return 0;
}

// The enemy commands of level scripts: splash damage, the living enemies of a group, the targets enemies
// ignore or lock onto, locked aggressiveness, the host's killing of the networked NPCs and the scripted cloak.
#include "AI/CAIComponent.h"
#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CEnemyGroupComponent.h"
#include "AI/CNPCComponent.h"
#include "AI/CRedFuryAiComponent.h"
#include "Device/ScreenSize.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Player/TDamageInfo.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include <lua.hpp>

#include <vector>

namespace {

// "GetEnemies" lists at most this many ids.
constexpr int kMaxListedEnemies = 128;
// The players' team, which is never listed as an enemy.
constexpr int kPlayerTeam = 1;

int32_t GroupOf(const CGameObject& object) {
    const auto* group = static_cast<const CEnemyGroupComponent*>(object.GetComponent(CEnemyGroupComponent::kTypeId));
    return group != nullptr ? group->GetGroupId() : -1;
}

// The level object (any zone) of the id; 0 names the local player where the command says so.
CGameObject* LevelObject(int32_t id, bool zeroIsPlayer) {
    const CLevel* level = GetLevel();
    if (level == nullptr) {
        return nullptr;
    }
    return id == 0 && zeroIsPlayer ? level->GetPlayer() : level->FindObject(id);
}

CAwarenessComponent* EnemyAwarenessOf(const CGameObject* object) {
    return object != nullptr ? static_cast<CAwarenessComponent*>(object->GetComponent(COMPONENT_AWARENESS)) : nullptr;
}

} // namespace

// "GiveSplashDamage" (id, damage, radius): an explosion at the object of the active zones, which its receivers
// apply; in a session only the host explodes.
int scriptcommands::GiveSplashDamage(lua_State* state) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    CLevel* level = GetLevel();
    GlobalEventManager* global = GlobalEventManager::Get();
    if ((session != nullptr && !session->IsServer()) || level == nullptr || global == nullptr) {
        return 0;
    }
    const CGameObject* object = ScriptActiveObjectArg(state, 1);
    if (object == nullptr) {
        return 0;
    }
    EvGrenadeExplode explosion;
    explosion.centre[0] = object->GetPosition().X;
    explosion.centre[1] = object->GetPosition().Y;
    explosion.centre[2] = object->GetPosition().Z;
    explosion.damage = ScriptFloatArg(state, 2);
    explosion.radius = static_cast<float>(ScriptIntegerArg(state, 3));
    explosion.flag = 0;
    explosion.playerIndex = 255;
    explosion.shortValue = 0;
    explosion.source = session != nullptr ? object->GetHandle().ToNumber() : 0;
    explosion.reportId = object->GetTemplateId();
    explosion.value = -1;
    global->SendEvent(explosion);
    return 0;
}

// "GetEnemies" (group, -1 when not given): a table of the ids of the AI director's living enemies of that
// group, not of the players' team, in the director's order; at most 128.
int scriptcommands::GetEnemies(lua_State* state) {
    const int32_t group = lua_isnoneornil(state, 1) != 0 ? -1 : ScriptIntegerArg(state, 1);
    lua_createtable(state, 0, 0);
    const CAIController* ai = GetAIController();
    if (ai == nullptr) {
        return 1;
    }
    int listed = 0;
    for (const CGameObject* enemy : ai->GetActiveEnemies()) {
        if (listed == kMaxListedEnemies) {
            break;
        }
        if (enemy == nullptr || enemy->IsDead() || (enemy->GetTeam() & 0x7F) == kPlayerTeam ||
            GroupOf(*enemy) != group) {
            continue;
        }
        lua_pushnumber(state, enemy->GetId());
        lua_rawseti(state, -2, ++listed);
    }
    return 1;
}

// "IgnoreTarget" (id, target id or 0 for the player, flag).
int scriptcommands::IgnoreTarget(lua_State* state) {
    CAwarenessComponent* awareness = EnemyAwarenessOf(LevelObject(ScriptIntegerArg(state, 1), false));
    CGameObject* target = LevelObject(ScriptIntegerArg(state, 2), true);
    if (awareness != nullptr && target != nullptr) {
        awareness->IgnoreTarget(target, ScriptFlagArg(state, 3));
    }
    return 0;
}

// "LockTarget" (id, target id or 0 for the player, flag).
int scriptcommands::LockTarget(lua_State* state) {
    CAwarenessComponent* awareness = EnemyAwarenessOf(LevelObject(ScriptIntegerArg(state, 1), false));
    CGameObject* target = LevelObject(ScriptIntegerArg(state, 2), true);
    if (awareness != nullptr && target != nullptr) {
        awareness->LockTarget(target, ScriptFlagArg(state, 3));
    }
    return 0;
}

namespace {

CAIComponent* AiBehaviourOf(const CGameObject* object) {
    return object != nullptr ? static_cast<CAIComponent*>(object->GetComponent(CAIComponent::kTypeId)) : nullptr;
}

// The jetpack trooper's behaviour: the aggro commands fall back to it on an object without the AI above.
CRedFuryAiComponent* RedFuryOf(const CGameObject* object) {
    return object != nullptr ? static_cast<CRedFuryAiComponent*>(object->GetComponent(CRedFuryAiComponent::kTypeId))
                             : nullptr;
}

} // namespace

// "LockEnemyAggro" (id, value): the enemy (any zone) keeps that aggressiveness (a red fury: that aggro) until
// unlocked.
int scriptcommands::LockEnemyAggro(lua_State* state) {
    const CGameObject* object = LevelObject(ScriptIntegerArg(state, 1), false);
    if (CAIComponent* ai = AiBehaviourOf(object)) {
        ai->LockAggressiveness(ScriptFloatArg(state, 2));
    } else if (CRedFuryAiComponent* fury = RedFuryOf(object)) {
        fury->LockAggro(ScriptFloatArg(state, 2));
    }
    return 0;
}

// "UnlockEnemyAggro" (id).
int scriptcommands::UnlockEnemyAggro(lua_State* state) {
    const CGameObject* object = LevelObject(ScriptIntegerArg(state, 1), false);
    if (CAIComponent* ai = AiBehaviourOf(object)) {
        ai->UnlockAggressiveness();
    } else if (CRedFuryAiComponent* fury = RedFuryOf(object)) {
        fury->UnlockAggro();
    }
    return 0;
}

// "KillAllEnemies" (): on a session's host, every active networked NPC takes a hit of 1000 (kind 0, no
// source, at the screen's centre) and the peers hear of its death; anywhere else nothing happens.
int scriptcommands::KillAllEnemies(lua_State* /*state*/) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr || !session->IsServer()) {
        return 0;
    }
    // A death can send an NPC back to its pool and change the list: each is looked at again by handle.
    std::vector<ObjectHandle> npcs;
    for (const CGameObject* npc : session->GetNetworkedNpcs()) {
        npcs.push_back(npc->GetHandle());
    }
    TDamageInfo damage;
    damage.amount = 1000.0f;
    damage.hit.screenX = ScreenWidth / 2;
    damage.hit.screenY = ScreenHeight / 2;
    for (const ObjectHandle& handle : npcs) {
        CGameObject* npc = handle.Get();
        if (npc == nullptr || !npc->IsActive()) {
            continue;
        }
        npc->ApplyDamage(&damage, false, false);
        if ((npc = handle.Get()) != nullptr) {
            session->AddDeadMessage(npc, nullptr, -1, 0);
        }
    }
    return 0;
}

namespace {

CNPCComponent* NpcBehaviourOf(const CGameObject* object) {
    return object != nullptr ? static_cast<CNPCComponent*>(object->GetComponent(COMPONENT_NPC)) : nullptr;
}

} // namespace

// "EnterInvisibility" (id): the NPC (any zone) turns invisible at once and stays so until "ExitInvisibility".
int scriptcommands::EnterInvisibility(lua_State* state) {
    if (CNPCComponent* npc = NpcBehaviourOf(LevelObject(ScriptIntegerArg(state, 1), false))) {
        npc->ForceCloak();
    }
    return 0;
}

// "ExitInvisibility" (id): the NPC fades back in.
int scriptcommands::ExitInvisibility(lua_State* state) {
    if (CNPCComponent* npc = NpcBehaviourOf(LevelObject(ScriptIntegerArg(state, 1), false))) {
        npc->ReleaseForcedCloak();
    }
    return 0;
}

// The damage commands of level scripts: damage to an object by id, to the local player and to a trigger's
// current target. The damage goes through the object's one damage path (CGameObject::ApplyDamage, whose
// listeners filter it before the health takes it); a session's server also tells the peers.
#include "Device/ScreenSize.h"
#include "Level/CLevel.h"
#include "Level/CTriggerComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

namespace {

// A flag argument that is true unless given and false.
bool PerSecondArg(lua_State* state, int index) {
    return lua_isnoneornil(state, index) != 0 || ScriptFlagArg(state, index);
}

// A scripted hit of the amount: per second, it is the share of the frame being run, so that a command called
// every frame deals the amount each second. No source, kind 0, the screen's centre as the hit's screen point.
TDamageInfo ScriptDamage(int32_t amount, bool perSecond) {
    TDamageInfo damage;
    const CLevel* level = GetLevel();
    const float frameSeconds = level != nullptr ? static_cast<float>(level->GetFrameMs()) * 0.001f : 0.0f;
    damage.amount = perSecond ? static_cast<float>(amount) * frameSeconds : static_cast<float>(amount);
    damage.hit.screenX = ScreenWidth / 2;
    damage.hit.screenY = ScreenHeight / 2;
    return damage;
}

// The server's side of a death it caused: the peers hear of it and a player's session record is marked.
void AnnounceDeath(GameMpManager& session, CGameObject* dead, CGameObject* killer) {
    session.AddDeadMessage(dead, killer, -1, 0);
    if (MpPlayer* player = session.GetMpPlayerForObject(dead)) {
        player->dead = true;
    }
}

} // namespace

// "GiveDamage" (object id, amount, per second): damages an object of the active zones.
int scriptcommands::GiveDamage(lua_State* state) {
    const TDamageInfo damage = ScriptDamage(ScriptIntegerArg(state, 2), PerSecondArg(state, 3));
    CLevel* level = GetLevel();
    CGameObject* object = level != nullptr ? level->FindObjectInActiveZones(ScriptIntegerArg(state, 1)) : nullptr;
    if (object == nullptr) {
        return 0;
    }
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr || !session->IsServer()) {
        object->ApplyDamage(&damage, false, false);
        return 0;
    }
    session->MP_SendDamageMessage(object, damage);
    // The damage may end the object (its death sends it back to its pool): it is looked at again by handle.
    const ObjectHandle handle = object->GetHandle();
    object->ApplyDamage(&damage, false, false);
    object = handle.Get();
    if (object != nullptr && object->IsDead()) {
        AnnounceDeath(*session, object, nullptr);
    }
    return 0;
}

// "GiveDamageMC" (amount, kill, per second): damages the local player.
int scriptcommands::GiveDamageMC(lua_State* state) {
    const TDamageInfo damage = ScriptDamage(ScriptIntegerArg(state, 1), PerSecondArg(state, 3));
    CLevel* level = GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (player == nullptr) {
        return 0;
    }
    const bool wasDead = player->IsDead();
    const ObjectHandle handle = player->GetHandle();
    player->ApplyDamage(&damage, ScriptFlagArg(state, 2), false);
    player = handle.Get();
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr || wasDead || player == nullptr) {
        return 0;
    }
    auto* health = static_cast<CHealthComponent*>(player->GetComponent(COMPONENT_HEALTH));
    if (session->IsGameMode2() && health != nullptr) {
        health->SetSessionDead(true);
    }
    if (!player->IsDead()) {
        return 0;
    }
    session->AddDeadMessage(player, player, -1, 0);
    if (session->IsServer()) {
        if (MpPlayer* record = session->GetMpPlayerForObject(player)) {
            record->dead = true;
        }
        if (health != nullptr) {
            health->SpawnDeathObject(player);
        }
    }
    return 0;
}

// "GiveDamageToScriptTarget" (trigger object id, amount, per second): damages the trigger's current target;
// on a session's client it does nothing (the server's damage reaches it).
int scriptcommands::GiveDamageToScriptTarget(lua_State* state) {
    TDamageInfo damage = ScriptDamage(ScriptIntegerArg(state, 2), PerSecondArg(state, 3));
    CLevel* level = GetLevel();
    CGameObject* object = level != nullptr ? level->FindObjectInActiveZones(ScriptIntegerArg(state, 1)) : nullptr;
    auto* trigger =
        object != nullptr ? static_cast<CTriggerComponent*>(object->GetComponent(CTriggerComponent::kTypeId)) : nullptr;
    CGameObject* target = trigger != nullptr ? trigger->GetTarget() : nullptr;
    if (target == nullptr) {
        return 0;
    }
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        target->ApplyDamage(&damage, false, false);
        return 0;
    }
    if (!session->IsServer() || target->IsDead()) {
        return 0;
    }
    if (auto* health = static_cast<CHealthComponent*>(target->GetComponent(COMPONENT_HEALTH))) {
        health->SetSessionDead(true);
    }
    damage.source = target;
    session->MP_SendDamageMessage(target, damage);
    const ObjectHandle handle = target->GetHandle();
    target->ApplyDamage(&damage, false, true);
    target = handle.Get();
    if (target != nullptr && target->IsDead()) {
        AnnounceDeath(*session, target, target);
    }
    return 0;
}

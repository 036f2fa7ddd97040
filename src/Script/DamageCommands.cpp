// The damage commands of level scripts: damage to an object by id, to the local player and to a trigger's
// current target. The damage goes through the object's one damage path (CGameObject::ApplyDamage, whose
// listeners filter it before the health takes it); a session's server also tells the peers.
#include "Device/ScreenSize.h"
#include "Level/CLevel.h"
#include "Level/CTriggerComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/TDamageInfo.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include <lua.hpp>

#include <vector>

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

// The server's side of a death it caused: the peers hear of it, and the dead object's network entry goes by
// its kind: a player's session record is marked dead, an NPC leaves the networked list, a networked object's
// entry is marked removed.
void AnnounceDeath(GameMpManager& session, CGameObject* dead, CGameObject* killer) {
    session.AddDeadMessage(dead, killer, -1, 0);
    int32_t id = 0;
    int32_t type = GameMpManager::NET_NOT_FOUND;
    session.GetIdAndTypeForObject(dead, id, type);
    switch (type) {
    case GameMpManager::NET_PLAYER:
        if (MpPlayer* player = session.FindPlayer(id)) {
            player->dead = true;
        }
        break;
    case GameMpManager::NET_NPC:
        session.removeNPCFromList(dead);
        break;
    case GameMpManager::NET_OBJECT:
        session.RemoveNetObjectFromList(dead);
        break;
    default:
        break;
    }
}

// The match's vehicle the player sits in (as driver or gunner) with its index; null and -1 without.
CGameObject* VehicleOf(const GameMpManager& session, const CGameObject* player, int32_t& index) {
    const std::vector<ObjectHandle>& vehicles = session.GetVehicles();
    for (size_t i = 0; i < vehicles.size(); ++i) {
        CGameObject* vehicle = vehicles[i].Get();
        const auto* car = vehicle != nullptr
                              ? dynamic_cast<const CVehicleCarComponent*>(vehicle->GetComponent(COMPONENT_VEHICLE_CAR))
                              : nullptr;
        if (car != nullptr && (car->GetDriver() == player || car->GetGunner() == player)) {
            index = static_cast<int32_t>(i);
            return vehicle;
        }
    }
    index = -1;
    return nullptr;
}

} // namespace

// "GiveDamage" (object id, amount, per second): damages an object of the active zones.
int scriptcommands::GiveDamage(lua_State* state) {
    const TDamageInfo damage = ScriptDamage(ScriptIntegerArg(state, 2), PerSecondArg(state, 3));
    CGameObject* object = ScriptActiveObjectArg(state, 1);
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
    if (!session->IsServer()) {
        return 0;
    }
    if (CWeaponManager* weapons = CWeaponManager::Get()) {
        weapons->CancelAim();
    }
    MpPlayer* record = session->GetMpPlayerForObject(player);
    if (record != nullptr) {
        record->dead = true;
    }
    if (health != nullptr) {
        health->SpawnDeathObject(player);
    }
    // In the last-standing mode the local player is out: the peers are told, its hurt flash runs and it
    // watches from now on.
    if (session->IsGameMode2()) {
        const int32_t me = session->GetMyPlayerId();
        session->MP_SendPlayerDownMessage(me, me, true, false, false);
        if (health != nullptr) {
            health->SetHurtFlash(true);
        }
        if (record != nullptr) {
            record->spectator = true;
        }
    }
    return 0;
}

// "GiveDamageToScriptTarget" (trigger object id, amount, per second): damages the trigger's current target;
// on a session's client it does nothing (the server's damage reaches it).
int scriptcommands::GiveDamageToScriptTarget(lua_State* state) {
    TDamageInfo damage = ScriptDamage(ScriptIntegerArg(state, 2), PerSecondArg(state, 3));
    CLevel* level = GetLevel();
    CGameObject* object = ScriptActiveObjectArg(state, 1);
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
    CGameObject* localPlayer = level->GetPlayer();
    const MpPlayer* localRecord = localPlayer != nullptr ? session->GetMpPlayerForObject(localPlayer) : nullptr;
    const bool eliminatedLocal =
        session->IsGameMode2() && target == localPlayer && localRecord != nullptr && localRecord->spectator;
    int32_t networkId = 0;
    int32_t type = GameMpManager::NET_NOT_FOUND;
    session->GetIdAndTypeForObject(target, networkId, type);
    const ObjectHandle handle = target->GetHandle();
    if (type == GameMpManager::NET_PLAYER) {
        // A player driving a mech gets out and the mech takes the hit itself; a player in a vehicle: everyone
        // gets out and the vehicle takes the hit from its driver.
        int32_t mechIndex = -1;
        int32_t vehicleIndex = -1;
        if (CGameObject* mech = session->GetMechOfPlayer(networkId, mechIndex)) {
            session->MP_ExitMech(networkId, mechIndex, true);
            TDamageInfo hit = damage;
            hit.source = mech;
            mech->ApplyDamage(&hit, false, true);
        } else if (CGameObject* vehicle = VehicleOf(*session, target, vehicleIndex)) {
            const auto* car = dynamic_cast<const CVehicleCarComponent*>(vehicle->GetComponent(COMPONENT_VEHICLE_CAR));
            CGameObject* driver = car->GetDriver();
            const CGameObject* occupants[] = {driver, car->GetGunner()};
            for (int32_t seat = 0; seat < 2; ++seat) {
                const MpPlayer* occupant =
                    occupants[seat] != nullptr ? session->GetMpPlayerForObject(occupants[seat]) : nullptr;
                if (occupant != nullptr) {
                    session->MP_ExitVehicle(occupant->playerIndex, vehicleIndex, true, GameMpManager::kNoCreditedPlayer);
                }
            }
            TDamageInfo hit = damage;
            hit.source = driver;
            vehicle->ApplyDamage(&hit, false, true);
        }
        // The ride's damage may have ended the player too.
        target = handle.Get();
        if (target == nullptr) {
            return 0;
        }
    }
    if (auto* health = static_cast<CHealthComponent*>(target->GetComponent(COMPONENT_HEALTH))) {
        health->SetSessionDead(true);
    }
    damage.source = target;
    session->MP_SendDamageMessage(target, damage);
    target->ApplyDamage(&damage, false, true);
    target = handle.Get();
    // In the last-standing mode the struck player's mines go (61); the eliminated local player is downed (44).
    if (session->IsGameMode2() && !eliminatedLocal && type == GameMpManager::NET_PLAYER) {
        session->SendRemoveMines(networkId);
    }
    if (target != nullptr && target->IsDead()) {
        AnnounceDeath(*session, target, target);
    }
    if (eliminatedLocal) {
        session->MP_SendPlayerDowned(session->GetMyPlayerId());
    }
    return 0;
}

// The commands that spawn, place, switch and query level objects, change their animation states, swap the
// sky box and light maps, load level sections, keep textures and object pools loaded, read texts and ask
// about the device and the multiplayer role. A missing object ends a command without effect; a query about
// a missing object returns no results (GetZone: -1).
#include "AI/CBigSpiderAiComponent.h"
#include "AI/CCybertoothAiComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/GameTexture.h"
#include "Device/DeviceOptions.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CTriggerComponent.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Level/ILevelHost.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CInteractiveComponent.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/SScriptCommand.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Script/CScriptThread.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include "vantor/core/quaternion.h"

#include <lua.hpp>

#include <cstdint>
#include <string>

namespace {

// Sections are numbered 1 to 32, one bit each of the level's loaded-sections mask.
constexpr int32_t kFirstSection = 1;
constexpr int32_t kLastSection = 32;
// The command a spawned object receives before it is placed.
constexpr const char* kSpawnActivateCommand = "activate";
// "IsTriggerTarget": a target id of -1 asks for no target, 0 for the local player.
constexpr int32_t kNoTargetId = -1;
constexpr int32_t kPlayerTargetId = 0;

CGameObject* FindAnyObject(int32_t id) {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->FindObject(id) : nullptr;
}

CGameObject* FindActiveObject(int32_t id) {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->FindObjectInActiveZones(id) : nullptr;
}

template <typename T>
T* ComponentOf(CGameObject* object, int32_t typeId) {
    return object != nullptr ? static_cast<T*>(object->GetComponent(typeId)) : nullptr;
}

CSpawnPointObject* FindSpawnPointArg(lua_State* state) {
    return ScriptSpawnPointArg(state, 1);
}

} // namespace

// "EnableInteract" (object id, flag): switches the object's interactive behaviour on or off.
int scriptcommands::EnableInteract(lua_State* state) {
    auto* interactive =
        ComponentOf<CInteractiveComponent>(FindAnyObject(ScriptIntegerArg(state, 1)), CInteractiveComponent::kTypeId);
    if (interactive != nullptr) {
        interactive->SetEnabled(ScriptFlagArg(state, 2));
    }
    return 0;
}

// "SpawnObject" (place id, template id): an object of the template's pool is activated and put at the place
// (an object of the active zones), turned as it is. A missing place or an empty pool spawns nothing.
int scriptcommands::SpawnObject(lua_State* state) {
    CLevel* level = GetLevel();
    const CGameObject* place = FindActiveObject(ScriptIntegerArg(state, 1));
    if (place == nullptr) {
        return 0;
    }
    CGameObject* object = level->AcquireObject(ScriptIntegerArg(state, 2));
    if (object == nullptr) {
        return 0;
    }
    SScriptCommand command;
    command.name = kSpawnActivateCommand;
    object->SendMessage(SScriptCommand::kMessage, &command);
    object->SetPosition(place->GetPosition());
    const vantor::core::vector3df& rotation = place->GetRotation();
    object->SetRotation(rotation.X, rotation.Y, rotation.Z);
    return 0;
}

// "SetSkybox" (sky-box id): shows the level's first sky box of that id instead of the current one.
int scriptcommands::SetSkybox(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->SetSkybox(ScriptIntegerArg(state, 1));
    }
    return 0;
}

// "SetSkyboxRotation" (angle in radians): turns the shown sky box about the vertical axis.
int scriptcommands::SetSkyboxRotation(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->SetSkyboxRotation(ScriptFloatArg(state, 1));
    }
    return 0;
}

// "LoadLevelSections" (section 1 to 32, black-screen flag): a section not loaded yet is read with the level again, the
// player keeping their place, heading and weapon. The section's bit goes to the profile first, so that a
// resumed game reads the section too. A section outside 1 to 32 names no section and is ignored.
int scriptcommands::LoadLevelSections(lua_State* state) {
    const int32_t section = ScriptIntegerArg(state, 1);
    CLevel* level = GetLevel();
    ILevelHost* host = GetLevelHost();
    if (section < kFirstSection || section > kLastSection || level == nullptr || host == nullptr) {
        return 0;
    }
    const uint32_t bit = 1U << static_cast<uint32_t>(section - 1);
    if ((level->GetLevelSplitMask() & bit) != 0) {
        return 0;
    }
    SSectionLoad load;
    load.levelFile = level->GetLevelName() + ".lvc";
    load.sectionMask = bit;
    if (const CGameObject* player = level->GetPlayer()) {
        load.position = player->GetPosition();
        player->GetRotationQuat(load.rotation);
    }
    const PlayerComponent* component = level->GetPlayerComponent();
    if (const CWeaponManager* weapons = component != nullptr ? component->GetWeaponManager() : nullptr) {
        load.weapon = weapons->GetCurrentIndex();
    }
    host->SaveProfileValue(static_cast<int32_t>(bit));
    // The flag is the black screen the loading shows (the loading tint of the post effects).
    level->SetPostEffectParameter(ScriptFlagArg(state, 2) ? 1.0f : 0.0f);
    host->LoadLevelSection(load);
    return 0;
}

// "SetLevelObjective" (text key): the objective line shows the key's text of the second text table.
int scriptcommands::SetLevelObjective(lua_State* state) {
    CLevel* level = GetLevel();
    ILevelHost* host = GetLevelHost();
    if (level == nullptr || host == nullptr) {
        return 0;
    }
    host->SelectTextTable(ILevelHost::kLevelTextTable);
    const int32_t textId = host->GetTextIdByKey(ScriptNameArg(state, 1));
    host->SelectTextTable(ILevelHost::kMainTextTable);
    level->SetLevelObjectiveText(textId);
    return 0;
}

// "SetState" (object id, state name): a spider drone, else a cybertooth, blends to the named state itself; any other object's state
// set goes to the named state (case ignored); an unknown name keeps the state.
int scriptcommands::SetState(lua_State* state) {
    if (lua_gettop(state) < 2) {
        return 0;
    }
    CGameObject* object = FindAnyObject(ScriptIntegerArg(state, 1));
    if (auto* spider = ComponentOf<CBigSpiderAiComponent>(object, CBigSpiderAiComponent::kTypeId)) {
        spider->PlayNamedState(ScriptNameArg(state, 2));
        return 0;
    }
    if (auto* cybertooth = ComponentOf<CCybertoothAiComponent>(object, CCybertoothAiComponent::kTypeId)) {
        cybertooth->PlayNamedState(ScriptNameArg(state, 2));
        return 0;
    }
    auto* states = ComponentOf<CStatesSetComponent>(object, COMPONENT_STATE_SET);
    if (states == nullptr) {
        return 0;
    }
    const int row = states->FindState(ScriptNameArg(state, 2));
    if (row >= 0) {
        states->ToggleTransition(row);
    }
    return 0;
}

// "GetState" (object id, layer 0 by default): the name of the current state of an object of the active zones.
int scriptcommands::GetState(lua_State* state) {
    if (lua_gettop(state) < 1) {
        return 0;
    }
    auto* states =
        ComponentOf<CStatesSetComponent>(FindActiveObject(ScriptIntegerArg(state, 1)), COMPONENT_STATE_SET);
    const CContainerState* current = states != nullptr ? states->GetCurrentStateData(ScriptIntegerArg(state, 2)) : nullptr;
    if (current == nullptr) {
        return 0;
    }
    lua_pushlstring(state, current->name.data(), current->name.size());
    return 1;
}

// "GetNoOldAliens": always 0.
int scriptcommands::GetNoOldAliens(lua_State* state) {
    lua_pushnumber(state, 0);
    return 1;
}

// "GetTextFromStringName" (text key): the key's localised text in the current text table.
int scriptcommands::GetTextFromStringName(lua_State* state) {
    const ILevelHost* host = GetLevelHost();
    if (host == nullptr) {
        return 0;
    }
    const std::string text = host->GetText(host->GetTextIdByKey(ScriptNameArg(state, 1)));
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

// "IsLowDevice": whether the device profile plays the reduced game.
int scriptcommands::IsLowDevice(lua_State* state) {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    lua_pushboolean(state, options != nullptr && options->lowGameplay ? 1 : 0);
    return 1;
}

// "IsLowDeviceForEffects": whether the device profile drops the level's effects.
int scriptcommands::IsLowDeviceForEffects(lua_State* state) {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    lua_pushboolean(state, options != nullptr && options->removeLevelEffects ? 1 : 0);
    return 1;
}

// "ChangeLightMap" (object id, texture file, duration in ms): the object's lightmaps blend to the texture.
int scriptcommands::ChangeLightMap(lua_State* state) {
    if (CGameObject* object = FindAnyObject(ScriptIntegerArg(state, 1))) {
        object->StartLightmapBlend(ScriptNameArg(state, 2), static_cast<float>(ScriptIntegerArg(state, 3)));
    }
    return 0;
}

// "LoadTexture" (texture file): the texture stays loaded until the level ends.
int scriptcommands::LoadTexture(lua_State* state) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    if (vantor::Ptr<vantor::video::ITexture> texture = LoadGameTexture(ScriptNameArg(state, 1), false)) {
        level->KeepScriptTexture(std::move(texture));
    }
    return 0;
}

// "GetRandom" (n): 0 to n - 1 from the game's generator; 0 for n of 0 or less.
int scriptcommands::GetRandom(lua_State* state) {
    const int32_t n = ScriptIntegerArg(state, 1);
    lua_pushnumber(state, n > 0 ? RandomInt(n) : 0);
    return 1;
}

// "IsServer": true on the host of a multiplayer session.
int scriptcommands::IsServer(lua_State* state) {
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    lua_pushboolean(state, session != nullptr && session->IsServer() ? 1 : 0);
    return 1;
}

// "IsTriggerTarget" (trigger id, target id): whether the trigger's current target is that object; -1 asks
// whether it has none, 0 whether it is the local player. False for an object without a trigger.
int scriptcommands::IsTriggerTarget(lua_State* state) {
    const auto* trigger =
        ComponentOf<CTriggerComponent>(FindAnyObject(ScriptIntegerArg(state, 1)), CTriggerComponent::kTypeId);
    const int32_t targetId = ScriptIntegerArg(state, 2);
    bool result = false;
    if (trigger != nullptr) {
        const CGameObject* target = trigger->GetTarget();
        if (targetId == kNoTargetId) {
            result = target == nullptr;
        } else if (targetId == kPlayerTargetId) {
            const CLevel* level = GetLevel();
            result = target != nullptr && target == level->GetPlayer();
        } else if (targetId > 0) {
            const CGameObject* wanted = FindAnyObject(targetId);
            result = wanted != nullptr && target == wanted;
        }
    }
    lua_pushboolean(state, result ? 1 : 0);
    return 1;
}

// "WaitForServer" (value): waits for the event "WaitForServer" with that value.
int scriptcommands::WaitForServer(lua_State* state) {
    const int32_t value = ScriptIntegerArg(state, 1);
    lua_settop(state, 0);
    lua_pushnumber(state, CScriptThread::STATE_WAIT_EVENTS);
    lua_pushliteral(state, "WaitForServer");
    lua_pushnumber(state, value);
    return lua_yield(state, 3);
}

// "SendResume" (value): tells the session's other devices to resume their "WaitForServer" waits.
int scriptcommands::SendResume(lua_State* state) {
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        session->MP_SendServerResume(ScriptIntegerArg(state, 1));
    }
    return 0;
}

// "EnableSpawnPoint" and "DisableSpawnPoint" (spawn point id).
int scriptcommands::EnableSpawnPoint(lua_State* state) {
    if (CSpawnPointObject* spawnPoint = FindSpawnPointArg(state)) {
        spawnPoint->SetActive(true);
    }
    return 0;
}

int scriptcommands::DisableSpawnPoint(lua_State* state) {
    if (CSpawnPointObject* spawnPoint = FindSpawnPointArg(state)) {
        spawnPoint->SetActive(false);
    }
    return 0;
}

// "Object_SetPosition" (id, x, y, z): moves the object of that id, else the spawn point of that id.
int scriptcommands::Object_SetPosition(lua_State* state) {
    CGameObject* object = FindAnyObject(ScriptIntegerArg(state, 1));
    if (object == nullptr) {
        object = FindSpawnPointArg(state);
    }
    if (object != nullptr) {
        object->SetPosition({ScriptFloatArg(state, 2), ScriptFloatArg(state, 3), ScriptFloatArg(state, 4)});
    }
    return 0;
}

// "Object_GetPosition" (id): x, y and z of the object.
int scriptcommands::Object_GetPosition(lua_State* state) {
    const CGameObject* object = FindAnyObject(ScriptIntegerArg(state, 1));
    if (object == nullptr) {
        return 0;
    }
    const vantor::core::vector3df& position = object->GetPosition();
    lua_pushnumber(state, position.X);
    lua_pushnumber(state, position.Y);
    lua_pushnumber(state, position.Z);
    return 3;
}

// "GetObjType" (id): the template id of an object of the active zones.
int scriptcommands::GetObjType(lua_State* state) {
    const CGameObject* object = FindActiveObject(ScriptIntegerArg(state, 1));
    if (object == nullptr) {
        return 0;
    }
    lua_pushnumber(state, object->GetTemplateId());
    return 1;
}

// "LoadObjectType" (template id): the level keeps a pool of the template for one more user.
int scriptcommands::LoadObjectType(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->AddObjectPoolRef(ScriptIntegerArg(state, 1));
    }
    return 0;
}

// "TeleportToWaypoint" (object id, waypoint id): the object moves to the waypoint and joins its zone; its
// scene node leaves an active zone and is loaded again in an active one.
int scriptcommands::TeleportToWaypoint(lua_State* state) {
    CGameObject* object = FindAnyObject(ScriptIntegerArg(state, 1));
    const CWayPointObject* waypoint = ScriptWaypointIdArg(state, 2);
    if (object == nullptr || waypoint == nullptr) {
        return 0;
    }
    if (const CZone* zone = object->GetZone(); zone != nullptr && zone->IsActive()) {
        object->UnloadSceneNode();
    }
    object->SetZone(nullptr);
    object->SetPositionKeepZone(waypoint->GetPosition());
    CZone* destination = waypoint->GetZone();
    object->SetZone(destination);
    if (destination != nullptr && destination->IsActive()) {
        object->LoadSceneNode();
    }
    return 0;
}

// "GetZone" (id): the id of the object's zone; -1 for a missing object or one in no zone.
int scriptcommands::GetZone(lua_State* state) {
    const CGameObject* object = FindAnyObject(ScriptIntegerArg(state, 1));
    const CZone* zone = object != nullptr ? object->GetZone() : nullptr;
    lua_pushnumber(state, zone != nullptr ? zone->GetId() : -1);
    return 1;
}

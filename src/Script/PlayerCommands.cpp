// The commands that place, turn and aim the local player: moves to spawn points and positions, scripted
// look-at turns (which make the calling thread wait for the turn), the facing direction and the test whether
// the player looks at an object. Each does nothing without the level or its player.
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Objects/CGameObject.h"
#include "Anim/CStatesSetComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Physics/CPlayerMechComponent.h"
#include "Player/PlayerComponent.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"
#include "Script/ScriptWaitRequest.h"

#include "vantor/core/vector3d.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

using vantor::core::vector3df;

namespace {

constexpr float kPlayerDegreesPerRadian = 57.295776f;
// A forward direction this close to the world's x axis takes its side vector from the y axis.
constexpr float kPlayerNearXAxis = 0.1f;
// The track event a weapon gets before its "GetWeapon" state.
constexpr int32_t kPlayerGetWeaponEvent = 12;

// The level's spawn point of the id given as argument 1, with the player's object, or false.
bool PlayerSpawnArg(lua_State* state, CLevel*& level, CSpawnPointObject*& spawn, CGameObject*& player) {
    level = GetLevel();
    spawn = ScriptSpawnPointArg(state, 1);
    player = level != nullptr ? level->GetPlayer() : nullptr;
    return spawn != nullptr && player != nullptr;
}

void PlacePlayerAtSpawn(CGameObject& player, const CSpawnPointObject& spawn) {
    player.SetPosition(spawn.GetPosition());
    const vector3df& rotation = spawn.GetRotation();
    player.SetRotation(rotation.X, rotation.Y, rotation.Z);
    player.SetZone(spawn.GetZone());
}

bool PlayerNearAxis(const vector3df& v, float x) {
    return std::fabs(v.X - x) <= kPlayerNearXAxis && std::fabs(v.Y) <= kPlayerNearXAxis &&
           std::fabs(v.Z) <= kPlayerNearXAxis;
}

// Starts the player's look-at turn to the point; false without a player component. A player riding a mech
// turns with the player component as well until the mech behaviour comes.
bool PlayerStartLookAt(const vector3df& point, int32_t timeMs) {
    CLevel* level = GetLevel();
    // Inside a mech its cockpit turns instead of the walking player.
    if (auto* pilot = level != nullptr ? dynamic_cast<CPlayerMechComponent*>(level->GetPlayerMechComponent()) : nullptr;
        pilot != nullptr && pilot->IsEnabled()) {
        pilot->LookAt(point, timeMs);
        return true;
    }
    PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
    if (player == nullptr) {
        return false;
    }
    player->LookAtPoint(point, timeMs);
    return true;
}

} // namespace

// "PlayerMoveToSpawnpoint" (spawn point id): the player takes the spawn point's position, rotation and zone.
int scriptcommands::PlayerMoveToSpawnpoint(lua_State* state) {
    CLevel* level = nullptr;
    CSpawnPointObject* spawn = nullptr;
    CGameObject* player = nullptr;
    if (PlayerSpawnArg(state, level, spawn, player)) {
        PlacePlayerAtSpawn(*player, *spawn);
    }
    return 0;
}

// "TeleportPlayerToZone" (spawn point id): as "PlayerMoveToSpawnpoint", without motion, making the spawn
// point's zone current and saving progress at the checkpoint of that zone.
int scriptcommands::TeleportPlayerToZone(lua_State* state) {
    CLevel* level = nullptr;
    CSpawnPointObject* spawn = nullptr;
    CGameObject* player = nullptr;
    if (!PlayerSpawnArg(state, level, spawn, player)) {
        return 0;
    }
    PlacePlayerAtSpawn(*player, *spawn);
    player->StorePreviousPosition();
    if (spawn->GetZone() != nullptr) {
        level->GetZoneManager()->SetCurrentZone(spawn->GetZone());
    }
    if (PlayerComponent* component = level->GetPlayerComponent()) {
        component->SaveProgressById(0);
    }
    return 0;
}

// "PlayerSetPosition" (x, y, z).
int scriptcommands::PlayerSetPosition(lua_State* state) {
    CLevel* level = GetLevel();
    if (CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr) {
        player->SetPosition({ScriptFloatArg(state, 1), ScriptFloatArg(state, 2), ScriptFloatArg(state, 3)});
    }
    return 0;
}

// "PlayerLookTo" (waypoint id, time in ms): turns the player to the waypoint and waits for the turn.
int scriptcommands::PlayerLookTo(lua_State* state) {
    const CWayPointObject* waypoint = ScriptWaypointIdArg(state, 1);
    const int32_t timeMs = ScriptIntegerArg(state, 2);
    if (waypoint == nullptr || !PlayerStartLookAt(waypoint->GetPosition(), timeMs)) {
        return 0;
    }
    return YieldScriptWaitTime(state, timeMs);
}

// "IsPlayerLookingAt" (object id, angle in degrees): true when the object lies within less than the angle
// of the player's forward direction. An object at the player's own position counts as 90 degrees away.
int scriptcommands::IsPlayerLookingAt(lua_State* state) {
    CLevel* level = GetLevel();
    const CGameObject* object = ScriptLevelObjectArg(state, 1);
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (object == nullptr || player == nullptr) {
        lua_pushboolean(state, 0);
        return 1;
    }
    vector3df toObject = object->GetAbsolutePosition() - player->GetAbsolutePosition();
    if (toObject.getLength() > 0.0f) {
        toObject.normalize();
    }
    const float cosine = std::clamp(player->GetForwardAxis().dotProduct(toObject), -1.0f, 1.0f);
    const float angle = std::acos(cosine) * kPlayerDegreesPerRadian;
    lua_pushboolean(state, static_cast<float>(ScriptIntegerArg(state, 2)) > angle ? 1 : 0);
    return 1;
}

// "PlayerSetDirection" (x, y, z): the player faces the direction; the side vector comes from the x axis, or
// from the y axis when the direction lies along x.
int scriptcommands::PlayerSetDirection(lua_State* state) {
    CLevel* level = GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (player == nullptr) {
        return 0;
    }
    vector3df forward(ScriptFloatArg(state, 1), ScriptFloatArg(state, 2), ScriptFloatArg(state, 3));
    if (forward.getLength() != 0.0f) {
        forward.normalize();
    }
    const bool alongX = PlayerNearAxis(forward, 1.0f) || PlayerNearAxis(forward, -1.0f);
    vector3df side = forward.crossProduct(alongX ? vector3df(0.0f, 1.0f, 0.0f) : vector3df(1.0f, 0.0f, 0.0f));
    if (side.getLength() != 0.0f) {
        side.normalize();
    }
    player->SetDirection(forward, side);
    return 0;
}

// "PlayerLookToDirection" (x, y, z, time in ms): turns the player's view towards its position plus the vector
// (raised by its collision height) and waits for the time.
int scriptcommands::PlayerLookToDirection(lua_State* state) {
    CLevel* level = GetLevel();
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (player == nullptr) {
        return 0;
    }
    const vector3df target = player->GetPosition() + vector3df(ScriptFloatArg(state, 1), ScriptFloatArg(state, 2),
                                                               ScriptFloatArg(state, 3) + player->GetCollisionHeight());
    const int32_t timeMs = ScriptIntegerArg(state, 4);
    if (!PlayerStartLookAt(target, timeMs)) {
        return 0;
    }
    return YieldScriptWaitTime(state, timeMs);
}

// "Player_EnableFallDamage" (on): off also drops a fall damage already armed.
int scriptcommands::Player_EnableFallDamage(lua_State* state) {
    CLevel* level = GetLevel();
    if (PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr) {
        player->SetFallDamage(ScriptFlagArg(state, 1));
    }
    return 0;
}

// "SetCrtWeaponState" (state name): shows the player's weapons and plays the state on the current weapon;
// "GetWeapon" first gets the weapon's track event 12.
int scriptcommands::SetCrtWeaponState(lua_State* state) {
    CLevel* level = GetLevel();
    PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
    CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr;
    if (weapons == nullptr) {
        return 0;
    }
    weapons->SetWeaponsVisible(true);
    CWeaponComponent* weapon = weapons->GetCurrentWeapon();
    if (weapon == nullptr) {
        return 0;
    }
    const char* name = ScriptNameArg(state, 1);
    if (std::string_view(name) == "GetWeapon") {
        CStatesSetComponent::STrackEvent event{kPlayerGetWeaponEvent, 0, 0};
        weapon->OnMessage(CWeaponComponent::kMessageTrackEvent, &event);
    }
    weapon->PlayAnimation(name);
    return 0;
}

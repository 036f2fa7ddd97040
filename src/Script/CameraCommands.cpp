// The commands that drive the player's game camera and the scene's active camera: look-at moves, the
// hand-back to the player, clip planes, field of view, shake and wobble, and the level's look and move
// sensitivities. Each does nothing without the level or its camera.
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Objects/CGameObject.h"
#include "Player/CGameCamera.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"
#include "Script/ScriptWaitRequest.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <lua.hpp>

#include <cstdint>

namespace {

CGameCamera* CameraOfPlayer() {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetCamera() : nullptr;
}

vantor::scene::ICameraSceneNode* CameraActiveNode() {
    vantor::scene::CSceneManager* scene = GetSceneManager();
    return scene != nullptr ? scene->getActiveCamera().get() : nullptr;
}

} // namespace

// "ResetPlayerCamera": the player's game camera becomes the active camera again.
int scriptcommands::ResetPlayerCamera(lua_State* /*state*/) {
    if (CGameCamera* camera = CameraOfPlayer()) {
        camera->MakeActive();
    }
    return 0;
}

// "CameraLookToWaypoint" (waypoint id, time in ms, no wait): turns the camera to the waypoint; unless the
// flag is set the thread waits for the turn.
int scriptcommands::CameraLookToWaypoint(lua_State* state) {
    const CWayPointObject* waypoint = ScriptWaypointIdArg(state, 1);
    CGameCamera* camera = CameraOfPlayer();
    if (waypoint == nullptr || camera == nullptr) {
        return 0;
    }
    const int32_t timeMs = ScriptIntegerArg(state, 2);
    camera->LookTo(waypoint->GetPosition(), timeMs);
    return ScriptFlagArg(state, 3) ? 0 : YieldScriptWaitTime(state, timeMs);
}

// "CameraSwitchToPlayer": the camera follows the player again.
int scriptcommands::CameraSwitchToPlayer(lua_State* /*state*/) {
    if (CGameCamera* camera = CameraOfPlayer()) {
        camera->SwitchToPlayer();
    }
    return 0;
}

// "SetZNear" (distance): read and not used.
int scriptcommands::SetZNear(lua_State* /*state*/) {
    return 0;
}

// "SetZFar" (distance): the far plane of the cameras the game makes from now on, and of the active camera.
int scriptcommands::SetZFar(lua_State* state) {
    const float distance = ScriptFloatArg(state, 1);
    CGameCamera::SetFarValue(distance);
    if (vantor::scene::ICameraSceneNode* active = CameraActiveNode()) {
        active->setZFar(distance);
    }
    return 0;
}

// "SetFOV" (degrees, time in ms).
int scriptcommands::SetFOV(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->ZoomCamera(ScriptFloatArg(state, 1), ScriptIntegerArg(state, 2), true);
    }
    return 0;
}

// "ResetFOV" (time in ms): back to the default field of view.
int scriptcommands::ResetFOV(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->ZoomCamera(CLevel::kDefaultFov, ScriptIntegerArg(state, 1), true);
    }
    return 0;
}

// "CameraShake" (duration in ms, strength).
int scriptcommands::CameraShake(lua_State* state) {
    if (CGameCamera* camera = CameraOfPlayer()) {
        camera->Shake(ScriptIntegerArg(state, 1), ScriptFloatArg(state, 2));
    }
    return 0;
}

// "StartWobble" (amplitude x, amplitude z, speed).
int scriptcommands::StartWobble(lua_State* state) {
    if (CGameCamera* camera = CameraOfPlayer()) {
        camera->StartWobble(ScriptFloatArg(state, 1), ScriptFloatArg(state, 2), ScriptFloatArg(state, 3));
    }
    return 0;
}

// "StopWobble": the camera's rig goes back to where the wobble found it.
int scriptcommands::StopWobble(lua_State* /*state*/) {
    if (CGameCamera* camera = CameraOfPlayer()) {
        camera->StopWobble();
    }
    return 0;
}

// "GetPlayerPositionFromCameraPosition": the active camera's position lowered by the player's collision
// height (x, y, z); nothing without an active camera or a player.
int scriptcommands::GetPlayerPositionFromCameraPosition(lua_State* state) {
    const CLevel* level = GetLevel();
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    vantor::scene::ICameraSceneNode* active = CameraActiveNode();
    if (player == nullptr || active == nullptr) {
        return 0;
    }
    const vantor::core::vector3df position = active->getAbsolutePosition();
    lua_pushnumber(state, position.X);
    lua_pushnumber(state, position.Y);
    lua_pushnumber(state, position.Z - player->GetCollisionHeight());
    return 3;
}

// "SetSensitivity" (factor): the level's look sensitivity.
int scriptcommands::SetSensitivity(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->SetLookSensitivity(ScriptFloatArg(state, 1));
    }
    return 0;
}

// "ResetSensitivity": the look sensitivity back to 1.
int scriptcommands::ResetSensitivity(lua_State* /*state*/) {
    if (CLevel* level = GetLevel()) {
        level->SetLookSensitivity(1.0f);
    }
    return 0;
}

// "SetMoveSensitivity" (factor): the level's move sensitivity.
int scriptcommands::SetMoveSensitivity(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->SetMoveSensitivity(ScriptFloatArg(state, 1));
    }
    return 0;
}

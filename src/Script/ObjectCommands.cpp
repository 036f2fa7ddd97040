// The commands that switch objects, waypoints and triggers.
#include "Level/CLevel.h"
#include "Level/CTriggerComponent.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Objects/CGameObject.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

namespace {

CWayPointObject* FindWaypointArg(lua_State* state) {
    CZoneManager* zones = CZoneManager::Get();
    return zones != nullptr ? zones->FindWaypoint(ScriptIntegerArg(state, 1)) : nullptr;
}

} // namespace

// "EnableWaypoint" (waypoint id): the waypoint is eligible again; nothing for an unknown id.
int scriptcommands::EnableWaypoint(lua_State* state) {
    if (CWayPointObject* waypoint = FindWaypointArg(state)) {
        waypoint->SetEnabled(true);
    }
    return 0;
}

// "DisableWaypoint" (waypoint id): searches for free or nearest waypoints skip it.
int scriptcommands::DisableWaypoint(lua_State* state) {
    if (CWayPointObject* waypoint = FindWaypointArg(state)) {
        waypoint->SetEnabled(false);
    }
    return 0;
}

// "ResetTriggerRunCount" (object id): a trigger gets its full run count back and its object is switched on.
int scriptcommands::ResetTriggerRunCount(lua_State* state) {
    CZoneManager* zones = CZoneManager::Get();
    CGameObject* object = zones != nullptr ? zones->FindObject(ScriptIntegerArg(state, 1)) : nullptr;
    auto* trigger =
        object != nullptr ? static_cast<CTriggerComponent*>(object->GetComponent(CTriggerComponent::kTypeId)) : nullptr;
    if (trigger != nullptr) {
        trigger->ResetRunCount();
        object->SetActive(true);
    }
    return 0;
}

#pragma once

#include "AI/CActorComponent.h"
#include "Level/CWayPointObject.h"
#include "Objects/CGameObject.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

// The arguments of the state-machine and actor commands: the object (a handle number), its actor behaviour
// and waypoints by handle.

// The actor behaviour of the object whose handle is the argument; null for no object (0, stale, forged) and
// for an object without one.
inline CActorComponent* ScriptActorArg(lua_State* state, int index) {
    CGameObject* object = ScriptObjectArg(state, index);
    return object != nullptr ? static_cast<CActorComponent*>(object->GetComponent(COMPONENT_ACTOR)) : nullptr;
}

// A waypoint given by its handle number; null for 0 and for a stale or forged number.
inline CWayPointObject* ScriptWaypointArg(lua_State* state, int index) {
    return WaypointHandle::FromNumber(ScriptHandleArg(state, index)).Get();
}

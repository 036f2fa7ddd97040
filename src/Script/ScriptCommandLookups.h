#pragma once

#include <cstdint>

class CGameObject;
class CSpawnPointObject;
class CWayPointObject;
struct lua_State;

// What the id and name arguments of the level-script commands name, looked up in the level. An id that names nothing
// makes the command do nothing (a query then answers nothing, so the script gets nil), and it is logged with
// the command's name, so that a level author finds the mistake; id 0, which many commands take for "none",
// and a call without a level are not logged. The id itself is read as ScriptIntegerArg reads it.

// Logs that the id argument at the index of the running command names no `what` ("object", "waypoint", ...).
void ScriptReportUnknownId(lua_State* state, int index, const char* what);

// Logs that the name argument at the index of the running command names no `what` ("weapon", "power").
void ScriptReportUnknownName(lua_State* state, int index, const char* what);

// An object of any zone (CLevel::FindObject).
CGameObject* ScriptLevelObjectArg(lua_State* state, int index);
// An object of the zones that run (CLevel::FindObjectInActiveZones).
CGameObject* ScriptActiveObjectArg(lua_State* state, int index);
// A waypoint of any zone or of the zone manager.
CWayPointObject* ScriptWaypointIdArg(lua_State* state, int index);
// A spawn point of any zone.
CSpawnPointObject* ScriptSpawnPointArg(lua_State* state, int index);

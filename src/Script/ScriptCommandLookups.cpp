/*
 * Turns the ids in command arguments into things of the level and logs those that name nothing.
 * Each lookup hands its own search and a word for the message to one shared template, which reads
 * the id, runs the search and reports a miss. A miss comes back as null, so callers have to test
 * the result.
 */
#include "Script/ScriptCommandLookups.h"

#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Script/ScriptCommandArgs.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <string>

namespace {

// The thing found for the id, or null, which is logged.
template <typename T> T* LookedUp(lua_State* state, int index, const char* what, T* (*find)(CLevel&, int32_t)) {
    // Without a level the argument is not even read, so an integer out of range raises no error
    // then.
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return nullptr;
    }
    T* found = find(*level, ScriptIntegerArg(state, index));
    if (found == nullptr) {
        ScriptReportUnknownId(state, index, what);
    }
    return found;
}

} // namespace

void ScriptReportUnknownId(lua_State* state, int index, const char* what) {
    const int32_t id = ScriptIntegerArg(state, index);
    // A missing argument, nil or 0.5 also reads as 0, so those stay silent as well.
    if (id == 0 || GetLevel() == nullptr) {
        return;
    }
    const std::string line = std::string("[script] ") + ScriptCommandName(state) + ": argument " +
                             std::to_string(index) + " names no " + what + " (" + std::to_string(id) + ")\n";
    vantor::os::Printer::log(line.c_str(), vantor::ELL_WARNING);
}

// Unlike the id report this has no silent case: an absent argument is logged as '', with or
// without a level.
void ScriptReportUnknownName(lua_State* state, int index, const char* what) {
    const std::string line = std::string("[script] ") + ScriptCommandName(state) + ": argument " +
                             std::to_string(index) + " names no " + what + " ('" +
                             std::string(ScriptTextArg(state, index)) + "')\n";
    vantor::os::Printer::log(line.c_str(), vantor::ELL_WARNING);
}

CGameObject* ScriptLevelObjectArg(lua_State* state, int index) {
    // The type is spelled out because it cannot be deduced from a lambda; the lambda then converts
    // to the plain function pointer, which works only while it captures nothing.
    return LookedUp<CGameObject>(state, index, "object",
                                 [](CLevel& level, int32_t id) { return level.FindObject(id); });
}

CGameObject* ScriptActiveObjectArg(lua_State* state, int index) {
    return LookedUp<CGameObject>(state, index, "object in a running zone",
                                 [](CLevel& level, int32_t id) { return level.FindObjectInActiveZones(id); });
}

CWayPointObject* ScriptWaypointIdArg(lua_State* state, int index) {
    return LookedUp<CWayPointObject>(
        state, index, "waypoint", [](CLevel& level, int32_t id) { return level.GetZoneManager()->FindWaypoint(id); });
}

CSpawnPointObject* ScriptSpawnPointArg(lua_State* state, int index) {
    return LookedUp<CSpawnPointObject>(state, index, "spawn point",
                                       [](CLevel& level, int32_t id) { return level.FindSpawnPoint(id); });
}

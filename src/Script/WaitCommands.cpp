// The commands that make a script thread wait for a time or for game events. Each yields a wait
// request (CScriptThread); a wait that is already over returns at once with no results instead.
#include "AI/CAIController.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/CSpawnManager.h"
#include "Script/CScriptThread.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptValues.h"

#include <lua.hpp>

#include <cstdint>

#include <string_view>

namespace {

constexpr std::string_view kAllEnemiesDead = "AllEnemiesDead";
constexpr std::string_view kSpawnEndPrefix = "SpawnEnd_";

// The spawn object of a "SpawnEnd_" wait has finished its last wave.
bool WaitCommandSpawnFinished(int32_t spawnId) {
    const CLevel* level = GetLevel();
    const CGameObject* spawner = level != nullptr ? level->FindObjectInActiveZones(spawnId) : nullptr;
    const auto* spawnManager =
        spawner != nullptr ? static_cast<const CSpawnManager*>(spawner->GetComponent(CSpawnManager::kTypeId)) : nullptr;
    return spawnManager != nullptr && spawnManager->IsFinished();
}

} // namespace

// "Wait" (time in ms): waits for the time.
int scriptcommands::Wait(lua_State* state) {
    const int32_t timeMs = ScriptIntegerArg(state, 1);
    lua_settop(state, 0);
    lua_pushnumber(state, CScriptThread::STATE_WAIT_TIME);
    lua_pushnumber(state, timeMs);
    return lua_yield(state, 2);
}

// "WaitForEvent" (name): waits for the named event, unless what it waits for has happened already (no
// active enemy left, the spawn object's last wave done).
int scriptcommands::WaitForEvent(lua_State* state) {
    const std::string_view name = ScriptTextArg(state, 1);
    if (name == kAllEnemiesDead) {
        const CAIController* ai = GetAIController();
        if (ai == nullptr || ai->GetActiveEnemyCount() == 0) {
            return 0;
        }
    }
    int32_t spawnId = -1;
    if (name.substr(0, kSpawnEndPrefix.size()) == kSpawnEndPrefix) {
        spawnId = ScriptTextToInt32(name.substr(kSpawnEndPrefix.size()));
        if (WaitCommandSpawnFinished(spawnId)) {
            return 0;
        }
    }
    // The request: 4, the name (a name that is no text waits as the empty name), the spawn id.
    lua_settop(state, 1);
    if (lua_type(state, 1) != LUA_TSTRING) {
        lua_pushliteral(state, "");
        lua_replace(state, 1);
    }
    lua_pushnumber(state, CScriptThread::STATE_WAIT_EVENTS);
    lua_insert(state, 1);
    lua_pushnumber(state, spawnId);
    return lua_yield(state, 3);
}

// "WaitForEnemiesDead" (object ids...): waits until every listed object that exists in an active zone and
// is alive has died; at once when none is.
int scriptcommands::WaitForEnemiesDead(lua_State* state) {
    const int count = lua_gettop(state);
    const CLevel* level = GetLevel();
    // The living objects' ids take the places of the arguments already read.
    int living = 0;
    for (int i = 1; i <= count; ++i) {
        const int32_t id = ScriptIntegerArg(state, i);
        const CGameObject* object = level != nullptr ? level->FindObjectInActiveZones(id) : nullptr;
        if (object != nullptr && !object->IsDead()) {
            lua_pushnumber(state, id);
            lua_replace(state, ++living);
        }
    }
    if (living == 0) {
        return 0;
    }
    lua_settop(state, living);
    lua_pushnumber(state, CScriptThread::STATE_WAIT_EVENTS);
    lua_insert(state, 1);
    lua_pushliteral(state, "WaitForEnemiesDead");
    lua_insert(state, 2);
    return lua_yield(state, living + 2);
}

// "WaitForMultipleEvents" (names and operands...): waits for the first of the named events. Every
// argument goes on as a text, so numeric operands arrive as numeric texts, which the wait reads as
// integers; an argument that is neither text nor number goes on as the empty text.
int scriptcommands::WaitForMultipleEvents(lua_State* state) {
    const int count = lua_gettop(state);
    // Converted in place: the request needs one slot more than the arguments, whatever their number.
    for (int i = 1; i <= count; ++i) {
        const int type = lua_type(state, i);
        if (type == LUA_TNUMBER) {
            lua_tolstring(state, i, nullptr);
        } else if (type != LUA_TSTRING) {
            lua_pushliteral(state, "");
            lua_replace(state, i);
        }
    }
    lua_pushnumber(state, CScriptThread::STATE_WAIT_EVENTS);
    lua_insert(state, 1);
    return lua_yield(state, count + 1);
}

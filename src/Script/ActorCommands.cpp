// The state-machine and actor commands that turn objects into the handle numbers scripts hold and back.
#include "Level/CLevel.h"
#include "Level/CZoneManager.h"
#include "Objects/CGameObject.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

#include <cstdint>

// "Actor_GetIDFromPtr" (handle): the object's id; nothing for a stale or forged handle.
int scriptcommands::Actor_GetIDFromPtr(lua_State* state) {
    const CGameObject* object = ScriptObjectArg(state, 1);
    if (object == nullptr) {
        return 0;
    }
    lua_pushnumber(state, object->GetId());
    return 1;
}

// "Actor_GetPtrFromID" (object id): the handle of the level's object with that id, 0 when none.
int scriptcommands::Actor_GetPtrFromID(lua_State* state) {
    const int32_t id = ScriptIntegerArg(state, 1);
    CLevel* level = GetLevel();
    const CGameObject* object = level != nullptr ? level->GetZoneManager()->FindObject(id) : nullptr;
    ScriptPushHandle(state, object != nullptr ? object->GetHandle() : ObjectHandle());
    return 1;
}

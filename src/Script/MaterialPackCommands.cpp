// The commands that put a temporary material pack on an object, take it off again and blend the pack's
// "BlendFactor". Each takes the object's level id first and does nothing without the object.
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include <lua.hpp>

namespace {

// An object has one blend record; other indices address nothing.
constexpr int kBlendRecord = 0;

CGameObject* PackObjectArg(lua_State* state) {
    return ScriptLevelObjectArg(state, 1);
}

} // namespace

// "GameObject_MaterialPush" (object id, scene file, pack name): loads the pack once, remembers the current
// pack and selects the new one.
int scriptcommands::GameObject_MaterialPush(lua_State* state) {
    if (CGameObject* object = PackObjectArg(state)) {
        object->SwitchToMaterialPack(ScriptNameArg(state, 2), ScriptNameArg(state, 3));
    }
    return 0;
}

// "GameObject_MaterialPop" (object id): back to the pack the last push remembered.
int scriptcommands::GameObject_MaterialPop(lua_State* state) {
    if (CGameObject* object = PackObjectArg(state)) {
        object->RestoreMaterialPack();
    }
    return 0;
}

// "GameObject_MaterialChangeParam" (object id, index, value, time in ms): the object's blend value eases
// toward the value over the time (at once for 0 or less).
int scriptcommands::GameObject_MaterialChangeParam(lua_State* state) {
    CGameObject* object = PackObjectArg(state);
    if (object == nullptr || ScriptIntegerArg(state, 2) != kBlendRecord) {
        return 0;
    }
    object->SetBlendFactorTarget(kBlendRecord, ScriptFloatArg(state, 3), static_cast<float>(ScriptIntegerArg(state, 4)));
    return 0;
}

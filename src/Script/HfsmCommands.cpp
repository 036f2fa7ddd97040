// The state-machine commands: requests of state and sub-state changes, which the object's HFSM behaviour
// performs at its next update.
#include "AI/CHFSMComponent.h"
#include "Objects/CGameObject.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

namespace {

CHFSMComponent* ScriptHfsmArg(lua_State* state, int index) {
    CGameObject* object = ScriptObjectArg(state, index);
    return object != nullptr ? static_cast<CHFSMComponent*>(object->GetComponent(COMPONENT_HFSM)) : nullptr;
}

} // namespace

// "HFSM_SetState" (handle, state name): an unknown name requests nothing.
int scriptcommands::HFSM_SetState(lua_State* state) {
    if (CHFSMComponent* hfsm = ScriptHfsmArg(state, 1)) {
        hfsm->SetState(ScriptTextArg(state, 2));
    }
    return 0;
}

// "HFSM_SetSubState" (handle, sub-state name): looked up in the current state.
int scriptcommands::HFSM_SetSubState(lua_State* state) {
    if (CHFSMComponent* hfsm = ScriptHfsmArg(state, 1)) {
        hfsm->SetSubState(ScriptTextArg(state, 2));
    }
    return 0;
}

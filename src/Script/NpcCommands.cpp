// The NPC commands of level scripts that stand on what the NPCs have so far: waiting for a scripted order
// to finish and the primary target.
#include "AI/CNPCComponent.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Script/CScriptThread.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include "vantor/os/Printer.h"

#include <lua.hpp>

#include <string>

namespace {

// Command ids travel in 16 bits: a script id outside them could never be matched.
constexpr int32_t kLargestCommandId = 65535;

bool IsCommandId(int32_t id) {
    if (id >= 0 && id <= kLargestCommandId) {
        return true;
    }
    const std::string message = "[script] NPC command id " + std::to_string(id) + " is outside 0 to 65535\n";
    vantor::os::Printer::log(message.c_str(), vantor::ELL_WARNING);
    return false;
}

} // namespace

// "WaitNpcCmdFinished" (id, command id): waits for the end of that order of that object. An id that does not
// fit a command id is refused (logged) and nothing is waited for.
int scriptcommands::WaitNpcCmdFinished(lua_State* state) {
    const int32_t objectId = ScriptIntegerArg(state, 1);
    const int32_t commandId = ScriptIntegerArg(state, 2);
    if (!IsCommandId(commandId)) {
        return 0;
    }
    lua_settop(state, 0);
    lua_pushnumber(state, CScriptThread::STATE_WAIT_EVENTS);
    lua_pushliteral(state, "NpcCmdFinished");
    lua_pushnumber(state, objectId);
    lua_pushnumber(state, commandId);
    return lua_yield(state, 4);
}

// "Npc_SetPrimaryTarget" (id, target id; negative clears): an id that finds no object does nothing.
int scriptcommands::Npc_SetPrimaryTarget(lua_State* state) {
    const CLevel* level = GetLevel();
    CGameObject* object = level != nullptr ? level->FindObjectInActiveZones(ScriptIntegerArg(state, 1)) : nullptr;
    auto* npc = object != nullptr ? static_cast<CNPCComponent*>(object->GetComponent(COMPONENT_NPC)) : nullptr;
    if (npc == nullptr) {
        return 0;
    }
    const int32_t targetId = ScriptIntegerArg(state, 2);
    if (targetId < 0) {
        npc->SetTarget(nullptr);
        return 0;
    }
    if (CGameObject* target = level->FindObjectInActiveZones(targetId)) {
        npc->SetTarget(target);
    }
    return 0;
}

// The level-script command that makes a drone give up its route.
#include "AI/CDroneAIComponent.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <lua.hpp>

#include <string>

// "GiveUp" (drone object id): the drone of the active zones leaves its route and wanders. An argument that is
// no id, an id of no object or an object without a drone changes nothing and is logged; the script goes on.
int scriptcommands::GiveUp(lua_State* state) {
    if (GetLevel() == nullptr) {
        return 0;
    }
    if (lua_isnumber(state, 1) == 0) {
        const std::string line = std::string("[script] GiveUp: argument 1 is no object id (") +
                                 luaL_typename(state, 1) + ")\n";
        vantor::os::Printer::log(line.c_str(), vantor::ELL_WARNING);
        return 0;
    }
    CGameObject* object = ScriptActiveObjectArg(state, 1);
    if (object == nullptr) {
        return 0;
    }
    if (object->GetComponent(CDroneAIComponent::kTypeId) == nullptr) {
        const std::string line = "[script] GiveUp: object " + std::to_string(object->GetId()) + " has no drone\n";
        vantor::os::Printer::log(line.c_str(), vantor::ELL_WARNING);
        return 0;
    }
    object->MakeDroneGiveUp();
    return 0;
}

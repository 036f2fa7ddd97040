// The commands of cut-scenes: the level's cut-scene mode, and the cinematic objects (type 65) that play in
// it. "StartCinematicObject" makes the calling thread wait until that cinematic sends its end event.
#include "Level/CLevel.h"
#include "Objects/CCinematicComponent.h"
#include "Objects/CGameObject.h"
#include "Script/CScriptThread.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include <lua.hpp>

#include <cstdint>
#include <string>

namespace {

CCinematicComponent* CinematicOf(const CGameObject* object) {
    return object != nullptr ? static_cast<CCinematicComponent*>(object->GetComponent(CCinematicComponent::kTypeId))
                             : nullptr;
}

} // namespace

// "StartCinematicObject" (object id, keep cut-scene): plays the cinematic and waits for its end; a skippable
// cinematic is not started while the player's skip request is pending.
int scriptcommands::StartCinematicObject(lua_State* state) {
    const CLevel* level = GetLevel();
    const int32_t id = ScriptIntegerArg(state, 1);
    CCinematicComponent* cinematic = level != nullptr ? CinematicOf(level->FindObject(id)) : nullptr;
    if (cinematic == nullptr || (level->GetSkipRequest() != 0 && cinematic->IsSkippable())) {
        return 0;
    }
    const bool keep = ScriptFlagArg(state, 2);
    cinematic->SetPlaying(true, true);
    cinematic->SetKeepCutscene(keep);
    // The request: 4, "CinematicEnd_<id>", the id.
    const std::string name = "CinematicEnd_" + std::to_string(id);
    lua_settop(state, 0);
    lua_pushnumber(state, CScriptThread::STATE_WAIT_EVENTS);
    lua_pushlstring(state, name.data(), name.size());
    lua_pushnumber(state, id);
    return lua_yield(state, 3);
}

// "EndCinematicObject" (object id): stops and finishes the cinematic.
int scriptcommands::EndCinematicObject(lua_State* state) {
    if (CCinematicComponent* cinematic = CinematicOf(ScriptActiveObjectArg(state, 1))) {
        cinematic->SetPlaying(false, true);
    }
    return 0;
}

// "StartCinematic" (unskippable): the level enters cut-scene mode, with the skip button unless unskippable.
int scriptcommands::StartCinematic(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        const bool unskippable = ScriptFlagArg(state, 1);
        level->BeginCutscene({}, unskippable ? 0 : 1, true);
    }
    return 0;
}

// "EndCinematic": the level leaves cut-scene mode.
int scriptcommands::EndCinematic(lua_State* /*state*/) {
    if (CLevel* level = GetLevel()) {
        level->SkipCutscene();
    }
    return 0;
}

// "ForceInterfaceInCinematic" (on): the interface stays through cut-scenes until the cut-scene mode ends.
int scriptcommands::ForceInterfaceInCinematic(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->SetInterfaceForcedInCutscenes(ScriptFlagArg(state, 1));
    }
    return 0;
}

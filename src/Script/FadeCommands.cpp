// The commands of the level script's screen fade: from a colour to the scene and back.
#include "Level/CLevel.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

#include <cstdint>

namespace {

int StartScriptFadeCommand(lua_State* state, int32_t kind) {
    if (CLevel* level = GetLevel()) {
        level->StartScriptFade(ScriptIntegerArg(state, 1), kind, static_cast<uint32_t>(ScriptIntegerArg(state, 2)));
    }
    return 0;
}

} // namespace

// "StartFadeIn" (duration in ms, colour 0xRRGGBB): from the colour to the scene.
int scriptcommands::StartFadeIn(lua_State* state) {
    return StartScriptFadeCommand(state, CLevel::SCRIPT_FADE_IN);
}

// "StartFadeOut" (duration in ms, colour 0xRRGGBB): from the scene to the colour.
int scriptcommands::StartFadeOut(lua_State* state) {
    return StartScriptFadeCommand(state, CLevel::SCRIPT_FADE_OUT);
}

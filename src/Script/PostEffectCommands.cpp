// The commands by which level scripts start and stop the level's screen post effects.
#include "Level/CLevel.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

namespace {

constexpr int32_t kHurtDistortEffect = 9;

} // namespace

// "StartPostEffect_HurtDistort" (strength): a strength of 0 lets the effect take its own duration (-1).
int scriptcommands::StartPostEffect_HurtDistort(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        const float strength = ScriptFloatArg(state, 1);
        level->StartPostEffect(kHurtDistortEffect, strength == 0.0f ? -1.0f : strength);
    }
    return 0;
}

// "StopPostEffects" (): no screen effect and every post effect off.
int scriptcommands::StopPostEffects(lua_State* /*state*/) {
    if (CLevel* level = GetLevel()) {
        level->StopPostEffect();
    }
    return 0;
}

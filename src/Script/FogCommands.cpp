// The commands by which level scripts drive the level's fog controller; times are milliseconds.
#include "Level/CFogController.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include "vantor/video/SColor.h"

#include <lua.hpp>

#include <algorithm>

namespace {

CFogController* LevelFog() {
    CLevel* level = GetLevel();
    return level != nullptr ? level->GetFogController() : nullptr;
}

uint32_t FogChannel(int32_t value) {
    return static_cast<uint32_t>(std::clamp(value, 0, 255));
}

} // namespace

// "Fog_SetColor" (red, green, blue, time).
int scriptcommands::Fog_SetColor(lua_State* state) {
    if (CFogController* fog = LevelFog()) {
        const vantor::video::SColor color(FogChannel(ScriptIntegerArg(state, 1)),
                                          FogChannel(ScriptIntegerArg(state, 2)),
                                          FogChannel(ScriptIntegerArg(state, 3)), 255);
        fog->SetColor(color, ScriptIntegerArg(state, 4));
    }
    return 0;
}

// "Fog_SetNear" (distance, time).
int scriptcommands::Fog_SetNear(lua_State* state) {
    if (CFogController* fog = LevelFog()) {
        fog->SetNear(static_cast<float>(ScriptIntegerArg(state, 1)), ScriptIntegerArg(state, 2));
    }
    return 0;
}

// "Fog_SetFar" (distance, time).
int scriptcommands::Fog_SetFar(lua_State* state) {
    if (CFogController* fog = LevelFog()) {
        fog->SetFar(static_cast<float>(ScriptIntegerArg(state, 1)), ScriptIntegerArg(state, 2));
    }
    return 0;
}

// "Fog_SetDensity" (density, time).
int scriptcommands::Fog_SetDensity(lua_State* state) {
    if (CFogController* fog = LevelFog()) {
        fog->SetDensity(ScriptFloatArg(state, 1), ScriptIntegerArg(state, 2));
    }
    return 0;
}

// "Fog_Reset" ().
int scriptcommands::Fog_Reset(lua_State* /*state*/) {
    if (CFogController* fog = LevelFog()) {
        fog->Reset();
    }
    return 0;
}

// "Fog_AnimationStart" (density %, near %, far %, shortest ms, longest ms).
int scriptcommands::Fog_AnimationStart(lua_State* state) {
    if (CFogController* fog = LevelFog()) {
        fog->StartAnimation(ScriptIntegerArg(state, 1), ScriptIntegerArg(state, 2), ScriptIntegerArg(state, 3),
                            ScriptIntegerArg(state, 4), ScriptIntegerArg(state, 5));
    }
    return 0;
}

// "Fog_AnimationStop" ().
int scriptcommands::Fog_AnimationStop(lua_State* /*state*/) {
    if (CFogController* fog = LevelFog()) {
        fog->StopAnimation();
    }
    return 0;
}

// "Fog_SetLock" (lock).
int scriptcommands::Fog_SetLock(lua_State* state) {
    if (CFogController* fog = LevelFog()) {
        fog->SetLock(ScriptFlagArg(state, 1));
    }
    return 0;
}

// "SetFogZColor" (object id, time, red, green, blue): the height-fog colour of the object's materials moves to
// the colour over the time (at once for a time of 0 or less); their fog height stays.
int scriptcommands::SetFogZColor(lua_State* state) {
    CGameObject* object = ScriptActiveObjectArg(state, 1);
    if (object != nullptr) {
        // Packed with red in the lowest byte, alpha 255.
        const uint32_t color = FogChannel(ScriptIntegerArg(state, 3)) | FogChannel(ScriptIntegerArg(state, 4)) << 8 |
                               FogChannel(ScriptIntegerArg(state, 5)) << 16 | 0xFF000000u;
        object->ChangeFog(color, vantor::core::vector3df(0.0f, 0.0f, 0.0f), true, ScriptIntegerArg(state, 2));
    }
    return 0;
}

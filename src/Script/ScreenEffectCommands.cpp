// The commands that start and stop the level's timed screen effects (flashback, heat haze, flash), switch
// motion blur, switch and tune the post effects "DOF" and "HEIGHTFOG", choose the reverb preset and scale the
// physics time step. Without a post-effect manager, or where the device profile does not allow an effect, the
// post-effect commands do nothing.
#include "Device/DeviceOptions.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsWorld.h"
#include "Render/CPostEffectManager.h"
#include "Render/PostEffects/CPostEffect.h"
#include "Render/PostEffects/CPostEffectHeightFog.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Sound/CSoundManager.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace {

constexpr std::string_view kDofName = "DOF";
constexpr std::string_view kHeightFogName = "HEIGHTFOG";
constexpr std::string_view kFogColorParameter = "FogColor";
// The value of a screen effect started without one.
constexpr float kNoScreenEffectValue = -1.0f;
// "PostEffect_SetVar" without its first value starts the animation from where the value is.
constexpr float kFromCurrentValue = std::numeric_limits<float>::max();

// The post-effect id of a script's effect name; -1 for any other name.
int32_t ScriptPostEffectId(std::string_view name) {
    if (name == kDofName) {
        return CPostEffectManager::EPE_DOF;
    }
    if (name == kHeightFogName) {
        return CPostEffectManager::EPE_HEIGHT_FOG;
    }
    return -1;
}

// The manager when one exists and the profile allows the effect named by argument 1; with its id.
CPostEffectManager* AllowedPostEffects(lua_State* state, int32_t& id) {
    id = ScriptPostEffectId(ScriptTextArg(state, 1));
    CPostEffectManager* manager = CPostEffectManager::FindInstance();
    return id >= 0 && manager != nullptr && CPostEffectManager::IsAllowed(id) ? manager : nullptr;
}

// A channel of the fog colour: the argument's integer as it stands, its bits taken unsigned, so that a value
// above 255 spills into the next channel as the effect expects.
uint32_t FogChannel(lua_State* state, int index, int shift) {
    return static_cast<uint32_t>(ScriptIntegerArg(state, index)) << static_cast<uint32_t>(shift);
}

} // namespace

// "PostEffect_FlashbackStart" (value): the flashback's screen effect fades in over the value (ms).
int scriptcommands::PostEffect_FlashbackStart(lua_State* state) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    CLevel::SSepiaEffect& flashback = level->GetSepiaEffect();
    flashback.duration = ScriptFloatArg(state, 1);
    flashback.fadeOut = false;
    level->StartPostEffect(CLevel::kScreenEffectSepia, kNoScreenEffectValue);
    return 0;
}

// "PostEffect_FlashbackStop" (value): every screen effect stops; a value above 0 then runs the colour levels
// for that long.
int scriptcommands::PostEffect_FlashbackStop(lua_State* state) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    const float value = ScriptFloatArg(state, 1);
    level->StopPostEffect();
    if (value > 0.0f) {
        level->StartPostEffect(CLevel::kScreenEffectColorLevels, value);
    }
    return 0;
}

// "PostEffect_HeatHazeStart" (duration in ms, source object id): the haze runs at least that long, from the
// source when it exists; a longer running haze keeps its time.
int scriptcommands::PostEffect_HeatHazeStart(lua_State* state) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    const CGameObject* source = level->FindObject(ScriptIntegerArg(state, 2));
    CLevel::SHeatHaze& haze = level->GetHeatHaze();
    haze.source = source != nullptr ? source->GetHandle() : ObjectHandle();
    haze.durationMs = std::max(static_cast<float>(ScriptIntegerArg(state, 1)), haze.timeMs);
    haze.fadingOut = false;
    level->StartPostEffect(CLevel::kScreenEffectHeatHaze, kNoScreenEffectValue);
    return 0;
}

// "PostEffect_HeatHazeStop" (time in ms): the haze fades out, within that time when it had more left.
int scriptcommands::PostEffect_HeatHazeStop(lua_State* state) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    CLevel::SHeatHaze& haze = level->GetHeatHaze();
    const auto time = static_cast<float>(ScriptIntegerArg(state, 1));
    if (time < haze.timeMs) {
        haze.durationMs -= haze.timeMs - time;
        haze.timeMs = time;
    }
    haze.fadingOut = true;
    return 0;
}

// "StartFlashEffect" (duration in ms): a flash fade over the time.
int scriptcommands::StartFlashEffect(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->StartFade(ScriptIntegerArg(state, 1));
    }
    return 0;
}

// "SetColorGrading" (table name, blend ms): the colour-grading table, at once or blended from the current one.
int scriptcommands::SetColorGrading(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->SetColorGrading(ScriptNameArg(state, 1), ScriptIntegerArg(state, 2));
    }
    return 0;
}

// "DisableColorGrading": the level's colour grading off.
int scriptcommands::DisableColorGrading(lua_State* /*state*/) {
    if (CLevel* level = GetLevel()) {
        level->DisableColorGrading();
    }
    return 0;
}

// "EnableMotionBlur" (on): the level's motion blur; switching it off also turns the blur effect off.
int scriptcommands::EnableMotionBlur(lua_State* state) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    const bool on = ScriptFlagArg(state, 1);
    level->SetMotionBlurEnabled(on);
    if (!on) {
        if (CPostEffectManager* manager = CPostEffectManager::FindInstance()) {
            manager->DisableEffect(CPostEffectManager::EPE_RADIAL_BLUR);
        }
    }
    return 0;
}

// "PostEffect_Enable" (effect name, on): switches "DOF" or "HEIGHTFOG" on or off.
int scriptcommands::PostEffect_Enable(lua_State* state) {
    int32_t id = -1;
    if (CPostEffectManager* manager = AllowedPostEffects(state, id)) {
        if (ScriptFlagArg(state, 2)) {
            manager->EnableEffect(id);
        } else {
            manager->DisableEffect(id);
        }
    }
    return 0;
}

// "PostEffect_SetVar" (effect name, variable, [from,] to [, seconds]): animates a value of a switched-on effect.
// With four arguments the animation starts from the current value, with three it also takes no time; with
// fewer there is nothing to animate.
int scriptcommands::PostEffect_SetVar(lua_State* state) {
    const int count = lua_gettop(state);
    if (count < 3) {
        return 0;
    }
    int32_t id = -1;
    CPostEffectManager* manager = AllowedPostEffects(state, id);
    CPostEffect* effect = manager != nullptr ? manager->GetEnabledEffect(id) : nullptr;
    if (effect == nullptr) {
        return 0;
    }
    float first = kFromCurrentValue;
    float second = ScriptFloatArg(state, 3);
    float third = 0.0f;
    if (count >= 5) {
        first = ScriptFloatArg(state, 3);
        second = ScriptFloatArg(state, 4);
        third = ScriptFloatArg(state, 5);
    } else if (count == 4) {
        third = ScriptFloatArg(state, 4);
    }
    effect->AnimateParameter(ScriptNameArg(state, 2), first, second, third);
    return 0;
}

// "PostEffect_SetParam" (effect name, parameter, values...): "HEIGHTFOG" "FogColor" (c1, c2, c3) sets the fog
// colour, fully opaque; "DOF" "FocusNode" (object id, node name) looks the node up and keeps the focus as it is.
int scriptcommands::PostEffect_SetParam(lua_State* state) {
    int32_t id = -1;
    CPostEffectManager* manager = AllowedPostEffects(state, id);
    if (manager == nullptr) {
        return 0;
    }
    const std::string_view parameter = ScriptTextArg(state, 2);
    if (id == CPostEffectManager::EPE_HEIGHT_FOG && parameter == kFogColorParameter) {
        if (auto* fog = dynamic_cast<CPostEffectHeightFog*>(manager->GetEffect(id))) {
            fog->fogColor = FogChannel(state, 3, 0) | FogChannel(state, 4, 8) | FogChannel(state, 5, 16) | (255u << 24);
        }
    }
    // "DOF" "FocusNode": the depth of field takes nothing from the node, so there is nothing to set.
    return 0;
}

// "SetDSPPreset" (preset name, ramp in seconds: 1 when not given): the sound's reverb preset, where the device
// profile allows reverb.
int scriptcommands::SetDSPPreset(lua_State* state) {
    const DeviceOptions* options = DeviceOptions::GetInstance();
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr && (options == nullptr || options->reverb)) {
        const int32_t ramp = lua_gettop(state) >= 2 ? ScriptIntegerArg(state, 2) : CSoundManager::kDefaultReverbRamp;
        sound->SetReverbPreset(ScriptNameArg(state, 1), ramp);
    }
    return 0;
}

// "Physics_SetUpdateTimeFactor" (factor): every physics step's frame time is multiplied by the factor.
int scriptcommands::Physics_SetUpdateTimeFactor(lua_State* state) {
    if (CPhysicsWorld* physics = CPhysicsWorld::Get()) {
        physics->SetTimeScale(ScriptFloatArg(state, 1));
    }
    return 0;
}

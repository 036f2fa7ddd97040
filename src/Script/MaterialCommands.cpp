// The commands by which level scripts restyle an object's materials through its material behaviour (type
// 148). Each takes the object's level id first and does nothing when the object or its behaviour is missing.
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/CMaterialComponent.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include "vantor/core/vector3d.h"
#include "vantor/video/SColor.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>

namespace {

// The material behaviour of the level's object of the id given as argument 1, or null.
CMaterialComponent* MaterialArg(lua_State* state) {
    CGameObject* object = ScriptLevelObjectArg(state, 1);
    return object != nullptr ? static_cast<CMaterialComponent*>(object->GetComponent(CMaterialComponent::kTypeId))
                             : nullptr;
}

uint32_t ColorChannel(int32_t value) {
    return static_cast<uint32_t>(std::clamp(value, 0, 255));
}

// A channel of 0 to 1 scaled to a byte, truncated; values beyond the range give its ends (not a number gives 0).
uint32_t ColorChannelf(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) {
        return 0;
    }
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

} // namespace

// "GameObject_Material_SetTechnique" (object id, material name, technique name).
int scriptcommands::GameObject_Material_SetTechnique(lua_State* state) {
    if (CMaterialComponent* material = MaterialArg(state)) {
        material->SetTechnique(ScriptTextArg(state, 2), ScriptTextArg(state, 3));
    }
    return 0;
}

// "GameObject_Material_SetParameterFloat" (object id, material name, parameter name, value).
int scriptcommands::GameObject_Material_SetParameterFloat(lua_State* state) {
    if (CMaterialComponent* material = MaterialArg(state)) {
        material->SetParameter(ScriptTextArg(state, 2), ScriptTextArg(state, 3), ScriptFloatArg(state, 4));
    }
    return 0;
}

// "GameObject_Material_SetParameterVector3" (object id, material name, parameter name, x, y, z).
int scriptcommands::GameObject_Material_SetParameterVector3(lua_State* state) {
    if (CMaterialComponent* material = MaterialArg(state)) {
        const vantor::core::vector3df value(ScriptFloatArg(state, 4), ScriptFloatArg(state, 5), ScriptFloatArg(state, 6));
        material->SetParameter(ScriptTextArg(state, 2), ScriptTextArg(state, 3), value);
    }
    return 0;
}

// "GameObject_Material_SetParameterColor" (object id, material name, parameter name, alpha, red, green, blue),
// each 0 to 255.
int scriptcommands::GameObject_Material_SetParameterColor(lua_State* state) {
    if (CMaterialComponent* material = MaterialArg(state)) {
        const vantor::video::SColor color(
            ColorChannel(ScriptIntegerArg(state, 5)), ColorChannel(ScriptIntegerArg(state, 6)),
            ColorChannel(ScriptIntegerArg(state, 7)), ColorChannel(ScriptIntegerArg(state, 4)));
        material->SetParameter(ScriptTextArg(state, 2), ScriptTextArg(state, 3), color);
    }
    return 0;
}

// "GameObject_Material_SetParameterColorf" (object id, material name, parameter name, alpha, red, green, blue),
// each 0 to 1.
int scriptcommands::GameObject_Material_SetParameterColorf(lua_State* state) {
    if (CMaterialComponent* material = MaterialArg(state)) {
        const vantor::video::SColor color(
            ColorChannelf(ScriptFloatArg(state, 5)), ColorChannelf(ScriptFloatArg(state, 6)),
            ColorChannelf(ScriptFloatArg(state, 7)), ColorChannelf(ScriptFloatArg(state, 4)));
        material->SetParameter(ScriptTextArg(state, 2), ScriptTextArg(state, 3), color);
    }
    return 0;
}

// "GameObject_Material_SetParameterAnimatedFloat" (object id, material name, parameter name, from, to,
// duration in milliseconds).
int scriptcommands::GameObject_Material_SetParameterAnimatedFloat(lua_State* state) {
    if (CMaterialComponent* material = MaterialArg(state)) {
        material->SetParameterAnimatedFloat(ScriptTextArg(state, 2), ScriptTextArg(state, 3), ScriptFloatArg(state, 4),
                                            ScriptFloatArg(state, 5), ScriptFloatArg(state, 6) * 0.001f);
    }
    return 0;
}

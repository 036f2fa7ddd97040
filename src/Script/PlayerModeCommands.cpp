// The level-script commands that drive the local player's limited-control mode (switching into it and back
// is in VehicleCommands.cpp). Without a level, a player or the mode's component they change nothing.
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Player/CPlayerLimitedControlComponent.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

#include <string>

namespace {

// The local player's limited-control mode, or null.
CPlayerLimitedControlComponent* LimitedControl() {
    const CLevel* level = GetLevel();
    return level != nullptr ? dynamic_cast<CPlayerLimitedControlComponent*>(level->GetPlayerLimitedControlComponent())
                            : nullptr;
}

} // namespace

// "PlayerLimitedControlStartHang" (object id): the hang onto that object's plane.
int scriptcommands::PlayerLimitedControlStartHang(lua_State* state) {
    CPlayerLimitedControlComponent* limited = LimitedControl();
    if (limited != nullptr) {
        limited->StartHang(GetLevel()->FindObject(ScriptIntegerArg(state, 1)));
    }
    return 0;
}

// "PlayerLimitedControlSetState" (state name).
int scriptcommands::PlayerLimitedControlSetState(lua_State* state) {
    if (CPlayerLimitedControlComponent* limited = LimitedControl()) {
        const std::string name(ScriptTextArg(state, 1));
        limited->SetRigState(name.c_str());
    }
    return 0;
}

// "PlayerLimitedControlUseGravity" (flag).
int scriptcommands::PlayerLimitedControlUseGravity(lua_State* state) {
    if (CPlayerLimitedControlComponent* limited = LimitedControl()) {
        limited->SetUseGravity(ScriptFlagArg(state, 1));
    }
    return 0;
}

// "PlayerLimitedControlSetLimitYaw" (degrees).
int scriptcommands::PlayerLimitedControlSetLimitYaw(lua_State* state) {
    if (CPlayerLimitedControlComponent* limited = LimitedControl()) {
        limited->SetYawLimit(ScriptFloatArg(state, 1));
    }
    return 0;
}

// "PlayerLimitedControlSetLimitPitch" (degrees).
int scriptcommands::PlayerLimitedControlSetLimitPitch(lua_State* state) {
    if (CPlayerLimitedControlComponent* limited = LimitedControl()) {
        limited->SetPitchLimit(ScriptFloatArg(state, 1));
    }
    return 0;
}

// "SetLimitedControlStrafeSpeed" (units per second).
int scriptcommands::SetLimitedControlStrafeSpeed(lua_State* state) {
    if (CPlayerLimitedControlComponent* limited = LimitedControl()) {
        limited->SetStrafeSpeed(ScriptFloatArg(state, 1));
    }
    return 0;
}

// The level-script commands that switch the local player between walking and its special control modes.
// Without a level, a player or the mode's component they change nothing.
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Player/CPlayerControlledFlyComponent.h"
#include "Player/CPlayerLimitedControlComponent.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <string>

#include <lua.hpp>

namespace {

// The walking player component of the local player.
constexpr int32_t kWalkingPlayerTypeId = 42;
// The player's control modes that walking replaces.
constexpr int32_t kPlayerModeTypeIds[] = {CPlayerControlledFlyComponent::kTypeId,
                                          CPlayerLimitedControlComponent::kTypeId};

CGameObject* ModePlayer() {
    CLevel* level = GetLevel();
    return level != nullptr ? level->GetPlayer() : nullptr;
}

// The local player's limited-control mode, or null.
CPlayerLimitedControlComponent* LimitedControl() {
    CGameObject* player = ModePlayer();
    return player != nullptr ? dynamic_cast<CPlayerLimitedControlComponent*>(
                                   player->GetComponent(CPlayerLimitedControlComponent::kTypeId))
                             : nullptr;
}

} // namespace

// "SwitchToPlayerLimitedControl": the walking player off, the limited control on (which stays off where the
// level does not allow it).
int scriptcommands::SwitchToPlayerLimitedControl(lua_State* /*state*/) {
    CPlayerLimitedControlComponent* limited = LimitedControl();
    if (limited == nullptr) {
        return 0;
    }
    if (IComponent* walking = ModePlayer()->GetComponent(kWalkingPlayerTypeId)) {
        walking->SetEnabled(false);
    }
    limited->SetEnabled(true);
    return 0;
}

// "PlayerLimitedControlStartHang" (object id): the hang onto that object's plane.
int scriptcommands::PlayerLimitedControlStartHang(lua_State* state) {
    CPlayerLimitedControlComponent* limited = LimitedControl();
    CLevel* level = GetLevel();
    if (limited != nullptr && level != nullptr) {
        limited->StartHang(level->FindObject(ScriptIntegerArg(state, 1)));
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

// "SwitchToPlayerControlledFly": the walking player off, the controlled descent on.
int scriptcommands::SwitchToPlayerControlledFly(lua_State* /*state*/) {
    CGameObject* player = ModePlayer();
    IComponent* fly = player != nullptr ? player->GetComponent(CPlayerControlledFlyComponent::kTypeId) : nullptr;
    if (fly == nullptr) {
        return 0;
    }
    if (IComponent* walking = player->GetComponent(kWalkingPlayerTypeId)) {
        walking->SetEnabled(false);
    }
    fly->SetEnabled(true);
    return 0;
}

// "SwitchToPlayerOnFoot": every control mode off, the walking player on.
int scriptcommands::SwitchToPlayerOnFoot(lua_State* /*state*/) {
    CGameObject* player = ModePlayer();
    if (player == nullptr) {
        return 0;
    }
    for (const int32_t typeId : kPlayerModeTypeIds) {
        if (IComponent* mode = player->GetComponent(typeId)) {
            mode->SetEnabled(false);
        }
    }
    if (IComponent* walking = player->GetComponent(kWalkingPlayerTypeId)) {
        walking->SetEnabled(true);
    }
    return 0;
}

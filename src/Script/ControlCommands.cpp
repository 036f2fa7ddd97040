// The commands that set the player's controls and the HUD: bullet time, the control sensitivity, the
// attraction direction, the on-screen controls of the current scheme, the items and weapons selectors, the
// HUD and its indicator, and the quick-time events. The controls and the HUD live in the level's interface
// (ILevelUi); without one these commands change only what the level keeps itself.
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Player/IPlayerHost.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

namespace {

ILevelUi* ControlsUi() {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetUi() : nullptr;
}

int EnableRole(lua_State* state, ILevelUi::EControlRole role) {
    if (ILevelUi* ui = ControlsUi()) {
        ui->EnableControl(role, ScriptFlagArg(state, 1));
    }
    return 0;
}

} // namespace

// "StartBulletTime" (duration in ms, factor): not while the player skips a cut-scene.
int scriptcommands::StartBulletTime(lua_State* state) {
    const CLevel* level = GetLevel();
    IPlayerHost* host = GetPlayerHost();
    if (level == nullptr || level->GetSkipRequest() != 0 || host == nullptr) {
        return 0;
    }
    host->StartBulletTime(ScriptIntegerArg(state, 1), ScriptFloatArg(state, 2));
    return 0;
}

// "SetControlSensitivity" (value).
int scriptcommands::SetControlSensitivity(lua_State* state) {
    if (IPlayerHost* host = GetPlayerHost()) {
        host->SetControlSensitivity(ScriptFloatArg(state, 1));
    }
    return 0;
}

// "GetControlSensitivity": the settings' control sensitivity.
int scriptcommands::GetControlSensitivity(lua_State* state) {
    lua_pushnumber(state, PlayerControlSensitivity());
    return 1;
}

// "SetAttractionDirection" (x, y, z).
int scriptcommands::SetAttractionDirection(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->SetAttractionDirection({ScriptFloatArg(state, 1), ScriptFloatArg(state, 2), ScriptFloatArg(state, 3)});
    }
    return 0;
}

// "Enable...Control" (on): one control of the current view's scheme.
int scriptcommands::EnableMoveControl(lua_State* state) {
    return EnableRole(state, ILevelUi::CONTROL_MOVE);
}
int scriptcommands::EnableRotateControl(lua_State* state) {
    return EnableRole(state, ILevelUi::CONTROL_ROTATE);
}
int scriptcommands::EnableShootControl(lua_State* state) {
    return EnableRole(state, ILevelUi::CONTROL_SHOOT);
}
int scriptcommands::EnableShootSecondControl(lua_State* state) {
    return EnableRole(state, ILevelUi::CONTROL_SHOOT_SECOND);
}
int scriptcommands::EnableJumpControl(lua_State* state) {
    return EnableRole(state, ILevelUi::CONTROL_JUMP);
}
int scriptcommands::EnableIronSightControl(lua_State* state) {
    return EnableRole(state, ILevelUi::CONTROL_IRON_SIGHT);
}
int scriptcommands::EnableRushControl(lua_State* state) {
    return EnableRole(state, ILevelUi::CONTROL_RUSH);
}
int scriptcommands::EnablePowersControl(lua_State* state) {
    return EnableRole(state, ILevelUi::CONTROL_POWERS);
}

// "EnableItemsControl" (on): the items selector and the HUD's grenade button.
int scriptcommands::EnableItemsControl(lua_State* state) {
    if (ILevelUi* ui = ControlsUi()) {
        ui->EnableItemsControl(ScriptFlagArg(state, 1));
    }
    return 0;
}

// "EnableWeaponsControl" (on): the weapons selector and the HUD's weapon parts.
int scriptcommands::EnableWeaponsControl(lua_State* state) {
    if (ILevelUi* ui = ControlsUi()) {
        ui->EnableWeaponsControl(ScriptFlagArg(state, 1));
    }
    return 0;
}

// "EnableHud" (on): the HUD and the level's HUD-visible flag.
int scriptcommands::EnableHud(lua_State* state) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    const bool shown = ScriptFlagArg(state, 1);
    if (ILevelUi* ui = level->GetUi()) {
        ui->ShowHud(shown);
    }
    level->SetHudVisible(shown);
    return 0;
}

// "EnableJetPackIndicator" (on): the HUD's indicator object.
int scriptcommands::EnableJetPackIndicator(lua_State* state) {
    if (ILevelUi* ui = ControlsUi()) {
        ui->ShowHudIndicator(ScriptFlagArg(state, 1));
    }
    return 0;
}

// "QTEStart" (gesture name): a quick-time event.
int scriptcommands::QTEStart(lua_State* state) {
    if (ILevelUi* ui = ControlsUi()) {
        ui->StartQte(ScriptTextArg(state, 1));
    }
    return 0;
}

// "QTEStop": the event stops waiting and the slow-time segments go.
int scriptcommands::QTEStop(lua_State* /*state*/) {
    if (ILevelUi* ui = ControlsUi()) {
        ui->StopQte();
    }
    return 0;
}

// "QTEAddSlowTime" (target time scale, milliseconds): one more slow-time segment.
int scriptcommands::QTEAddSlowTime(lua_State* state) {
    if (ILevelUi* ui = ControlsUi()) {
        ui->AddQteSlowTime(ScriptFloatArg(state, 1), ScriptFloatArg(state, 2));
    }
    return 0;
}

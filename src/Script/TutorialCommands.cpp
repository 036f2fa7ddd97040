// The commands by which level scripts run the tutorial: tutorial mode, its steps and the control locks.
#include "Level/CLevel.h"
#include "Level/CTutorialStep.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

namespace {

// Starts a step of the kind; reads the integer and the flag only for the kinds started with them.
int StartStep(lua_State* state, CTutorialStep::EKind kind, bool withValue, bool withFlag) {
    if (CLevel* level = GetLevel()) {
        level->StartTutorialStep(kind, withValue ? ScriptIntegerArg(state, 1) : 0, withFlag && ScriptFlagArg(state, 2));
    }
    return 0;
}

} // namespace

// "StartTutorial" (): tutorial mode, with everything the player controls switched off.
int scriptcommands::StartTutorial(lua_State* /*state*/) {
    if (CLevel* level = GetLevel()) {
        level->StartTutorial();
    }
    return 0;
}

// "EndTutorial" (): out of tutorial mode, the controls on again.
int scriptcommands::EndTutorial(lua_State* /*state*/) {
    if (CLevel* level = GetLevel()) {
        level->EndTutorial();
    }
    return 0;
}

// "StopTutorial" (): no current step; the controls stay as they are.
int scriptcommands::StopTutorial(lua_State* /*state*/) {
    if (CLevel* level = GetLevel()) {
        level->ClearTutorialHint();
    }
    return 0;
}

// "StartJeepTutorial" and "StartMechTutorial" (): the vehicle's lesson locks turning, moving and both shots.
int scriptcommands::StartVehicleTutorial(lua_State* /*state*/) {
    if (CLevel* level = GetLevel()) {
        level->LockVehicleTutorialControls();
    }
    return 0;
}

// "StopHudEffect" (name): reads its argument and changes nothing.
int scriptcommands::StopHudEffect(lua_State* state) {
    static_cast<void>(ScriptTextArg(state, 1));
    return 0;
}

int scriptcommands::StartRotateTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_ROTATE, false, false);
}
int scriptcommands::StartMoveTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_MOVE, false, false);
}
int scriptcommands::StartJumpTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_JUMP, true, false);
}
int scriptcommands::StartShootTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_SHOOT, true, false);
}
int scriptcommands::StartReloadTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_RELOAD, true, false);
}
int scriptcommands::StartChangeWeaponTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_CHANGE_WEAPON, true, false);
}
int scriptcommands::StartShieldTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_SHIELD, false, false);
}
int scriptcommands::StartGrenadeTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_GRENADE, true, true);
}
int scriptcommands::StartDetonateTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_DETONATE, false, false);
}
int scriptcommands::StartRushTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_RUSH, true, false);
}
int scriptcommands::StartIronSightTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_IRON_SIGHT, true, false);
}
int scriptcommands::StartSpecialPowerTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_SPECIAL_POWER, true, true);
}
int scriptcommands::StartJeepMachineGunTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_JEEP_MACHINE_GUN, true, false);
}
int scriptcommands::StartJeepRocketTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_JEEP_ROCKET, true, false);
}
int scriptcommands::StartMechMachineGunTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_MECH_MACHINE_GUN, true, false);
}
int scriptcommands::StartMechRocketTutorial(lua_State* state) {
    return StartStep(state, CTutorialStep::KIND_MECH_ROCKET, true, false);
}

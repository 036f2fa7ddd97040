// The commands that switch the local player's settings and effects: the safe jump, the landing sounds the
// underwater commands play, the jump limit and damage factor, the rush, the jetpack's thrust, the damage
// blood, the arms' distortion and the quick-time event's shot. Each does nothing without the level, its
// player or the behaviour it sets.
#include "Level/CLevel.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

namespace {

PlayerComponent* SettingsPlayerComponent() {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetPlayerComponent() : nullptr;
}

} // namespace

// "EnableSafeJump" (): the player's safe-jump flag.
int scriptcommands::EnableSafeJump(lua_State* /*state*/) {
    if (PlayerComponent* player = SettingsPlayerComponent()) {
        player->SetSafeJump(true);
    }
    return 0;
}

// "EnterUnderwater" (): the landing sound of the current fall, unless one plays already.
int scriptcommands::EnterUnderwater(lua_State* /*state*/) {
    if (PlayerComponent* player = SettingsPlayerComponent()) {
        player->PlayLandingSound();
    }
    return 0;
}

// "ExitUnderwater" (): a landing sound that plays is cut off by its interruption sound.
int scriptcommands::ExitUnderwater(lua_State* /*state*/) {
    if (PlayerComponent* player = SettingsPlayerComponent()) {
        player->InterruptLandingSound();
    }
    return 0;
}

// "PlayerSetJumpLimit" (value).
int scriptcommands::PlayerSetJumpLimit(lua_State* state) {
    if (PlayerComponent* player = SettingsPlayerComponent()) {
        player->SetJumpLimit(ScriptFloatArg(state, 1));
    }
    return 0;
}

// "PlayerSetJumpDamageFactor" (value).
int scriptcommands::PlayerSetJumpDamageFactor(lua_State* state) {
    if (PlayerComponent* player = SettingsPlayerComponent()) {
        player->SetJumpDamageFactor(ScriptFloatArg(state, 1));
    }
    return 0;
}

// "PlayerEnableRush" (flag): whether the player may sprint.
int scriptcommands::PlayerEnableRush(lua_State* state) {
    if (PlayerComponent* player = SettingsPlayerComponent()) {
        player->SetSprintAllowed(ScriptFlagArg(state, 1));
    }
    return 0;
}

// "EnablePlayerJetpackAcc" (flag): whether jetpack flight gives thrust.
int scriptcommands::EnablePlayerJetpackAcc(lua_State* state) {
    if (PlayerComponent* player = SettingsPlayerComponent()) {
        player->SetJetpackThrustEnabled(ScriptFlagArg(state, 1));
    }
    return 0;
}

// "EnablePlayerDamageBlood" (flag): the player base's damage-blood flag.
int scriptcommands::EnablePlayerDamageBlood(lua_State* state) {
    const CLevel* level = GetLevel();
    auto* base = level != nullptr ? static_cast<PlayerBaseComponent*>(level->GetPlayerBaseComponent()) : nullptr;
    if (base != nullptr) {
        base->SetBloodEnabled(ScriptFlagArg(state, 1));
    }
    return 0;
}

// "Test_distort_start" (): the distortion pack on the weapon in hand (where the device shows it).
int scriptcommands::Test_distort_start(lua_State* /*state*/) {
    PlayerComponent* player = SettingsPlayerComponent();
    const CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr;
    if (weapons != nullptr) {
        player->SetArmsDistort(weapons->GetCurrentWeaponObject());
    }
    return 0;
}

// "Test_distort_stop" (): the distorted object's previous pack back.
int scriptcommands::Test_distort_stop(lua_State* /*state*/) {
    if (PlayerComponent* player = SettingsPlayerComponent()) {
        player->ClearArmsDistort();
    }
    return 0;
}

// "Test_change_blend" (target, ms): the distortion blend moves to the target over ms, at once below 1 ms.
int scriptcommands::Test_change_blend(lua_State* state) {
    if (PlayerComponent* player = SettingsPlayerComponent()) {
        player->SetDistortBlend(ScriptFloatArg(state, 1), ScriptIntegerArg(state, 2));
    }
    return 0;
}

// "QTE_Fire" (flag, not used): the quick-time event's shot takes one round from the weapon in hand.
int scriptcommands::QTE_Fire(lua_State* /*state*/) {
    PlayerComponent* player = SettingsPlayerComponent();
    const CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr;
    if (CWeaponComponent* weapon = weapons != nullptr ? weapons->GetCurrentWeapon() : nullptr) {
        weapon->TakeRound();
    }
    return 0;
}

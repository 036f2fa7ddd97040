// The special-power commands of level scripts: unlocking, locking, selecting and firing the local player's
// powers by name. An unknown name or a level without a local player does nothing.
#include "Level/CLevel.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/PlayerComponent.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include <lua.hpp>

namespace {

CSpecialPowersComponent* LocalPowers() {
    const CLevel* level = GetLevel();
    const PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
    return player != nullptr ? player->GetSpecialPowers() : nullptr;
}

// The power slot the first argument names, -1 (logged) when none.
int PowerSlotArg(lua_State* state, const CSpecialPowersComponent& powers) {
    const int slot = powers.FindPowerByName(ScriptNameArg(state, 1), true);
    if (slot < 0) {
        ScriptReportUnknownName(state, 1, "power");
    }
    return slot;
}

} // namespace

// "UnlockSpecialPower" (name).
int scriptcommands::UnlockSpecialPower(lua_State* state) {
    if (CSpecialPowersComponent* powers = LocalPowers()) {
        powers->UnlockPower(PowerSlotArg(state, *powers));
    }
    return 0;
}

// "LockSpecialPower" (name).
int scriptcommands::LockSpecialPower(lua_State* state) {
    if (CSpecialPowersComponent* powers = LocalPowers()) {
        powers->LockPower(PowerSlotArg(state, *powers));
    }
    return 0;
}

// "UseSpecialPower" (name): selects the power when it is unlocked.
int scriptcommands::UseSpecialPower(lua_State* state) {
    if (CSpecialPowersComponent* powers = LocalPowers()) {
        powers->SelectPower(PowerSlotArg(state, *powers));
    }
    return 0;
}

// "FireSpecialPower" (name): selects the power and starts it, whatever its cooldown and cost.
int scriptcommands::FireSpecialPower(lua_State* state) {
    CSpecialPowersComponent* powers = LocalPowers();
    if (powers == nullptr) {
        return 0;
    }
    const int slot = PowerSlotArg(state, *powers);
    if (slot < 0) {
        return 0;
    }
    powers->SelectPower(slot);
    powers->ActivatePower(true);
    return 0;
}

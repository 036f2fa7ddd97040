// The commands that unlock, lock and select the local player's weapons and give ammunition. Weapons are
// named by their weapon object's name; an unknown name, or no local player, changes nothing.
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Player/CPowerUpComponent.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <strings.h>

namespace {

// The weapon's ammunition gain on the interface's pick-up display, for as long as a pick-up shows it.
void ShowAmmoGain(int32_t weaponId, int gained) {
    const CLevel* level = GetLevel();
    if (ILevelUi* ui = level != nullptr ? level->GetUi() : nullptr) {
        ui->ShowTimedIcon(-1, weaponId, gained, CPowerUpComponent::kIconMs);
    }
}

// The throwables "GiveAmmo" knows besides the weapons, by item type.
struct SThrowableName {
    const char* name;
    int32_t itemType;
};
constexpr SThrowableName kThrowableNames[] = {
    {"grenade", CSpecialPowersComponent::kItemGrenade},
    {"mine", CSpecialPowersComponent::kItemMine},
};

PlayerComponent* WeaponScriptPlayer() {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetPlayerComponent() : nullptr;
}

CWeaponManager* LocalWeapons() {
    const PlayerComponent* player = WeaponScriptPlayer();
    return player != nullptr ? player->GetWeaponManager() : nullptr;
}

// The inventory index of the weapon named by argument 1, or -1 (logged).
int WeaponArg(lua_State* state, const CWeaponManager& weapons) {
    const int index = weapons.FindWeaponByName(ScriptNameArg(state, 1));
    if (index < 0) {
        ScriptReportUnknownName(state, 1, "weapon");
    }
    return index;
}

// The item type of a throwable's name (case ignored); -1 for other names.
int32_t ThrowableType(const char* name) {
    for (const SThrowableName& entry : kThrowableNames) {
        if (strcasecmp(entry.name, name) == 0) {
            return entry.itemType;
        }
    }
    return -1;
}

void GiveThrowables(lua_State* state, const char* name, int32_t amount) {
    const int32_t type = ThrowableType(name);
    const PlayerComponent* player = WeaponScriptPlayer();
    CSpecialPowersComponent* powers = player != nullptr ? player->GetSpecialPowers() : nullptr;
    if (type < 0) {
        ScriptReportUnknownName(state, 1, "weapon or throwable");
    }
    if (type < 0 || powers == nullptr) {
        return;
    }
    const int slot = powers->FindItemSlot(type);
    if (slot >= 0) {
        powers->AddItems(slot, amount);
    }
}

} // namespace

// "UnlockWeapon" and "LockWeapon" (weapon name): gives or takes the weapon of the inventory.
int scriptcommands::UnlockWeapon(lua_State* state) {
    CWeaponManager* weapons = LocalWeapons();
    const int index = weapons != nullptr ? WeaponArg(state, *weapons) : -1;
    if (index >= 0) {
        weapons->SetWeaponAvailable(index, true);
    }
    return 0;
}

int scriptcommands::LockWeapon(lua_State* state) {
    CWeaponManager* weapons = LocalWeapons();
    const int index = weapons != nullptr ? WeaponArg(state, *weapons) : -1;
    if (index >= 0) {
        weapons->SetWeaponAvailable(index, false);
    }
    return 0;
}

// "UseWeapon" (weapon name): the weapon manager switches to it at its next update.
int scriptcommands::UseWeapon(lua_State* state) {
    CWeaponManager* weapons = LocalWeapons();
    const int index = weapons != nullptr ? WeaponArg(state, *weapons) : -1;
    if (index >= 0) {
        weapons->RequestSwitch(index, 0);
    }
    return 0;
}

// "GiveAmmo" (weapon or throwable name, amount): adds to the reserve of the weapon's first fire mode (within
// its capacity; a negative amount takes away, down to 0), shows a gain on the pick-up display and makes the
// weapon available; a weapon that could not be used before and comes after the current one in the slot list
// is switched to. A name that is no weapon adds grenades or mines (within their maximum; a negative amount
// adds none).
int scriptcommands::GiveAmmo(lua_State* state) {
    CWeaponManager* weapons = LocalWeapons();
    if (weapons == nullptr) {
        return 0;
    }
    const char* name = ScriptNameArg(state, 1);
    const int32_t amount = ScriptIntegerArg(state, 2);
    const int index = weapons->FindWeaponByName(name);
    if (index < 0) {
        GiveThrowables(state, name, amount);
        return 0;
    }
    CWeaponComponent* weapon = weapons->GetInventory()[static_cast<size_t>(index)].weapon;
    if (weapon == nullptr) {
        return 0;
    }
    const bool wasUnusable = !weapons->IsWeaponAvailable(index) || !weapon->HasAmmo();
    // A negative amount on an unlimited reserve (-1) must not make it limited. The sum saturates, the
    // weapon keeps it within its capacity, and a negative amount takes ammunition away down to 0; only a
    // gain shows on the pick-up display.
    const int reserve = weapon->GetReserve(0);
    const int32_t weaponId = weapons->GetInventory()[static_cast<size_t>(index)].id;
    if (reserve >= 0) {
        const auto wanted = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{reserve} + amount, 0, std::numeric_limits<int32_t>::max()));
        const int gained = weapon->SetReserve(wanted, 0);
        if (gained >= 0) {
            ShowAmmoGain(weaponId, gained);
        }
    }
    weapons->SetWeaponAvailable(index, true);
    if (!wasUnusable) {
        return 0;
    }
    const int slot = weapons->FindSlot(weaponId);
    if (slot > weapons->GetCurrentSlot()) {
        weapons->RequestSwitch(index, 0);
    }
    return 0;
}

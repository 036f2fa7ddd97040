/*
 * Gives the menu scripts their commands for the multiplayer armory, the coin balance and the coin
 * packs. A command reads its arguments from the Lua state, asks the multiplayer manager, the game
 * or the store, pushes the answer and returns the number of results. A missing object leads to a
 * neutral answer instead of a script error. Buying runs over several calls that share one
 * selection: a script stores it, reads its price and name, and then marks it purchased, which
 * clears it. RegisterArmoryCommands makes the whole table known to the script host.
 */
#include "Screens/MenuArmoryCommands.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpArmoryTables.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Progress/CPlayerStats.h"
#include "Screens/MenuCommandTable.h"
#include "Screens/MenuScriptArgs.h"
#include "Store/CInAppStoreController.h"

#include "bkf/DataTextFormat.h"

#include <algorithm>
#include <array>
#include <string>

// Named as well as unnamed: the helpers share a generated source with the other files of the game.
namespace armorycommands {
namespace {

// The unlock text: string 1136 with the level as its one number, made in a buffer of 100 bytes.
constexpr int32_t kUnlockText = 1136;
constexpr size_t kUnlockTextCapacity = 100;
// The name of the item about to be bought, asked as a question, made in a buffer of 128 bytes.
constexpr size_t kSelectionNameCapacity = 128;

// A read-only view for the queries; the commands that change the manager fetch it through
// GameMpManager::Get themselves.
const GameMpManager* Manager() {
    return GameMpManager::Get();
}

// The string id of a "STR_" key; -1 without one.
int32_t StringIdOfKey(const vantor::core::stringc& key) {
    // A result of -1 can therefore mean a missing game as well as a missing text.
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetStringByKey(key.c_str()) : -1;
}

// A missing format is treated as an empty one, so the script receives a string in that case too
// and not nil.
int PushUnlockText(lua_State* state, int32_t level) {
    const CGame* game = GetGameIfCreated();
    const char* format = game != nullptr ? game->GetString(kUnlockText) : nullptr;
    std::string text = bkf::FormatDataText(format != nullptr ? format : "", {level});
    // The capacity counts the terminator, so a text of 100 characters is already too long and
    // keeps its first 99.
    if (text.size() >= kUnlockTextCapacity) {
        text.resize(kUnlockTextCapacity - 1);
    }
    lua_pushstring(state, text.c_str());
    return 1;
}

// Pushes five numbers even without values, as zeros, so a script that takes five results finds a
// number in each. The return value must match the count pushed, or Lua would hand over the wrong
// results.
int PushCharacteristics(lua_State* state, const std::array<float, 5>* values) {
    for (size_t i = 0; i < 5; ++i) {
        lua_pushnumber(state, values != nullptr ? (*values)[i] : 0.0f);
    }
    return 5;
}

// A list's size as a script integer; 0 without the list.
template <class Rows> int32_t CountOf(const Rows* rows) {
    return rows != nullptr ? static_cast<int32_t>(rows->size()) : 0;
}

// The script's weapon category as a table kind: anything above 1 is the secondary table, -1 for a negative one.
int32_t WeaponKind(lua_State* state) {
    const int32_t category = MenuIntegerArg(state, 1);
    // Category 3 becomes 1 and -2 becomes -1; the callers must turn the -1 away before they choose
    // a table.
    return category < 0 ? -1 : std::min(category, 1);
}

int GetNumWeapons(lua_State* state) {
    const GameMpManager* manager = Manager();
    const int32_t kind = WeaponKind(state);
    if (manager == nullptr || kind < 0) {
        return PushMenuInteger(state, 0);
    }
    const MpConstArmoryTables tables = manager->GetArmoryTables();
    // The kind can only be 0 or 1 here, as WeaponKind caps it and the negative case has returned.
    // A missing table ends as a count of 0 in CountOf.
    const CComponentMPUnlockTableWeapons* table = kind == 0 ? tables.primaryWeapons : tables.secondaryWeapons;
    return PushMenuInteger(state, CountOf(mp_armory::RowsOf(table, &CComponentMPUnlockTableWeapons::weapons)));
}

// The weapon entry of the script's category (0 primary, 1 secondary, anything above 1 the secondary) and index;
// null for a negative category, a missing table or an index outside it.
const CContainerWeapon__* Weapon(lua_State* state) {
    const int32_t kind = WeaponKind(state);
    const GameMpManager* manager = Manager();
    if (manager == nullptr || kind < 0) {
        return nullptr;
    }
    return manager->GetWeaponEntry(kind, MenuIntegerArg(state, 2));
}

// The queries below share these fallbacks: without an entry, icon frames and string ids are -1,
// while prices and required levels are 0.
int GetWeaponIconFrame(lua_State* state) {
    const CContainerWeapon__* weapon = Weapon(state);
    return PushMenuInteger(state, weapon != nullptr ? weapon->iconFrame : -1);
}

// The record holds a text key, not an id, so the key is looked up at each call. The script gets -1
// for a missing weapon and for a key that could not be resolved.
int GetWeaponStringId(lua_State* state) {
    const CContainerWeapon__* weapon = Weapon(state);
    return PushMenuInteger(state, weapon != nullptr ? StringIdOfKey(weapon->nameKey) : -1);
}

int GetWeaponCharacteristics(lua_State* state) {
    const CContainerWeapon__* weapon = Weapon(state);
    // The pointer leads into the weapon's own record and is used only while the five numbers are
    // pushed.
    return PushCharacteristics(state, weapon != nullptr ? &weapon->characteristics : nullptr);
}

int GetWeaponPrice(lua_State* state) {
    const CContainerWeapon__* weapon = Weapon(state);
    return PushMenuInteger(state, weapon != nullptr ? weapon->price : 0);
}

// Without a weapon the text is still made, with level 0, so the script cannot tell a bad index
// from this answer.
int GetWeaponUnlockString(lua_State* state) {
    const CContainerWeapon__* weapon = Weapon(state);
    return PushUnlockText(state, weapon != nullptr ? weapon->requiredLevel : 0);
}

// Gives two results, the number first and then the text.
int GetWeaponPreviewDetails(lua_State* state) {
    const CContainerWeapon__* weapon = Weapon(state);
    lua_pushinteger(state, weapon != nullptr ? weapon->previewNumber : 0);
    if (weapon != nullptr) {
        lua_pushstring(state, weapon->previewText.c_str());
    } else {
        // The nil holds the text's place, so that the two results promised by the return value are
        // on the stack.
        lua_pushnil(state);
    }
    return 2;
}

// Two things can be missing, the manager and the add-on table; both give 0, the second one through
// CountOf.
int GetNumAddOns(lua_State* state) {
    const GameMpManager* manager = Manager();
    return PushMenuInteger(state, manager != nullptr
                                      ? CountOf(mp_armory::RowsOf(manager->GetArmoryTables().addOns,
                                                                  &CComponentMPUnlockTableAddOns::addOns))
                                      : 0);
}

// The add-on at the script's second argument (the first is not used); null outside the table.
const CContainerAddOn* AddOn(lua_State* state) {
    const GameMpManager* manager = Manager();
    return manager != nullptr ? manager->GetAddOn(MenuIntegerArg(state, 2)) : nullptr;
}

int GetAddOnIconFrame(lua_State* state) {
    const CContainerAddOn* addOn = AddOn(state);
    return PushMenuInteger(state, addOn != nullptr ? addOn->iconFrame : -1);
}

// As with weapons, the name is kept as a key and turned into a string id here; the script gets the
// id and not the text.
int GetAddOnNameStringId(lua_State* state) {
    const CContainerAddOn* addOn = AddOn(state);
    return PushMenuInteger(state, addOn != nullptr ? StringIdOfKey(addOn->nameKey) : -1);
}

int GetAddOnDescriptionStringId(lua_State* state) {
    const CContainerAddOn* addOn = AddOn(state);
    return PushMenuInteger(state, addOn != nullptr ? StringIdOfKey(addOn->descriptionKey) : -1);
}

int GetAddOnPrice(lua_State* state) {
    const CContainerAddOn* addOn = AddOn(state);
    return PushMenuInteger(state, addOn != nullptr ? addOn->price : 0);
}

int GetAddOnUnlockString(lua_State* state) {
    const CContainerAddOn* addOn = AddOn(state);
    return PushUnlockText(state, addOn != nullptr ? addOn->requiredLevel : 0);
}

// Add-ons carry the same five values as weapons, in an array of the same type, so both go through
// PushCharacteristics.
int GetAddOnCharacteristics(lua_State* state) {
    const CContainerAddOn* addOn = AddOn(state);
    return PushCharacteristics(state, addOn != nullptr ? &addOn->characteristics : nullptr);
}

// Items and perks: the manager gives the first record for a bad index, null without a table.
const CContainerItem* Item(lua_State* state) {
    const GameMpManager* manager = Manager();
    // Items have no category, so the index is the script's first argument, where weapons and
    // add-ons take it from the second.
    return manager != nullptr ? manager->GetItem(MenuIntegerArg(state, 1)) : nullptr;
}

// Scripts should keep their item indices below this count, since a bad index is answered with the
// first item's data and not with an error.
int GetNumItems(lua_State* state) {
    const GameMpManager* manager = Manager();
    return PushMenuInteger(state, manager != nullptr ? manager->GetItemCount() : 0);
}

int GetItemIconFrame(lua_State* state) {
    const CContainerItem* item = Item(state);
    return PushMenuInteger(state, item != nullptr ? item->iconFrame : -1);
}

int GetItemNameStringId(lua_State* state) {
    const CContainerItem* item = Item(state);
    return PushMenuInteger(state, item != nullptr ? StringIdOfKey(item->nameKey) : -1);
}

int GetItemDescriptionStringId(lua_State* state) {
    const CContainerItem* item = Item(state);
    return PushMenuInteger(state, item != nullptr ? StringIdOfKey(item->descriptionKey) : -1);
}

int GetItemPrice(lua_State* state) {
    const CContainerItem* item = Item(state);
    return PushMenuInteger(state, item != nullptr ? item->price : 0);
}

// The level comes from the item's record; only a null item, and not a bad index, leads to level 0.
int GetItemUnlockString(lua_State* state) {
    const CContainerItem* item = Item(state);
    return PushUnlockText(state, item != nullptr ? item->requiredLevel : 0);
}

// The perk at the script's argument of that position.
const CContainerPerk* Perk(lua_State* state, int argument) {
    const GameMpManager* manager = Manager();
    return manager != nullptr ? manager->GetPerk(MenuIntegerArg(state, argument)) : nullptr;
}

// The bound for perk indices. As with items, an index outside it reads as the first perk.
int GetNumPerks(lua_State* state) {
    const GameMpManager* manager = Manager();
    return PushMenuInteger(state, manager != nullptr ? manager->GetPerkCount() : 0);
}

int GetPerkIconFrame(lua_State* state) {
    const CContainerPerk* perk = Perk(state, 2);
    return PushMenuInteger(state, perk != nullptr ? perk->iconFrame : -1);
}

int GetPerkNameStringId(lua_State* state) {
    const CContainerPerk* perk = Perk(state, 2);
    return PushMenuInteger(state, perk != nullptr ? StringIdOfKey(perk->nameKey) : -1);
}

int GetPerkDescriptionStringId(lua_State* state) {
    const CContainerPerk* perk = Perk(state, 2);
    return PushMenuInteger(state, perk != nullptr ? StringIdOfKey(perk->descriptionKey) : -1);
}

int GetParamForPerkDescription(lua_State* state) {
    // The index is the first argument here, while the other perk commands read it from the second;
    // this is why Perk takes the position.
    const CContainerPerk* perk = Perk(state, 1);
    const GameMpManager* manager = Manager();
    // The value is looked up by the perk's own id and not by its index in the table. The cast
    // drops any fraction, so 12.9 would reach the script as 12.
    return PushMenuInteger(
        state, perk != nullptr && manager != nullptr ? static_cast<int32_t>(manager->GetPerkValue(perk->perkId)) : 0);
}

int GetPerkPrice(lua_State* state) {
    const CContainerPerk* perk = Perk(state, 2);
    return PushMenuInteger(state, perk != nullptr ? perk->price : 0);
}

int GetPerkUnlockString(lua_State* state) {
    const CContainerPerk* perk = Perk(state, 2);
    return PushUnlockText(state, perk != nullptr ? perk->requiredLevel : 0);
}

// Asks for the price by category and index, both from the script, through the same manager call
// that GetSelectionPrice makes for the stored selection.
int GetkillchainPrice(lua_State* state) {
    const GameMpManager* manager = Manager();
    return PushMenuInteger(
        state, manager != nullptr ? manager->GetSelectionPrice(MenuIntegerArg(state, 1), MenuIntegerArg(state, 2)) : 0);
}

// The level is asked by category and index and put into the same text as for weapons, items and
// perks; without a manager it is 0.
int GetKillchainUnlockString(lua_State* state) {
    const GameMpManager* manager = Manager();
    return PushUnlockText(
        state,
        manager != nullptr ? manager->GetSelectionUnlockLevel(MenuIntegerArg(state, 1), MenuIntegerArg(state, 2)) : 0);
}

// Judges the category and index passed as arguments, not the stored selection, so a script can ask
// about an entry before choosing it. Without a manager the answer is false.
int IsArmorySelectionUnlocked(lua_State* state) {
    const GameMpManager* manager = Manager();
    lua_pushboolean(state, manager != nullptr &&
                               manager->IsSelectionUnlocked(MenuIntegerArg(state, 1), MenuIntegerArg(state, 2)));
    return 1;
}

// Like the unlocked test, this works on the two arguments and leaves the stored selection as it
// is.
int IsArmorySelectionPurchased(lua_State* state) {
    const GameMpManager* manager = Manager();
    lua_pushboolean(state, manager != nullptr &&
                               manager->IsSelectionPurchased(MenuIntegerArg(state, 1), MenuIntegerArg(state, 2)));
    return 1;
}

// Replaces the earlier selection without checking the new one. The price, name and purchase
// commands work on this pair until it is replaced or cleared, so this call has to come before
// them.
int SetArmorySelectionToPurchase(lua_State* state) {
    ArmorySelection() = {MenuIntegerArg(state, 1), MenuIntegerArg(state, 2)};
    return 0;
}

// Takes no script arguments: the price is that of the pair last stored by
// SetArmorySelectionToPurchase.
int GetSelectionPrice(lua_State* state) {
    const GameMpManager* manager = Manager();
    const SArmorySelection& selection = ArmorySelection();
    return PushMenuInteger(state,
                           manager != nullptr ? manager->GetSelectionPrice(selection.category, selection.index) : 0);
}

// The selection's name as a question ("name?"); the question mark alone for a category without names. The name
// is copied, never read as a format, and cut so that the whole fits its buffer.
int GetSelectionNameString(lua_State* state) {
    const GameMpManager* manager = Manager();
    const SArmorySelection& selection = ArmorySelection();
    const char* name =
        manager != nullptr ? manager->GetSelectionNameText(selection.category, selection.index) : nullptr;
    std::string text = name != nullptr ? name : "";
    text += '?';
    // The mark is counted as well: a name of 126 characters keeps it, 127 in all, while one of 127
    // makes 128 and is cut back to the name alone.
    if (text.size() >= kSelectionNameCapacity) {
        text.resize(kSelectionNameCapacity - 1);
    }
    lua_pushstring(state, text.c_str());
    return 1;
}

// Marks the selection purchased when there is one; the selection is cleared in every case.
int SetArmorySelectionPurchased(lua_State*) {
    // A reference to the shared selection, not a copy; the reset at the end would otherwise leave
    // the stored pair in place.
    SArmorySelection& selection = ArmorySelection();
    GameMpManager* manager = GameMpManager::Get();
    // Either part at -1 means that nothing is selected, so both must be set before the manager is
    // told.
    if (manager != nullptr && selection.category != -1 && selection.index != -1) {
        manager->SetSelectionPurchased(selection.category, selection.index);
    }
    selection = {};
    return 0;
}

int GetCoinsCount(lua_State* state) {
    const CGame* game = GetGameIfCreated();
    return PushMenuInteger(state, game != nullptr ? game->GetCoinsCount() : 0);
}

// The argument is a change to the balance and not the new balance. Nothing is returned, so a
// script that shows the balance has to ask GetCoinsCount again.
int ModifyCoinsCount(lua_State* state) {
    if (CGame* game = GetGameIfCreated()) {
        game->ModifyCoinsCount(MenuIntegerArg(state, 1));
    }
    return 0;
}

// Null without a game, and the game's own pointer may be null too, so the callers test the result
// before use.
CInAppStoreController* Store() {
    const CGame* game = GetGameIfCreated();
    return game != nullptr ? game->GetStoreGlue() : nullptr;
}

int GetCoinPacksCount(lua_State* state) {
    const CInAppStoreController* store = Store();
    return PushMenuInteger(state, store != nullptr ? store->GetItemCount() : 0);
}

// Buys from the in-app store by the script's index and has nothing to do with the armory
// selection. The script gets no result, with or without a store.
int PurchaseItem(lua_State* state) {
    if (CInAppStoreController* store = Store()) {
        store->Buy(MenuIntegerArg(state, 1), true);
    }
    return 0;
}

// Pays the last match's pending coins into the balance, asks the back end to store the score as it stands and
// ends the armory request.
int SavePurchaseData(lua_State* /*state*/) {
    CPlayerStats* stats = CPlayerStats::Get();
    CGame* game = GetGameIfCreated();
    // Both objects must exist before the reward is touched; otherwise it could be cleared without
    // being paid. Setting it to 0 after the payment makes a second call pay nothing.
    if (stats != nullptr && game != nullptr && stats->GetPendingCoinReward() != 0) {
        game->ModifyCoinsCount(stats->GetPendingCoinReward());
        stats->SetPendingCoinReward(0);
    }
    ConclaveManager* backEnd = ConclaveManager::Get();
    // Comes after the payment, so the coin balance is already settled when the request is queued.
    if (CQuorra* storage = backEnd != nullptr ? backEnd->GetStorage() : nullptr) {
        storage->QueueScoreRequest(-1);
    }
    // Runs whether or not the earlier steps found their objects, so a missing back end does not
    // leave the armory request standing.
    if (GameMpManager* manager = GameMpManager::Get()) {
        manager->SetArmoryRequested(false);
    }
    return 0;
}

// Pairs the name a script calls with its function. The functions have internal linkage, so a new
// command needs a row here to be reachable. Lua names are case-sensitive, which makes the small k
// in Menu_GetkillchainPrice part of the name.
const SMenuCommand kArmoryCommands[] = {
    {"Menu_GetNumWeapons", GetNumWeapons},
    {"Menu_GetWeaponIconFrame", GetWeaponIconFrame},
    {"Menu_GetWeaponStringId", GetWeaponStringId},
    {"Menu_GetWeaponCharacteristics", GetWeaponCharacteristics},
    {"Menu_GetWeaponPrice", GetWeaponPrice},
    {"Menu_GetWeaponUnlockString", GetWeaponUnlockString},
    {"Menu_GetWeaponPreviewDetails", GetWeaponPreviewDetails},
    {"Menu_GetNumAddOns", GetNumAddOns},
    {"Menu_GetAddOnIconFrame", GetAddOnIconFrame},
    {"Menu_GetAddOnNameStringId", GetAddOnNameStringId},
    {"Menu_GetAddOnDescriptionStringId", GetAddOnDescriptionStringId},
    {"Menu_GetAddOnPrice", GetAddOnPrice},
    {"Menu_GetAddOnUnlockString", GetAddOnUnlockString},
    {"Menu_GetAddOnCharacteristics", GetAddOnCharacteristics},
    {"Menu_GetNumItems", GetNumItems},
    {"Menu_GetItemIconFrame", GetItemIconFrame},
    {"Menu_GetItemNameStringId", GetItemNameStringId},
    {"Menu_GetItemDescriptionStringId", GetItemDescriptionStringId},
    {"Menu_GetItemPrice", GetItemPrice},
    {"Menu_GetItemUnlockString", GetItemUnlockString},
    {"Menu_GetNumPerks", GetNumPerks},
    {"Menu_GetPerkIconFrame", GetPerkIconFrame},
    {"Menu_GetPerkNameStringId", GetPerkNameStringId},
    {"Menu_GetPerkDescriptionStringId", GetPerkDescriptionStringId},
    {"Menu_GetParamForPerkDescription", GetParamForPerkDescription},
    {"Menu_GetPerkPrice", GetPerkPrice},
    {"Menu_GetPerkUnlockString", GetPerkUnlockString},
    {"Menu_GetkillchainPrice", GetkillchainPrice},
    {"Menu_GetKillchainUnlockString", GetKillchainUnlockString},
    {"Menu_IsArmorySelectionUnlocked", IsArmorySelectionUnlocked},
    {"Menu_IsArmorySelectionPurchased", IsArmorySelectionPurchased},
    {"Menu_SetArmorySelectionToPurchase", SetArmorySelectionToPurchase},
    {"Menu_GetSelectionPrice", GetSelectionPrice},
    {"Menu_GetSelectionNameString", GetSelectionNameString},
    {"Menu_SetArmorySelectionPurchased", SetArmorySelectionPurchased},
    {"Menu_GetCoinsCount", GetCoinsCount},
    {"Menu_ModifyCoinsCount", ModifyCoinsCount},
    {"Menu_GetCoinPacksCount", GetCoinPacksCount},
    {"Menu_PurchaseItem", PurchaseItem},
    {"Menu_SavePurchaseData", SavePurchaseData},
};

} // namespace
} // namespace armorycommands

// The selection is made at the first call and lasts until the program ends. All callers get a
// reference to the same object, so it belongs to no particular script state and a write is seen by
// the next reader.
SArmorySelection& ArmorySelection() {
    static SArmorySelection selection;
    return selection;
}

// The table has static storage, so its rows and names stay valid for as long as the host may need
// them.
void RegisterArmoryCommands(CScriptManager& host) {
    RegisterMenuCommands(host, armorycommands::kArmoryCommands);
}

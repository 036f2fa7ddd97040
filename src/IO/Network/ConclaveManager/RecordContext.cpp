/*
 * Gathers the running game's objects into one context for code that writes or reads the stored
 * records. The object pointers are taken as they come and may be null. The weapon list and match
 * totals are filled only when there is a manager, and the coin functions are set only when a game
 * exists.
 */
#include "IO/Network/ConclaveManager/RecordContext.h"

#include "Game/CGame.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Progress/CConsumableInventory.h"
#include "Progress/CLevelCatalogue.h"
#include "Progress/CPlayerStats.h"
#include "Screens/CGameSettings.h"

namespace {

// The multiplayer weapon list: the primary, then the secondary weapons unlock table, each weapon by the
// string id of its name (-1 while no string table is loaded).
std::vector<int32_t> WeaponNameIds(const GameMpManager& manager) {
    std::vector<int32_t> names;
    const CGame* game = GetGameIfCreated();
    for (const int32_t kind : {0, 1}) {
        // The limit counts both tables together, because names is shared; the index starts again
        // at 0 for the second table, and a null entry ends a table.
        for (int32_t index = 0; names.size() < MpMatchTotals::kMaxWeapons; ++index) {
            const CContainerWeapon__* weapon = manager.GetWeaponEntry(kind, index);
            if (weapon == nullptr) {
                break;
            }
            // The -1 holds the weapon's place, so the list length stays the weapon count.
            names.push_back(game != nullptr ? game->GetStringByKey(weapon->nameKey.c_str()) : -1);
        }
    }
    return names;
}

} // namespace

RecordContext RecordContext::FromGame() {
    RecordContext context;
    context.manager = GameMpManager::Get();
    context.settings = CGameSettings::Get();
    context.consumables = CConsumableInventory::Get();
    context.stats = CPlayerStats::Get();
    context.levels = CLevelCatalogue::Get();
    if (context.manager != nullptr) {
        context.weaponNameIds = WeaponNameIds(*context.manager);
        context.matchWeaponTotals = context.manager->GetMatchTotals().GetWeaponTotals();
        context.matchPerkTotals = context.manager->GetMatchTotals().GetPerkTotals();
    }
    if (GetGameIfCreated() != nullptr) {
        // Both functions look the game up at each call instead of capturing a pointer, so they
        // stay callable after the game is gone.
        context.getCoins = [] {
            CGame* game = GetGameIfCreated();
            return game != nullptr ? game->GetCoinsCount() : 0;
        };
        context.setCoins = [](int32_t coins) {
            if (CGame* game = GetGameIfCreated()) {
                game->SetCoinsCount(coins);
            }
        };
    }
    return context;
}

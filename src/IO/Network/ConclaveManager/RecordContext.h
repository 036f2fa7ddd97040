#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CConsumableInventory;
class CGameSettings;
class CLevelCatalogue;
class CPlayerStats;
class GameMpManager;

// The parts of the game the stored records are made from and read back into. Any of them may be
// missing (a test, a start-up step not reached yet): the records then write and read the rest.
struct RecordContext {
    GameMpManager* manager = nullptr;
    CGameSettings* settings = nullptr;
    CConsumableInventory* consumables = nullptr;
    CPlayerStats* stats = nullptr;
    CLevelCatalogue* levels = nullptr;
    // The coin balance; absent reads as 0 and writes nothing.
    std::function<int32_t()> getCoins;
    std::function<void(int32_t)> setCoins;

    // The multiplayer weapon list (each weapon's name text id; its length is the weapon count) and this
    // match's per-weapon and per-perk totals, from the multiplayer manager.
    std::vector<int32_t> weaponNameIds;
    std::vector<int32_t> matchWeaponTotals;
    std::vector<int32_t> matchPerkTotals;

    // The running game's objects.
    static RecordContext FromGame();
    int32_t Coins() const { return getCoins ? getCoins() : 0; }
};

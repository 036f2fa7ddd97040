#pragma once

#include <cstdint>

class CScriptManager;

// The menu-script commands of the multiplayer armory and the coin store: the unlock tables' sizes, icons, names,
// descriptions, characteristics, prices and unlock texts, the item the player is about to buy and its purchase,
// and the coin balance with the store's coin packs. Every index is checked against its table; one outside it gives the
// command's default (-1 for an icon or a string id, 0 for a price or a level, five 0 for characteristics).
void RegisterArmoryCommands(CScriptManager& host);

// The armory selection: the category and index of the item about to be bought, both -1 for none.
struct SArmorySelection {
    int32_t category = -1;
    int32_t index = -1;
};
SArmorySelection& ArmorySelection();

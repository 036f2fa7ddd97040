// Reads arbitrary bytes as the stored multiplayer profile into small unlock tables and settings. Nothing
// grows past its bound and the profile writes back within the text limit.
#include "FuzzProperty.h"
#include "IO/Network/ConclaveManager/ProfileRecord.h"
#include "IO/Network/ConclaveManager/RecordContext.h"

#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Progress/CConsumableInventory.h"
#include "Screens/CGameSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

int FuzzProfileRecord(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GameMpManager manager;
    CComponentMPUnlockTableWeapons weapons;
    // Three entries keep the table small, so input that names more weapons than exist is easy to
    // reach.
    weapons.weapons.resize(3);
    manager.SetTableData(0, &weapons);
    CGameSettings settings;
    CConsumableInventory consumables;
    int32_t coins = 0;
    // The context holds addresses of locals and lambdas that capture coins by reference, so it
    // must not be used after this function returns.
    RecordContext context;
    context.manager = &manager;
    context.settings = &settings;
    context.consumables = &consumables;
    context.getCoins = [&coins] { return coins; };
    context.setCoins = [&coins](int32_t value) { coins = value; };
    // The count is taken before the read, because the check below compares against the size the
    // settings started with.
    const size_t colors = settings.skinColors.size();
    // No result is looked at: the bounds below must hold for text that was accepted, partly read
    // or refused.
    profile_record::Read(context, text);
    RequireProperty(!settings.weaponPresets.empty() && settings.weaponPresets.size() <= 64, "the loadouts are bounded");
    RequireProperty(settings.skinColors.size() == colors, "the colour list keeps its size");
    // The sign is tested before the cast to size_t. With two loadouts, 0 and 1 pass, while -1 and
    // 2 fail.
    RequireProperty(settings.currentPreset >= 0 &&
                        static_cast<size_t>(settings.currentPreset) < settings.weaponPresets.size(),
                    "the selected loadout exists");
    // Writing uses the same context, so the limit is tested on whatever state the arbitrary text
    // left behind.
    RequireProperty(profile_record::Write(context, -1).size() <= profile_record::kTextLimit,
                    "the written profile is within its limit");
    return 0;
}

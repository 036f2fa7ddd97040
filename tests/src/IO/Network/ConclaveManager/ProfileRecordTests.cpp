/*
 * Checks the text form of a player's profile, in which bars part the fields, carets the items of a
 * list and hash signs the values of one loadout. The profile tests fill a ProfileGame, whose
 * context hands the record code pointers to that game's own objects, then write or read text and
 * look at the objects afterwards. The tables must be set before a read, because unlock letters and
 * loadout values are limited by their sizes. The colour test needs no game and only converts
 * numbers both ways.
 */
#include "IO/Network/ConclaveManager/ProfileRecord.h"
#include "IO/Network/ConclaveManager/RecordContext.h"

#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Progress/CConsumableInventory.h"
#include "Progress/CPlayerStats.h"
#include "Screens/CGameSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CComponentMPUnlockTableWeapons Weapons(const std::vector<bool>& purchased) {
    CComponentMPUnlockTableWeapons table;
    for (const bool flag : purchased) {
        table.weapons.emplace_back();
        table.weapons.back().purchased = flag;
    }
    return table;
}

CComponentMPUnlockTableAddOns AddOns(const std::vector<bool>& purchased) {
    CComponentMPUnlockTableAddOns table;
    for (const bool flag : purchased) {
        table.addOns.emplace_back();
        table.addOns.back().purchased = flag;
    }
    return table;
}

// The game objects a profile is made of, each its own: the records never reach the running game's.
struct ProfileGame {
    GameMpManager manager;
    CGameSettings settings;
    CConsumableInventory consumables;
    CPlayerStats stats;
    int32_t coins = 0;

    // The context holds addresses of this object's members and lambdas that capture this, so it
    // must not outlive the game, and the game must not be moved while one is in use.
    RecordContext Context() {
        RecordContext context;
        context.manager = &manager;
        context.settings = &settings;
        context.consumables = &consumables;
        context.stats = &stats;
        context.getCoins = [this] { return coins; };
        context.setCoins = [this](int32_t value) { coins = value; };
        return context;
    }
    void SetTables(const std::vector<bool>& primary, const std::vector<bool>& secondary,
                   const std::vector<bool>& addOns) {
        const CComponentMPUnlockTableWeapons first = Weapons(primary);
        const CComponentMPUnlockTableWeapons second = Weapons(secondary);
        const CComponentMPUnlockTableAddOns third = AddOns(addOns);
        manager.SetTableData(0, &first);
        manager.SetTableData(1, &second);
        manager.SetTableData(6, &third);
        // A selected kill signature names a row of this table.
        CComponentMPUnlockTableKillSignatures signatures;
        signatures.signatures.resize(3);
        manager.LoadKillSignaturesTable(&signatures);
    }
    // Slot 6 is cast to the add-on table, any other slot to a weapon table. The cast result is
    // used unchecked, so call SetTables first and pass 0, 1 or 6.
    std::vector<bool> Flags(int slot) const {
        std::vector<bool> flags;
        if (slot == 6) {
            for (const auto& entry :
                 ComponentDataCast<CComponentMPUnlockTableAddOns>(manager.GetTableData(6))->addOns) {
                flags.push_back(entry.purchased);
            }
            return flags;
        }
        for (const auto& entry :
             ComponentDataCast<CComponentMPUnlockTableWeapons>(manager.GetTableData(slot))->weapons) {
            flags.push_back(entry.purchased);
        }
        return flags;
    }
};

TEST(ProfileRecordTest, SkinColoursPackTheirBytesInTheStoredOrder) {
    // The packing equals a rotation left by 8 bits: 0x11223344 has the bytes 44 33 22 11 in
    // memory, and taking b2 b1 b0 b3 gives 0x22334411. Unpacking must turn it back exactly. The
    // packed form is signed, so 0xFF000000 is held as a negative number.
    struct Case {
        uint32_t color;
        int32_t packed;
    };
    // Bytes in memory order b0 b1 b2 b3 (little-endian) give b2 b1 b0 b3 from the top.
    for (const Case& c : {Case{0x11223344u, 0x22334411}, Case{0xFF0000FFu, static_cast<int32_t>(0x0000FFFFu)},
                          Case{0x00FF0000u, static_cast<int32_t>(0xFF000000u)}, Case{0u, 0}}) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(profile_record::PackColor(c.color), c.packed);
        EXPECT_EQ(profile_record::UnpackColor(c.packed), c.color);
    }
}

TEST(ProfileRecordTest, TheWrittenProfileIsPinnedAndReadsBackIntoAnotherGame) {
    std::string text;
    {
        // The first game lives only in this block, so the text alone carries the profile over to
        // the second.
        ProfileGame game;
        game.coins = 77;
        game.SetTables({true, false, true}, {true, true}, {false, true, true, true});
        game.manager.SetLoadoutPresetUnlocked(1, true);
        game.manager.SetSelectedKillSignature(2);
        game.manager.SetProfileOption(1);
        game.settings.weaponPresets.assign(2, WeaponSettings{});
        game.settings.weaponPresets[1] = {3, 1, 2, 2, 0, 0, 1, 1, 2, 1};
        game.settings.currentPreset = 1;
        game.settings.skinColors = {0x11223344u, 0xFF0000FFu};
        game.settings.currentSkin = 1;
        for (int32_t kind = 0; kind < CConsumableInventory::kKindCount; ++kind) {
            game.consumables.SetCount(kind, kind);
        }
        // The second argument can replace the coins in the text: 250 is written as given, while -1
        // gives the game's own 77. With position 0, rfind looks only at the start of the text.
        EXPECT_EQ(profile_record::Write(game.Context(), 250).rfind("250|", 0), 0u);
        text = profile_record::Write(game.Context(), -1);
    }
    // The loadout field is the preset count, the presets, the current preset 1, the kill signature
    // 2 and the profile option 1. The letters FT end at the unlocked preset 1. In the last field
    // 573785105 is 0x22334411, the packed first skin colour, and the final 1 is the current skin.
    EXPECT_EQ(text, "77|TFT|TT|FTTT||||FFF|"
                    "2^1#0#0#1#0#0#0#0#0#0^3#1#2#2#0#0#1#1#2#1^1^2^1|"
                    "0^1^2^3^4^5^6^7^8|FT|"
                    "2^573785105^65535^1");

    ProfileGame other;
    // The first table is one row longer than the text's TFT, and there is one skin more than the
    // text holds, to show that surplus entries keep their values.
    other.SetTables({false, false, false, false}, {false, false}, {false, false, false, false});
    other.settings.skinColors = {0u, 0u, 0u};
    profile_record::Read(other.Context(), text);
    EXPECT_EQ(other.coins, 77);
    EXPECT_EQ(other.Flags(0), (std::vector<bool>{true, false, true, false}))
        << "letters past the text stay as they were";
    EXPECT_EQ(other.Flags(1), (std::vector<bool>{true, true}));
    EXPECT_EQ(other.Flags(6), (std::vector<bool>{false, true, true, true}));
    EXPECT_TRUE(other.manager.IsLoadoutPresetUnlocked(1));
    EXPECT_FALSE(other.manager.IsLoadoutPresetUnlocked(0));
    EXPECT_EQ(other.manager.GetSelectedKillSignature(), 2);
    EXPECT_EQ(other.manager.GetProfileOption(), 1);
    ASSERT_EQ(other.settings.weaponPresets.size(), 2u);
    // The text holds 3 1 2 2 0 0 1 1 2 for these nine; the last three name entries this game does
    // not have and become 0. The tenth value is the jetpack.
    EXPECT_EQ(other.settings.weaponPresets[1].Values(), (std::array<int32_t, 9>{3, 1, 2, 2, 0, 0, 0, 0, 0}))
        << "the weapon tables hold 4 and 2 entries, the add-ons 4; there is no item or perk to name";
    EXPECT_EQ(other.settings.weaponPresets[1].jetpack, 1);
    EXPECT_EQ(other.settings.currentPreset, 1);
    EXPECT_EQ(other.settings.skinColors, (std::vector<uint32_t>{0x11223344u, 0xFF0000FFu, 0u}));
    EXPECT_EQ(other.settings.currentSkin, 1);
    for (int32_t kind = 0; kind < CConsumableInventory::kKindCount; ++kind) {
        EXPECT_EQ(other.consumables.GetCount(kind), kind);
    }
    // Weapons 0 and 3 of the first table are still locked; 3 add-ons unlocked grant their achievement.
    EXPECT_FALSE(other.stats.IsAchieved(profile_record::kAllWeaponsAchievement));
    EXPECT_TRUE(other.stats.IsAchieved(profile_record::kAddOnsAchievement));
    EXPECT_FALSE(other.stats.IsAchieved(profile_record::kKillSignaturesAchievement));
}

TEST(ProfileRecordTest, LoadoutValuesBeyondTheirTablesAndHostileCountsAreRefused) {
    struct Case {
        const char* name;
        std::string loadouts;
        size_t presets;
        std::array<int32_t, 9> second;
        int32_t current;
    };
    const std::array<int32_t, 9> kDefault = WeaponSettings{}.Values();
    // In the first case 5, 9 and 3 lie beyond their ranges and the preset has 1, 0 and 1 there,
    // while the third value, 1, fits and is taken. The bare count of a million is cut to 64
    // presets and leaves the selection at 2. With a count of 0 the selection also stays 2 and does
    // not become the 1 that follows.
    const std::vector<Case> cases = {
        {"weapon 5 of a table of 4 is kept out", "2^1^5#9#1#3#0#0#0#0#0#1^1^0^0", 2, {1, 0, 1, 1, 0, 0, 0, 0, 0}, 1},
        {"a selected index past the list", "1^1#0#0#1#0#0#0#0#0#0^7^0^0", 1, kDefault, 0},
        {"a count of a million and nothing behind it", "1000000", 64, kDefault, 2},
        {"no loadouts at all keeps the list", "0^1^2^3", 3, kDefault, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileGame game;
        game.settings.weaponPresets.resize(3);
        game.settings.currentPreset = 2;
        game.SetTables({true, true, true, true}, {true, true}, {true, true});
        // Eight bars after the coins put the loadouts into the ninth field; the other fields are
        // empty.
        profile_record::Read(game.Context(), "0||||||||" + c.loadouts + "|||");
        ASSERT_EQ(game.settings.weaponPresets.size(), c.presets);
        EXPECT_EQ(game.settings.weaponPresets.back().Values(), c.presets > 1 ? c.second : kDefault);
        EXPECT_EQ(game.settings.currentPreset, c.current);
    }
    // Hostile texts of every field: bounded, nothing but what fits is taken.
    ProfileGame game;
    game.SetTables({false}, {false}, {false});
    const std::string hats(10000, '^');
    // The counts 9999 and 2000000000 must not set the size of a list by themselves, and a table of
    // one row takes one letter from the million.
    profile_record::Read(game.Context(), "99999999999|" + std::string(1 << 20, 'T') + "|" + hats + "|" + hats + "|x|" +
                                             hats + "|" + hats + "|" + hats + "|9999^" + hats + "|" + hats + "|" +
                                             std::string(5000, 'T') + "|2000000000^" + hats);
    EXPECT_EQ(game.coins, 2147483647) << "clamped, not overflowed";
    EXPECT_EQ(game.Flags(0), std::vector<bool>{true});
    // Presets 0 to 18 can be unlocked; the 5000 letters do not reach past them.
    EXPECT_TRUE(game.manager.IsLoadoutPresetUnlocked(18));
    EXPECT_FALSE(game.manager.IsLoadoutPresetUnlocked(19));
}

} // namespace

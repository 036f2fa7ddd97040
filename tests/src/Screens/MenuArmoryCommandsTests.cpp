// The armory and store commands: weapon categories above 1 read the secondary table and negative ones the
// defaults, indices outside a table give the defaults, unlock texts go through the safe data-text format, and the
// coin balance changes by the signed amount.
#include "MenuCommandsFixture.h"

#include "Progress/CPlayerStats.h"

#include "Objects/Records/CComponentMPUnlockTableAddOns.h"
#include "Objects/Records/CComponentMPUnlockTableItems.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Progress/CPlayerStats.h"
#include "Screens/MenuArmoryCommands.h"

#include <string>
#include <vector>

namespace menucommandstest {
namespace {

// Drives the armory and store commands from Lua against small unlock tables with known contents
// and reads the results back from Lua globals. SetUp first lets the fixture build the game and its
// scripts, then replaces the text table, hands each unlock table to the session and loads a
// screen, so every test starts from the same rows. What is picked for purchase lives behind
// ArmorySelection(), outside this class, so a test that changes it has to leave it empty for the
// next one.
class MenuArmoryCommandsTest : public MenuCommandsTest {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        // Text 1136 in a form a careless format would misread.
        std::vector<std::string> texts;
        std::vector<std::string> keys;
        for (int32_t id = 0; id < kTextCount; ++id) {
            // Only %d has a value to take. In a printf-style call %s and %n would consume
            // arguments nobody passed, and %n would even write through one.
            texts.push_back(id == 1136 ? "Level %d %s%n" : "S" + std::to_string(id));
            keys.push_back("STR_K" + std::to_string(id));
        }
        const tools::StringTableFiles table = tools::WriteStringTable(texts, keys);
        // The key map from the fixture's own SetUp stays valid, because the keys and their order
        // are the same; only texts and offsets are replaced.
        sandbox.Write("Vesk3.app/MAIN_EN.bin", table.texts);
        sandbox.Write("Vesk3.app/MAIN_EN.off", table.offsets);
        // The fixture has already loaded the earlier texts, so the table must be loaded again for
        // text 1136 to change.
        game->LoadLanguageTable("MAIN", false, false);

        CContainerWeapon__ primary;
        primary.iconFrame = 5;
        // Record keys leave out the "STR_" that the table's keys carry, so "K10" resolves to
        // string id 10.
        primary.nameKey = "K10";
        CContainerWeapon__ secondary;
        secondary.iconFrame = 7;
        secondary.nameKey = "K11";
        secondary.price = 50;
        secondary.requiredLevel = 3;
        secondary.characteristics = {1, 2, 3, 4, 5};
        secondary.previewNumber = 9;
        secondary.previewText = "preview";
        // Two primary rows against one secondary row let the weapon count show which table a
        // category reads: 2 for category 0, 1 for category 5.
        primaries.weapons = {primary, primary};
        secondaries.weapons = {secondary};
        session.SetTableData(0, &primaries);
        session.SetTableData(1, &secondaries);
        CContainerAddOn addOn;
        addOn.iconFrame = 12;
        addOn.descriptionKey = "K20";
        addOns.addOns = {addOn, addOn};
        session.SetTableData(6, &addOns);
        CContainerPerk perk;
        perk.perkId = 4;
        perk.iconFrame = 30;
        perk.price = 70;
        perks.perks = {perk};
        session.SetTableData(4, &perks);
        // The value is stored under the perk's id, 4, not its row, 0. The description parameter
        // for row 0 is then expected as 2, so the fraction of 2.75 is dropped.
        session.SetPerkValue(4, 2.75f);
        CContainerItem item;
        item.price = 40;
        items.items = {item, item, item};
        session.SetTableData(10, &items);
        CContainerKillchain killchain;
        killchain.nameKey = "K40";
        killchain.price = 25;
        killchains.killchains = {killchain, killchain};
        killchains.killchains[1].nameKey = "K41";
        session.LoadKillchainsTable(&killchains);
        LoadEmptyScreen();
    }

    // The tables are members because SetUp passes their addresses to the session and the tests
    // query them after SetUp has returned.
    CComponentMPUnlockTableWeapons primaries;
    CComponentMPUnlockTableWeapons secondaries;
    CComponentMPUnlockTableAddOns addOns;
    CComponentMPUnlockTablePerks perks;
    CComponentMPUnlockTableItems items;
    CComponentMPUnlockTableKillchains killchains;
};

TEST_F(MenuArmoryCommandsTest, TablesAreReadWithinTheirBoundsAndGiveTheDefaultsOutside) {
    // Row 1 of the one-row secondary table and row 2 of the two-row add-on table are the first
    // rows past the end. Defaults differ by command: -1 for frames and string ids, 0 for weapon
    // and add-on prices, kNoPrice for killchains. All three items cost 40, so the item case does
    // not tell which row was read.
    const struct {
        const char* expression;
        lua_Number expected;
    } cases[] = {
        {"Menu_GetWeaponIconFrame(0, 0)", 5},
        {"Menu_GetWeaponIconFrame(1, 0)", 7},
        {"Menu_GetWeaponIconFrame(5, 0)", 7},
        {"Menu_GetWeaponIconFrame(-1, 0)", -1},
        {"Menu_GetWeaponIconFrame(1, 1)", -1},
        {"Menu_GetWeaponStringId(5, 0)", 11},
        {"Menu_GetWeaponStringId(1, -1)", -1},
        {"Menu_GetWeaponPrice(1, 0)", 50},
        {"Menu_GetWeaponPrice(-1, 0)", 0},
        {"Menu_GetAddOnIconFrame(0, 1)", 12},
        {"Menu_GetAddOnIconFrame(0, 2)", -1},
        {"Menu_GetAddOnDescriptionStringId(7, 0)", 20},
        {"Menu_GetAddOnPrice(0, 2)", 0},
        {"Menu_GetNumPerks(0)", 1},
        {"Menu_GetPerkIconFrame(0, 3)", 30},
        {"Menu_GetPerkPrice(0, 0)", 70},
        {"Menu_GetParamForPerkDescription(0)", 2},
        {"Menu_GetNumWeapons(0)", 2},
        {"Menu_GetNumWeapons(5)", 1},
        {"Menu_GetNumWeapons(-1)", 0},
        {"Menu_GetNumAddOns(9)", 2},
        {"Menu_GetNumItems()", 3},
        {"Menu_GetItemPrice(-1)", 40},
        {"Menu_GetkillchainPrice(12, 1)", 25},
        {"Menu_GetkillchainPrice(12, 2)", GameMpManager::kNoPrice},
        {"Menu_IsArmorySelectionPurchased(12, 0)", 0},
    };
    for (const auto& c : cases) {
        Run(std::string("v = ") + c.expression);
        EXPECT_EQ(Number("v"), c.expected) << c.expression;
    }
    // select('#') counts the returned values, and select(5, ...) shows that an add-on row outside
    // the table still yields a fifth value, 0. The missing preview text goes through tostring
    // because Text() reports a nil global as "<not a text>".
    Run("n = select('#', Menu_GetWeaponCharacteristics(1, 0)) a, b, c, d, e = Menu_GetWeaponCharacteristics(1, 0) "
        "z = select(5, Menu_GetAddOnCharacteristics(0, 2)) p, t = Menu_GetWeaponPreviewDetails(1, 0) "
        "q, u = Menu_GetWeaponPreviewDetails(-1, 0) u = tostring(u)");
    EXPECT_EQ(Number("n"), 5);
    EXPECT_EQ(Number("a"), 1);
    EXPECT_EQ(Number("e"), 5);
    EXPECT_EQ(Number("z"), 0);
    EXPECT_EQ(Number("p"), 9);
    EXPECT_EQ(Text("t"), "preview");
    EXPECT_EQ(Number("q"), 0);
    EXPECT_EQ(Text("u"), "nil");
}

TEST_F(MenuArmoryCommandsTest, UnlockTextsFillOnlyTheirNumberAndPrintEveryOtherFieldAsItStands) {
    // Row 0 of the secondary table requires level 3. Row 4 does not exist and the killchain sets
    // no level, so both print 0.
    Run("a = Menu_GetWeaponUnlockString(1, 0) b = Menu_GetWeaponUnlockString(1, 4) c = "
        "Menu_GetKillchainUnlockString(0, 0)");
    EXPECT_EQ(Text("a"), "Level 3 %s%n");
    EXPECT_EQ(Text("b"), "Level 0 %s%n");
    EXPECT_EQ(Text("c"), "Level 0 %s%n");
}

TEST_F(MenuArmoryCommandsTest, TheSelectionIsKeptAndTheCoinBalanceChangesByTheSignedAmount) {
    // Row 3 lies outside the two killchain rows, yet it is stored as given: choosing does not
    // check the table.
    Run("Menu_SetArmorySelectionToPurchase(12, 3)");
    EXPECT_EQ(ArmorySelection().category, 12);
    EXPECT_EQ(ArmorySelection().index, 3);
    // Confirming with row -1 marks nothing as bought but still clears the selection to -1, -1.
    Run("Menu_SetArmorySelectionToPurchase(12, -1) Menu_SetArmorySelectionPurchased() "
        "bought = Menu_IsArmorySelectionPurchased(12, 1)");
    EXPECT_EQ(Number("bought"), 0) << "no row selected, nothing bought";
    EXPECT_EQ(ArmorySelection().category, -1);
    EXPECT_EQ(ArmorySelection().index, -1);
    // The price has to be read before the purchase is confirmed, since confirming clears the
    // selection it depends on.
    Run("Menu_SetArmorySelectionToPurchase(12, 1) price = Menu_GetSelectionPrice() "
        "Menu_SetArmorySelectionPurchased() bought = Menu_IsArmorySelectionPurchased(12, 1) "
        "other = Menu_IsArmorySelectionPurchased(12, 0)");
    EXPECT_EQ(Number("price"), 25);
    EXPECT_EQ(Number("bought"), 1);
    EXPECT_EQ(Number("other"), 0);
    EXPECT_EQ(ArmorySelection().category, -1);
    EXPECT_EQ(ArmorySelection().index, -1);
    game->SetCoinsCount(100);
    Run("Menu_ModifyCoinsCount(-30) c = Menu_GetCoinsCount() packs = Menu_GetCoinPacksCount()");
    EXPECT_EQ(Number("c"), 70);
    EXPECT_EQ(Number("packs"), 0) << "the store's list is not loaded";
}

TEST_F(MenuArmoryCommandsTest, SavingThePurchasesPaysThePendingCoinsOnceAndEndsTheArmoryRequest) {
    // The stats object is not passed to anything, yet the save command changes it, so it must stay
    // alive while the scripts run.
    CPlayerStats stats;
    game->SetCoinsCount(100);
    stats.SetPendingCoinReward(40);
    Run("Menu_Go_To_Online_Armory()");
    EXPECT_TRUE(session.IsArmoryRequested());
    // The first save adds 40 to 100 and empties the pending reward, so the second adds nothing;
    // paying twice would give 180.
    Run("Menu_SavePurchaseData() Menu_SavePurchaseData() c = Menu_GetCoinsCount()");
    EXPECT_EQ(Number("c"), 140) << "paid once";
    EXPECT_EQ(stats.GetPendingCoinReward(), 0);
    EXPECT_FALSE(session.IsArmoryRequested());
}

TEST_F(MenuArmoryCommandsTest, TheSelectionsNameIsAskedAsAQuestionAndCutToItsBuffer) {
    // The expected names read "text N" rather than "S N", so they come from the host and not from
    // the string table; this replaces the host's text 41, the name of killchain row 1.
    host.texts[41] = std::string(200, 'x');
    const struct {
        int32_t category;
        int32_t index;
        // The 200-character name is cut to 127, and the question mark is lost with the rest.
        // Category 0 gives a bare "?" even though its weapon has a name key.
        std::string expected;
    } cases[] = {
        {12, 0, "text 40?"}, {11, 3, "text 1832?"}, {0, 0, "?"}, {-1, -1, "?"}, {12, 1, std::string(127, 'x')},
    };
    for (const auto& c : cases) {
        ArmorySelection() = {c.category, c.index};
        Run("name = Menu_GetSelectionNameString()");
        EXPECT_EQ(Text("name"), c.expected) << c.category << " " << c.index;
    }
    // Clears the selection so that the last case does not reach a later test.
    ArmorySelection() = {};
}

} // namespace
} // namespace menucommandstest

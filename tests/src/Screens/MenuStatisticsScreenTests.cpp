// The statistics screen: the rank and level texts, the back-end profile's dates, play time and favourites, and
// the online numbers, which read as 0 before the services answered, in the normal and the compact layout.
#include "MenuCommandsFixture.h"

#include "Device/ScreenSize.h"
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Menu/CMenuFramePreview.h"
#include "Menu/CMenuProgressBar.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Objects/Records/CComponentMPRankLevel.h"
#include "Objects/Records/CComponentMPUnlockTablePerks.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"

#include <cstdlib>
#include <ctime>
#include <string>

namespace menucommandstest {
namespace {

// Runs the script command Menu_SetStatisticsValues on a prepared screen and reads the texts,
// string ids, frames and bar progress back from the widgets. SetUp builds the inputs in order:
// string table, level, rank, weapon and perk tables, multiplayer levels, widgets, and last the
// player card in the back end's storage. A test may then change the screen height and language or
// the card, but has to do so before it runs the command. The time zone and the screen height
// outlive a single test, so SetUp saves them and TearDown puts them back.
class MenuStatisticsScreenTest : public MenuCommandsTest {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        // The value is copied into a string because the pointer from getenv may no longer be valid
        // after setenv.
        savedTimeZone = std::getenv("TZ") != nullptr ? std::getenv("TZ") : "";
        // A fixed zone keeps the expected dates the same on every machine: 1700000000 is 22:13:20
        // UTC on 14 November, which two hours further east is already the 15th.
        setenv("TZ", "UTC", 1);
        tzset();
        savedHeight = ScreenHeight;
        ScreenHeight = 640;
        // Format texts for the level, the experience still to make and the play time.
        std::vector<std::string> texts;
        std::vector<std::string> keys;
        // Text and key both carry their id, so a result shows which string was used: the rank key
        // "K50" below resolves to STR_K50 and so to id 50. The table has to reach past index 1636,
        // since the replacements below are not range-checked.
        for (int32_t id = 0; id < kTextCount; ++id) {
            texts.push_back("S" + std::to_string(id));
            keys.push_back("STR_K" + std::to_string(id));
        }
        texts[1635] = "Level %d";
        texts[1636] = "%d to go";
        texts[509] = "%dm %ds";
        const tools::StringTableFiles table = tools::WriteStringTable(texts, keys);
        sandbox.Write("Vesk3.app/MAIN_EN.bin", table.texts);
        sandbox.Write("Vesk3.app/MAIN_EN.off", table.offsets);
        game->LoadLanguageTable("MAIN", false, false);

        // Experience needed per level. With none earned the player is at level 1 and the next
        // threshold is 100, hence "Level 1" and "100 to go".
        levels.levels = {{0}, {100}, {300}};
        session.LoadLevelXpTable(&levels);
        ranks.ranks = {{"K50", 2}, {"K51", 5}, {"K52", 9}};
        session.LoadRankTable(&ranks);
        weapons.weapons.resize(2);
        weapons.weapons[0].iconFrame = 20;
        weapons.weapons[1].iconFrame = 21;
        session.SetTableData(0, &weapons);
        // The order of the perk ids differs from the table order on purpose: totals are looked up
        // by perk id, not by row. Id 5 stands in row 2 and has to lead to frame 35.
        perks.perks.resize(3);
        perks.perks[0] = {.perkId = 3, .iconFrame = 33};
        perks.perks[1] = {.perkId = 9, .iconFrame = 39};
        perks.perks[2] = {.perkId = 5, .iconFrame = 35};
        session.SetTableData(4, &perks);

        CComponentGameLevels campaign;
        CComponentMPLevels multiplayer;
        multiplayer.levels = {MultiplayerLevel("mp0", 60, 0xff), MultiplayerLevel("mp1", 61, 0xff)};
        BuildCatalogue(campaign, multiplayer);

        LoadEmptyScreen();
        for (const int32_t id : {150700, 150702, 150703, 150705, 150706, 150708, 150710, 150712, 150714, 150716,
                                 150718, 150720, 150722, 150724, 150726, 150728, 150730, 150732, 150737, 150739}) {
            AddWidget<CMenuText>(id);
        }
        // The profile rows' labels.
        AddWidget<CMenuText>(150707)->SetStringId(1700);
        AddWidget<CMenuText>(150709)->SetStringId(1701);
        AddWidget<CMenuText>(150711)->SetStringId(1702);
        for (const int32_t id : {150665, 150689, 150690, 150691, 150692}) {
            AddWidget<CMenuFramePreview>(id);
        }
        for (const int32_t id : {150696, 150697, 150698}) {
            // Half full is neither end of the bar, so a bar the command leaves alone (0.5) can be
            // told from one it sets to 0.
            AddWidget<CMenuProgressBar>(id)->SetProgress(0.5f);
        }

        PlayerCard card;
        card.firstPlayTime = 1700000000; // 14 November 2023
        card.lastPlayTime = 1710000000;  // 9 March 2024
        card.secondsPlayed = 5 * 60 + 7;
        card.counter = 17;
        card.levelCounts = {3, 8};
        // Modes 2 and 3 tie at 4, which checks that the lower index wins.
        card.modeCounts = {1, 0, 4, 4, 0, 0, 0, 0};
        card.weaponTotals = {5, 9};
        // The 16 zeros make indices 5 and 9 exist before they are written. Perk 5 with 12 then
        // ranks ahead of perk 9 with 7.
        card.perkTotals.assign(16, 0);
        card.perkTotals[9] = 7;
        card.perkTotals[5] = 12;
        backEnd.GetStorage()->SetOwnCard(card);
    }
    void TearDown() override {
        // Undone before the base class's TearDown, because the game is still used here.
        ScreenHeight = savedHeight;
        setenv("TZ", savedTimeZone.c_str(), 1);
        tzset();
        game->GetStateStack().Clear();
        MenuCommandsTest::TearDown();
    }
    // Needs the screen from LoadEmptyScreen. The widget is handed to the screen and not deleted by
    // the test; the returned pointer serves only to set it up further.
    template <class Widget> Widget* AddWidget(int32_t id) {
        auto* widget = new Widget;
        widget->SetId(id);
        menus->FindScreen(kScreenId)->AddChild(widget);
        return widget;
    }
    // Reads only custom text. Widgets that the command gives a string id are checked through
    // GetStringId instead.
    std::string TextOf(int32_t id) { return Get<CMenuText>(id).GetCustomText(); }

    ConclaveManager backEnd;
    CComponentMPLevelXPTable levels;
    CComponentMPRankLevel ranks;
    CComponentMPUnlockTableWeapons weapons;
    CComponentMPUnlockTablePerks perks;
    std::string savedTimeZone;
    int32_t savedHeight = 0;
};

TEST_F(MenuStatisticsScreenTest, TheNormalLayoutShowsTheProfileFavouritesAndZeroStatistics) {
    Run("Menu_SetStatisticsValues()");
    EXPECT_EQ(Get<CMenuFramePreview>(150665).GetDisplayFrame(), 3);
    EXPECT_EQ(Get<CMenuFramePreview>(150689).GetDisplayFrame(), 2 + 8) << "no experience yet: the first rank";
    EXPECT_EQ(TextOf(150702), "Level 1");
    EXPECT_TRUE(Get<CMenuText>(150702).IsVisible());
    EXPECT_EQ(Get<CMenuText>(150703).GetStringId(), 50);
    EXPECT_EQ(TextOf(150706), "100 to go");
    EXPECT_EQ(Get<CMenuText>(150705).GetStringId(), 51) << "the rank of the next level";

    EXPECT_EQ(TextOf(150708), "11/14/2023");
    EXPECT_EQ(TextOf(150710), "03/09/2024");
    EXPECT_EQ(TextOf(150712), "5m 7s");
    EXPECT_TRUE(Get<CMenuText>(150707).IsVisible());
    EXPECT_EQ(TextOf(150720), "17");
    // Level 1 was played 8 times against 3 for level 0.
    EXPECT_EQ(Get<CMenuText>(150737).GetStringId(), catalogue->GetLevelNameId(1));
    EXPECT_EQ(Get<CMenuText>(150739).GetStringId(), CMenuManager::GetGameModeStringId(2)) << "first of the tie";
    EXPECT_EQ(Get<CMenuFramePreview>(150690).GetDisplayFrame(), 21);
    EXPECT_EQ(Get<CMenuFramePreview>(150691).GetDisplayFrame(), 35);
    EXPECT_EQ(Get<CMenuFramePreview>(150692).GetDisplayFrame(), 39);

    // Nothing answered yet: every number 0, the win bar untouched (no matches), the ratios without a division by 0.
    for (const int32_t id : {150714, 150716, 150718, 150722, 150724, 150732}) {
        EXPECT_EQ(TextOf(id), "0") << id;
    }
    EXPECT_EQ(TextOf(150726), "0.0");
    EXPECT_EQ(TextOf(150728), "0.0");
    EXPECT_EQ(TextOf(150730), "0.00");
    EXPECT_FLOAT_EQ(Get<CMenuProgressBar>(150696).GetProgress(), 0.5f);
    EXPECT_FLOAT_EQ(Get<CMenuProgressBar>(150697).GetProgress(), 0.0f);
}

TEST_F(MenuStatisticsScreenTest, ASmallJapaneseScreenPutsLabelsAndRanksIntoTheValues) {
    ScreenHeight = 320;
    // The language has to be set before the table is loaded again, since it decides which
    // language's files are read.
    game->SetLanguage(5);
    WriteTextTable("JP", "J");
    game->LoadLanguageTable("MAIN", false, false);
    Run("Menu_SetStatisticsValues()");
    EXPECT_FALSE(Get<CMenuText>(150702).IsVisible());
    EXPECT_FALSE(Get<CMenuText>(150705).IsVisible());
    EXPECT_FALSE(Get<CMenuText>(150707).IsVisible());
    // The Japanese texts are "J" and the id, without format markers, so no level number appears in
    // the result.
    EXPECT_EQ(TextOf(150703), "J50 J1635") << "rank name, a blank and the level text";
    EXPECT_EQ(TextOf(150706), "J1636 J51");
    EXPECT_EQ(TextOf(150708), "J1700 2023.11.14");
    // rfind with position 0 tests only whether the text starts with the label; the play time after
    // it is left open.
    EXPECT_EQ(TextOf(150712).rfind("J1702 ", 0), 0U) << TextOf(150712);
}

TEST_F(MenuStatisticsScreenTest, WithoutCountsTheFavouritesFallBackToTheFirstEntriesAndNone) {
    // Replaces the card from SetUp, so nothing has been counted. Level and mode then fall back to
    // entry 0, while the previews show frames that belong to no row of the weapon or perk table.
    backEnd.GetStorage()->SetOwnCard(PlayerCard{});
    Run("Menu_SetStatisticsValues()");
    EXPECT_EQ(Get<CMenuText>(150737).GetStringId(), catalogue->GetLevelNameId(0));
    EXPECT_EQ(Get<CMenuText>(150739).GetStringId(), CMenuManager::GetGameModeStringId(0));
    EXPECT_EQ(Get<CMenuFramePreview>(150690).GetDisplayFrame(), 251);
    EXPECT_EQ(Get<CMenuFramePreview>(150691).GetDisplayFrame(), 712);
    EXPECT_EQ(Get<CMenuFramePreview>(150692).GetDisplayFrame(), 712);
    EXPECT_EQ(TextOf(150712), "0m 0s");
}

} // namespace
} // namespace menucommandstest

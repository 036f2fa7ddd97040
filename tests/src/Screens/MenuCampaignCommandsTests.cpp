// The campaign commands: the campaign levels of the catalogue with every index checked, the chosen level and
// difficulty, continuing the saved profile, and resetting the career.
#include "MenuCommandsFixture.h"

#include "Game/GameSaves.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Screens/CLoadingState.h"
#include "Screens/CMainMenuState.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <filesystem>

namespace menucommandstest {
namespace {

// Runs the campaign commands over a catalogue of three levels and checks what they leave in the
// menus' selection, the settings and the files in the documents folder. The catalogue holds the
// lock states, the menu manager holds the chosen level and difficulty, and the game holds the
// saved profile; continuing, resetting and starting a new game move data between them. SetUp
// builds only the catalogue. Each test loads the screen itself, because the menus take the
// profile's level while loading and the profile must be saved before that.
class MenuCampaignCommandsTest : public MenuCommandsTest {
protected:
    // Three levels, the first two unlocked; their texts are ids from 100, 200 and 300 on.
    static CComponentGameLevels Campaign() {
        CComponentGameLevels campaign;
        campaign.levels = {CampaignLevel(0, 100, false), CampaignLevel(1, 200, false), CampaignLevel(2, 300, true)};
        return campaign;
    }
    void SetUp() override {
        MenuCommandsTest::SetUp();
        BuildCatalogue(Campaign(), CComponentMPLevels{});
    }
};

TEST_F(MenuCampaignCommandsTest, EveryLevelAccessorChecksTheIndex) {
    LoadEmptyScreen();
    // The ids follow CampaignLevel's offsets: level 1 starts at 200, so its location is 202, and
    // level 2's climate is 300 + 3 = 303. An index outside the catalogue counts as locked and has
    // string id -1.
    const struct {
        const char* expression;
        lua_Number expected;
    } cases[] = {
        {"Menu_GetLevelsCount()", 3},
        {"Menu_GetUnlockedLevelsCount()", 2},
        {"Menu_IsLevelLocked(1)", 0},
        {"Menu_IsLevelLocked(2)", 1},
        {"Menu_IsLevelLocked(5)", 1},
        {"Menu_IsLevelLocked(-1)", 1},
        {"Menu_GetLevelStringId(1)", 200},
        {"Menu_GetLevelStringId(3)", -1},
        {"Menu_GetLevelLocationStringId(1)", 202},
        {"Menu_GetLevelClimateStringId(2)", 303},
        {"Menu_GetLevelClimateStringId(-1)", -1},
        {"Menu_GetLevelAllianceStringId(0)", 104},
        {"Menu_GetLevelAllianceStringId(9)", -1},
        {"Menu_IsHardDiffUnlocked()", 0},
    };
    for (const auto& c : cases) {
        Run(std::string("v = ") + c.expression);
        EXPECT_EQ(Number("v"), c.expected) << c.expression;
    }
    // The command adds the file extension to the record's "sprite1". A bad index gives an empty
    // text rather than nil, which Text() would report as "<not a text>".
    Run("a = Menu_GetLevelSprite(1) b = Menu_GetLevelSprite(3)");
    EXPECT_EQ(Text("a"), "sprite1.bsprite");
    EXPECT_EQ(Text("b"), "");
    // A bad index still returns three values, so a script that unpacks three frames gets -1 in
    // each instead of nil.
    Run("n = select('#', Menu_GetLevelImageFrames(-1)) x, y, z = Menu_GetLevelImageFrames(-1) "
        "p, q, r = Menu_GetLevelImageFrames(1)");
    EXPECT_EQ(Number("n"), 3);
    EXPECT_EQ(Number("x"), -1);
    EXPECT_EQ(Number("y"), -1);
    EXPECT_EQ(Number("z"), -1);
    EXPECT_EQ(Number("p"), 205);
    EXPECT_EQ(Number("r"), 207);
}

TEST_F(MenuCampaignCommandsTest, TheSavedProfileGivesTheLevelToContinue) {
    game->GetSettings().difficulty = 2;
    game->GetSettings().useGyro = true;
    SetProfileActive(true);
    // A saved name must match a level's file name in full: "level7.lvc" is not in the catalogue
    // and "level1" lacks the extension, so both fall back to level 0.
    const struct {
        const char* savedLevel;
        int32_t level;
    } cases[] = {{"level1.lvc", 1}, {"level7.lvc", 0}, {"level1", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.savedLevel);
        ASSERT_TRUE(game->SaveProfile(c.savedLevel, 4, true));
        LoadEmptyScreen(); // the menus read the profile's level as they load
        // Level 2 is chosen first so that a load that failed to write the level would show up as
        // 2.
        Run("Menu_SetLevel(2) Menu_LoadLevelFromSave() level = Menu_GetLevel() "
            "continues = Menu_CanContinueLevel(1)");
        EXPECT_EQ(Number("level"), c.level);
        EXPECT_EQ(Number("continues"), c.level == 1 ? 1 : 0);
        EXPECT_EQ(Selection().fromSave, 4);
        EXPECT_EQ(Selection().difficulty, 2);
        EXPECT_TRUE(Selection().useGyro);
    }
    Run("Menu_SetDifficulty(1) Menu_SetLevel(-4) Menu_StartLevel() level = Menu_GetLevel()");
    EXPECT_EQ(Selection().difficulty, 1);
    EXPECT_EQ(Number("level"), -4) << "the setters store any value";
    EXPECT_TRUE(Selection().startLevel);
}

TEST_F(MenuCampaignCommandsTest, ResettingTheCareerForgetsTheSavesAndRelocksTheLevels) {
    RegisterComponentRecords();
    CObjectLibraryWriter library;
    // Puts the designed levels, the third one locked, into the object library on disk, so the
    // original lock state still exists there after the catalogue in memory has been unlocked.
    library.AddTemplate(CLevelCatalogue::kLevelsTemplate).Add(Campaign(), true);
    sandbox.Write("Vesk3.app/gol.bin", library.Build());
    SetProfileActive(true);
    ASSERT_TRUE(game->SaveProfile("level1.lvc", 1, true));
    sandbox.Write("Documents/a9.dat", "checkpoint");
    // Without unlocking first, the later check that level 2 is locked would pass even if the reset
    // did nothing.
    catalogue->UnlockAllLevels();
    catalogue->SetCurrentCampaignLevel(1);
    LoadEmptyScreen();
    Run("before = Menu_CanContinueLevel(1)");
    // Proves that level 1 could be continued before the reset; otherwise the three zeros below
    // would mean nothing.
    ASSERT_EQ(Number("before"), 1);

    Run("Menu_ResetProgress() a = Menu_CanContinueLevel(0) b = Menu_CanContinueLevel(1) "
        "c = Menu_CanContinueLevel(2) locked = Menu_IsLevelLocked(2)");
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_EQ(Number(name), 0) << name;
    }
    EXPECT_EQ(Number("locked"), 1) << "the designed lock state";
    EXPECT_FALSE(DocumentExists("a1.dat"));
    EXPECT_FALSE(DocumentExists("a9.dat"));
    EXPECT_EQ(TrackedEvents(28191, 1), (std::vector<std::vector<int32_t>>{{2}}));

    // The saved progress is the designed one: reading it back locks the last level again.
    catalogue->UnlockAllLevels();
    ASSERT_TRUE(DocumentExists("a3.dat"));
    // The catalogue was unlocked again just above, so a locked level 2 can only come from the
    // progress file.
    EXPECT_TRUE(catalogue->LoadProgress());
    EXPECT_TRUE(catalogue->IsLevelLocked(2));
    EXPECT_FALSE(catalogue->IsLevelLocked(1));
}

// The main menu's "NewGame" over the menus' choice: a fresh profile for the chosen level, the old checkpoint gone,
// the settings saved, the menus unloaded and the level's loading the only state left.
TEST_F(MenuCampaignCommandsTest, ANewGameSavesAFreshProfileAndLeavesOnlyTheLevelsLoading) {
    SetProfileActive(true);
    // An older profile for another level, with different values, so that the header read at the
    // end shows whether it was replaced.
    ASSERT_TRUE(game->SaveProfile("level0.lvc", 7, false));
    sandbox.Write("Documents/a9.dat", "checkpoint");
    LoadEmptyScreen();
    CStateStack& stack = game->GetStateStack();
    stack.PushState(new CMainMenuState);
    Run("Menu_SetLevel(1) Menu_SetDifficulty(2) Menu_SendStateEvent('NewGame') Menu_SendStateEvent('NoSave')");
    stack.UpdateTop();

    // Index 0 means a single state is left, so the main menu has gone and the loading state stands
    // alone.
    ASSERT_EQ(stack.GetTopIndex(), 0);
    const auto* loading = dynamic_cast<const CLoadingState*>(stack.GetTop());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetLevelFile(), "level1.lvc");
    EXPECT_EQ(loading->GetLevelSplitMask(), 1u);
    EXPECT_TRUE(game->IsCampaign());
    EXPECT_FALSE(game->IsNoSave()) << "the command behind the start is dropped";
    vantor::core::stringc name;
    int32_t mode = 0;
    ASSERT_TRUE(ReadProfileHeader(name, mode));
    EXPECT_STREQ(name.c_str(), "level1.lvc");
    EXPECT_EQ(mode, 1);
    EXPECT_FALSE(DocumentExists("a9.dat"));
    EXPECT_TRUE(menus->GetScreens().empty()) << "the menus are unloaded";
    // Overwrites the difficulty in memory, so the 2 read afterwards must come from the settings
    // file.
    game->GetSettings().difficulty = 0;
    ASSERT_TRUE(game->GetSettings().Load());
    EXPECT_EQ(game->GetSettings().difficulty, 2);
}

} // namespace
} // namespace menucommandstest

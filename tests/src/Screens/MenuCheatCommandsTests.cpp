// The developer cheat commands: either switch turns the run's cheats on with the hard difficulty and saves the
// settings; the plain one unlocks only the levels played in order and saves the progress, the other unlocks
// every level for this run only. The two questions stay false.
#include "MenuCommandsFixture.h"

#include "Screens/CGameSettings.h"
#include "Screens/CheatsFlag.h"

#include <filesystem>

namespace menucommandstest {
namespace {

struct SCheatSwitch {
    const char* command;
    bool outOfOrderUnlocked;
    bool progressSaved;
};

class MenuCheatCommandsTest : public MenuCommandsTest, public ::testing::WithParamInterface<SCheatSwitch> {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        // The second level is out of order and locked, the third plainly locked.
        CComponentGameLevels campaign;
        campaign.levels = {CampaignLevel(0, 100, false), CampaignLevel(1, 200, true), CampaignLevel(2, 300, true)};
        campaign.levels[1].flag1 = true;
        BuildCatalogue(campaign, CComponentMPLevels{});
        SetCheatsActivated(false);
        LoadEmptyScreen();
    }
    void TearDown() override {
        SetCheatsActivated(false);
        MenuCommandsTest::TearDown();
    }
};

TEST_P(MenuCheatCommandsTest, EitherSwitchTurnsTheCheatsOnWithItsOwnUnlocks) {
    const SCheatSwitch& entry = GetParam();
    ASSERT_FALSE(AreCheatsActivated());
    ASSERT_FALSE(DocumentExists("a3.dat"));
    Run(std::string(entry.command) + " a = Menu_GetCheatsEnabled() b = Menu_IsCheatEnabled()");
    EXPECT_TRUE(AreCheatsActivated());
    EXPECT_EQ(Number("a"), 0) << "asked after the switch, still false";
    EXPECT_EQ(Number("b"), 0);
    EXPECT_FALSE(catalogue->IsLevelLocked(2));
    EXPECT_EQ(!catalogue->IsLevelLocked(1), entry.outOfOrderUnlocked);
    EXPECT_EQ(DocumentExists("a3.dat"), entry.progressSaved);
    EXPECT_TRUE(game->GetSettings().hardDifficultyUnlocked);
    EXPECT_TRUE(DocumentExists("a4.dat")) << "the settings saved";
}

INSTANTIATE_TEST_SUITE_P(Switches, MenuCheatCommandsTest,
                         ::testing::Values(SCheatSwitch{"Menu_ActivateCheats()", false, true},
                                           SCheatSwitch{"Menu_ActivateCheatsHQ()", true, false}));

} // namespace
} // namespace menucommandstest

// The mission results: the score of a play with the sample score table, the pay-out kept over a restart of the
// program, the next level unlocked and saved (or, after the last one, the profile gone and only the menus left),
// and a sheet whose total counts up to the score without taking the time bonus early.
#include "MenuCommandsFixture.h"

#include "Game/GameSaves.h"
#include "HUD/CButtonSpr.h"
#include "Player/CWeaponUpgrades.h"
#include "Screens/CLoadingState.h"
#include "Screens/CMissionCompleteState.h"
#include "Screens/MissionScore.h"
#include "tests/src/Screens/CountingState.h"

#include "tools/objects/SampleScoreTable.h"

namespace menucommandstest {
namespace {

// Three kills, one of them a head shot: 350 base points with the sample table.
SMissionPlay SamplePlay() {
    SMissionPlay play;
    play.rows = {3, 1, 0, 0, 0};
    play.levelTimeMs = 60000;
    play.firstParMinutes = 1.0f;
    play.secondParMinutes = 2.0f;
    return play;
}

TEST(MissionScoreTest, TheBonusesFollowHitsAccuracyTimeAndRestarts) {
    const CComponentLevelStatistics table = SampleScoreTable();
    const struct {
        const char* what;
        int32_t hits;
        int32_t fired;
        int32_t missed;
        int32_t timeMs;
        int32_t restarts;
        int32_t damagePercent;
        int32_t accuracyPercent;
        int32_t accuracyBonusPercent;
        float timePercent;
        int32_t bonus;
    } cases[] = {
        // 175 for no hit, 105 for full accuracy, round(87.5) = 88 for the first par time.
        {"no shot fired, no hit, exactly par 1", 0, 0, 0, 60000, 0, 50, 100, 30, 25.0f, 368},
        // round(-35) = -34, round(52.5) = 53, 35 within par 2, round(17.5) = 18 off for the restart.
        {"four hits, half the shots, one restart", 4, 10, 5, 60001, 1, -10, 50, 15, 10.0f, 36},
        {"three hits, late", 3, 4, 0, 120001, 0, 20, 100, 30, 0.0f, 70 + 105},
    };
    for (const auto& c : cases) {
        SMissionPlay play = SamplePlay();
        play.hitsTaken = c.hits;
        play.shotsFired = c.fired;
        play.shotsWithoutHit = c.missed;
        play.levelTimeMs = c.timeMs;
        play.restarts = c.restarts;
        const SMissionScore score = ScoreMission(&table, play);
        EXPECT_EQ(score.baseScore, 350) << c.what;
        EXPECT_EQ(score.damageBonusPercent, c.damagePercent) << c.what;
        EXPECT_EQ(score.accuracyPercent, c.accuracyPercent) << c.what;
        EXPECT_EQ(score.accuracyBonusPercent, c.accuracyBonusPercent) << c.what;
        EXPECT_EQ(score.timeBonusPercent, c.timePercent) << c.what;
        EXPECT_EQ(score.bonusScore, c.bonus) << c.what;
    }
    const SMissionScore none = ScoreMission(nullptr, SamplePlay());
    EXPECT_EQ(none.Total(), 0) << "no table scores nothing";
}

class MissionCompleteStateTest : public MenuCommandsTest {
protected:
    static CComponentGameLevels Campaign() {
        CComponentGameLevels campaign;
        // The first level's title (303) is one of the tracked campaign levels.
        campaign.levels = {CampaignLevel(0, 303, false), CampaignLevel(1, 200, true), CampaignLevel(2, 300, true)};
        return campaign;
    }
    void SetUp() override {
        MenuCommandsTest::SetUp();
        BuildCatalogue(Campaign(), CComponentMPLevels{});
        SetProfileActive(true);
        ASSERT_TRUE(game->SaveProfile("level0.lvc", 0, false));
        sandbox.Write("Documents/a9.dat", "checkpoint");
    }
    // The state settled with the sample table and play.
    CMissionCompleteState& Enter() {
        settled = std::make_unique<CMissionCompleteState>();
        EXPECT_EQ(settled->Settle(&table, SamplePlay()), 1);
        return *settled;
    }

    // The level the profile continues at.
    static std::string SavedLevel() {
        vantor::core::stringc name;
        int32_t value = 0;
        ReadProfileHeader(name, value);
        return name.c_str();
    }

    const CComponentLevelStatistics table = SampleScoreTable();
    std::unique_ptr<CMissionCompleteState> settled;
};

TEST_F(MissionCompleteStateTest, AMissionWithALevelToComeUnlocksItSavesItAndLeavesOnlyNext) {
    catalogue->SetCurrentCampaignLevel(0);
    CMissionCompleteState& state = Enter();
    EXPECT_EQ(state.GetNextLevelFile(), "level1.lvc");
    EXPECT_FALSE(catalogue->IsLevelLocked(1));
    EXPECT_FALSE(state.IsCampaignFinished());
    EXPECT_FALSE(game->GetSettings().hardDifficultyUnlocked);
    EXPECT_TRUE(state.GetNextButton()->IsEnabled());
    EXPECT_FALSE(state.GetMenuButton()->IsEnabled()) << "the player must go on";
    EXPECT_FALSE(DocumentExists("a9.dat")) << "the checkpoint is gone";
    EXPECT_EQ(SavedLevel(), "level1.lvc");
    // The finished level's value, its time in seconds and the credits paid.
    EXPECT_EQ(TrackedEvents(CMissionCompleteState::kScoreEvent, 3),
              (std::vector<std::vector<int32_t>>{{28341, 60, 718}}));
}

TEST_F(MissionCompleteStateTest, TheLastMissionUnlocksHardDeletesTheProfileAndLeavesOnlyTheMenus) {
    catalogue->SetCurrentCampaignLevel(2);
    CMissionCompleteState& state = Enter();
    EXPECT_TRUE(state.GetNextLevelFile().empty());
    EXPECT_TRUE(state.IsCampaignFinished()) << "the sheet shows its campaign line";
    EXPECT_TRUE(game->GetSettings().hardDifficultyUnlocked);
    EXPECT_FALSE(DocumentExists("a1.dat"));
    EXPECT_FALSE(state.GetNextButton()->IsEnabled());
    EXPECT_TRUE(state.GetMenuButton()->IsEnabled());
    EXPECT_EQ(TrackedEvents(CMissionCompleteState::kScoreEvent, 3).size(), 0u) << "not a level of the tracked list";
}

TEST_F(MissionCompleteStateTest, OutsideTheCampaignNothingIsSavedAndOnlyTheMenusRemain) {
    SetProfileActive(false);
    catalogue->SetCurrentCampaignLevel(0);
    CMissionCompleteState& state = Enter();
    EXPECT_TRUE(state.IsOutsideCampaign());
    EXPECT_FALSE(state.GetNextButton()->IsEnabled());
    EXPECT_TRUE(state.GetMenuButton()->IsEnabled());
    EXPECT_EQ(SavedLevel(), "level0.lvc") << "the profile is untouched";
}

TEST_F(MissionCompleteStateTest, TheTotalCountsUpToTheScoreAndTakesTheTimeBonusOnlyOnceTheTimeHasCounted) {
    catalogue->SetCurrentCampaignLevel(0);
    CMissionCompleteState& state = Enter();
    const SMissionScore& score = state.GetScore();
    ASSERT_EQ(score.Total(), 350 + 368);
    const int32_t timeBonus = 88;
    int32_t last = 0;
    for (int32_t ms = 0; ms <= 9000; ms += 50) {
        state.Step(ms == 0 ? 0 : 50);
        state.CountUp();
        const int32_t shown = state.GetShownTotal();
        EXPECT_GE(shown, last) << ms;
        EXPECT_LE(shown, score.Total() - (state.IsTimeCounted() ? 0 : timeBonus)) << ms;
        last = shown;
    }
    EXPECT_TRUE(state.IsTimeCounted());
    EXPECT_EQ(last, score.Total());
}

TEST_F(MissionCompleteStateTest, ThePayOutIsInTheUpgradesFileAfterARestartOfTheProgram) {
    catalogue->SetCurrentCampaignLevel(0);
    CWeaponUpgrades::Get()->SetCredits(1000);
    Enter();
    settled.reset();
    DestroyGame();
    MakeGame();
    ASSERT_NE(CWeaponUpgrades::Get(), nullptr);
    CWeaponUpgrades::Get()->LoadCredits();
    EXPECT_EQ(CWeaponUpgrades::Get()->GetCredits(), 1000 + 718);
}

TEST_F(MissionCompleteStateTest, NextClearsTheStackForTheNextLevelsLoading) {
    catalogue->SetCurrentCampaignLevel(0);
    int exits = 0;
    CStateStack& stack = game->GetStateStack();
    stack.PushState(new CountingState(&exits, StateTypeId::kGameplay));
    // Entered without a running level: no score table, a score of 0.
    auto* complete = new CMissionCompleteState;
    stack.PushState(complete);
    EXPECT_EQ(complete->GetScore().Total(), 0);
    complete->OnCommand("next");
    complete->Step(16);
    ASSERT_EQ(stack.GetTopIndex(), 0);
    const auto* loading = dynamic_cast<const CLoadingState*>(stack.GetTop());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetLevelFile(), "level1.lvc");
    EXPECT_EQ(exits, 1);
}

} // namespace
} // namespace menucommandstest

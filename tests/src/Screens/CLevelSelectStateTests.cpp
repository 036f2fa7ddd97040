// The map pick of a multiplayer host: the mode comes from the mode button each time ("any" reading as the first
// mode), "ChangeLevel" walks the mode's levels and back to none, "UpdateLevelString" keeps only a level the mode
// allows, and a mode button naming nothing makes no level playable.
#include "MenuCommandsFixture.h"

#include "Menu/CMenuAnimatedButton.h"
#include "Screens/CLevelSelectState.h"
#include "tests/src/Screens/CountingState.h"

namespace menucommandstest {
namespace {

class CLevelSelectStateTest : public MenuCommandsTest {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        // Mode 0 (bit 0x02) plays maps 0 and 2, mode 1 (bit 0x04) plays map 1 and 2.
        CComponentGameLevels campaign;
        CComponentMPLevels multiplayer;
        multiplayer.levels = {MultiplayerLevel("mp0", 902, 0x02), MultiplayerLevel("mp1", 903, 0x04),
                              MultiplayerLevel("mp2", 904, 0x06)};
        BuildCatalogue(campaign, multiplayer);
    }
    void TearDown() override {
        game->GetStateStack().Clear();
        MenuCommandsTest::TearDown();
    }
    // The screen with the mode button (its label, else its options 636/637/644) and the level button.
    CLevelSelectState& Open(int32_t modeLabel, int32_t levelLabel) {
        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        writer.AddWidget(CMenuAnimatedButton::kKind,
                         modeLabel >= 0 ? LabelButton(CLevelSelectState::kModeButton, modeLabel)
                                        : OptionButton(CLevelSelectState::kModeButton, {636, 637, 644}));
        writer.AddWidget(CMenuAnimatedButton::kKind, levelLabel >= 0
                                                         ? LabelButton(CLevelSelectState::kLevelButton, levelLabel)
                                                         : OptionButton(CLevelSelectState::kLevelButton, {}));
        LoadMenus(writer);
        auto* state = new CLevelSelectState;
        game->GetStateStack().PushState(state);
        return *state;
    }
    void Send(CLevelSelectState& state, const char* command) {
        state.OnCommand(command);
        game->GetStateStack().UpdateTop();
    }
    int32_t LevelLabel() { return Get<CMenuAnimatedButton>(CLevelSelectState::kLevelButton).GetStringId(); }
    CMenuAnimatedButton& ModeButton() { return Get<CMenuAnimatedButton>(CLevelSelectState::kModeButton); }
};

TEST_F(CLevelSelectStateTest, ChangeLevelWalksTheModesLevelsThenBackToNoneAndAgain) {
    CLevelSelectState& state = Open(636, -1);
    EXPECT_EQ(state.GetMode(), 0);
    EXPECT_EQ(state.GetLevel(), -1);
    const int32_t expected[] = {0, 2, -1, 0};
    for (const int32_t level : expected) {
        Send(state, "ChangeLevel");
        EXPECT_EQ(state.GetLevel(), level);
        EXPECT_EQ(LevelLabel(), level < 0 ? CLevelSelectState::kNoLevelText : catalogue->GetLevelNameId(level));
    }
}

// The mode is read from the button each time: its option when it has no label, 644 counting as the first mode.
TEST_F(CLevelSelectStateTest, TheModeFollowsTheButtonAndUpdateLevelStringKeepsOnlyAnAllowedLevel) {
    CLevelSelectState& state = Open(-1, 904);
    EXPECT_EQ(state.GetLevel(), 2) << "the level button's label names map 2";
    ModeButton().SetOptionIndex(1);
    EXPECT_EQ(state.GetMode(), 1);
    Send(state, "UpdateLevelString");
    EXPECT_EQ(state.GetLevel(), 2) << "mode 1 plays map 2";
    Send(state, "ChangeLevel");
    EXPECT_EQ(state.GetLevel(), -1) << "no map after 2 in mode 1";
    Send(state, "ChangeLevel");
    EXPECT_EQ(state.GetLevel(), 1);
    ModeButton().SetOptionIndex(2);
    EXPECT_EQ(state.GetMode(), 0) << "644 reads as 636";
    Send(state, "UpdateLevelString");
    EXPECT_EQ(state.GetLevel(), -1) << "mode 0 does not play map 1";
    EXPECT_EQ(LevelLabel(), CLevelSelectState::kNoLevelText);
}

TEST_F(CLevelSelectStateTest, AModeButtonNamingNothingMakesNoLevelPlayable) {
    CMenusWriter writer;
    writer.AddScreen(kScreenId);
    writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(CLevelSelectState::kModeButton, {}));
    writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(CLevelSelectState::kLevelButton, {}));
    LoadMenus(writer);
    auto* state = new CLevelSelectState;
    game->GetStateStack().PushState(state);
    EXPECT_EQ(state->GetMode(), -1);
    Send(*state, "ChangeLevel");
    EXPECT_EQ(state->GetLevel(), -1);
    EXPECT_EQ(LevelLabel(), CLevelSelectState::kNoLevelText);
}

TEST_F(CLevelSelectStateTest, TheTableEntryIsTheFirstNotBelowTheLevelAndPopStateLeaves) {
    auto* below = new CountingState;
    game->GetStateStack().PushState(below);
    CLevelSelectState& state = Open(636, 904);
    ASSERT_EQ(state.GetLevel(), 2);
    EXPECT_EQ(state.GetTableEntryForLevel(-1), -1);
    EXPECT_EQ(state.GetTableEntryForLevel(0), 6);
    EXPECT_EQ(state.FindLevelByNameId(903), 1);
    EXPECT_EQ(state.FindLevelByNameId(-5), -1);
    EXPECT_EQ(state.FindLevelByNameId(999), -1);
    Send(state, "PopState");
    EXPECT_EQ(game->GetStateStack().GetTop(), below);
}

} // namespace
} // namespace menucommandstest

// The match menu over the pause screen in a session: which preset buttons exist, what choosing one does, and
// where back and resume lead.
#include "Screens/CMatchMenuState.h"

#include "HUD/CButtonSpr.h"
#include "HUD/CSpriteManager.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CGameSettings.h"
#include "Screens/CPauseMenuState.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/ScreensTestGame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Opens the match menu the way a player does, through the pause screen's row, and presses its
// buttons by forcing their activation for one update of the stack. OnlineSession puts a transport
// in place itself, so the screens see a session without a match being started. The chosen preset
// goes to the global settings and its loadout to the session, and the tests compare the two.
// OpenMatchMenu leaves three states on the stack: the level, the pause screen and the match menu.
class OnlineSession : public GameMpManager {
public:
    OnlineSession() { m_transport = std::make_unique<Comms>(false, false); }
};

class CMatchMenuStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are global and outlive a test, so each one starts from four blank presets
        // with the first chosen.
        CGameSettings::Get()->weaponPresets.assign(4, WeaponSettings{});
        CGameSettings::Get()->currentPreset = 0;
    }
    // The level's state, the pause screen and the match menu, as the pause screen's row opens it.
    CMatchMenuState* OpenMatchMenu() {
        level = new CountingState(nullptr, 2);
        game.Stack().PushState(level);
        auto* pause = new CPauseMenuState();
        game.Stack().PushState(pause);
        pause->GetCommandButton(CPauseMenuState::COMMAND_MATCH_MENU)->SetActivationForced(true);
        game.Stack().UpdateTop();
        // Released again, or the row would still count as pressed when the pause screen returns to
        // the top.
        pause->GetCommandButton(CPauseMenuState::COMMAND_MATCH_MENU)->SetActivationForced(false);
        // Null if another state came up, which is why callers check the result.
        return dynamic_cast<CMatchMenuState*>(game.Stack().GetTop());
    }

    // Members are destroyed in reverse order: the game goes first, with whatever is left on its
    // stack, while the session, menus and sprites still exist.
    OnlineSession session;
    CMenuManager menus;
    CSpriteManager sprites;
    ScreensTestGame game;
    CountingState* level = nullptr;
};

TEST_F(CMatchMenuStateTest, TheFirstTwoPresetsAndTheUnlockedExtrasHaveButtons) {
    const struct {
        std::vector<int32_t> unlockedExtras;
        std::vector<bool> present;
    } cases[] = {
        {{}, {true, true, false, false}},
        {{0}, {true, true, true, false}},
        {{1}, {true, true, false, true}},
    };
    for (const auto& entry : cases) {
        // The session serves all the cases, so the unlocks of the previous one are taken back
        // first. Extra 0 belongs to button 2 and extra 1 to button 3.
        for (int32_t extra = 0; extra < 2; ++extra) {
            session.SetLoadoutPresetUnlocked(extra, false);
        }
        for (int32_t extra : entry.unlockedExtras) {
            session.SetLoadoutPresetUnlocked(extra, true);
        }
        CMatchMenuState* menu = OpenMatchMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->GetPresetButtonCount(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(menu->GetPresetButton(i) != nullptr, entry.present[static_cast<size_t>(i)]) << i;
        }
        game.Stack().Clear();
    }
}

TEST_F(CMatchMenuStateTest, ChoosingAnotherPresetAppliesItAndTheCurrentOneChangesNothing) {
    CGameSettings* settings = CGameSettings::Get();
    // The weapon lands at index 0 of the session's loadout and the second perk at index 8; both
    // are checked after the press.
    settings->weaponPresets[1].primaryWeapon = 7;
    settings->weaponPresets[1].perk2 = 3;
    CMatchMenuState* menu = OpenMatchMenu();
    ASSERT_NE(menu, nullptr);
    const auto press = [&](int index) {
        menu->GetPresetButton(index)->SetActivationForced(true);
        game.Stack().UpdateTop();
        menu->GetPresetButton(index)->SetActivationForced(false);
    };
    press(0);
    EXPECT_EQ(settings->currentPreset, 0);
    EXPECT_EQ(session.GetCurrentLoadoutPreset()[0], 0) << "nothing applied for the preset already chosen";
    press(1);
    EXPECT_EQ(settings->currentPreset, 1);
    EXPECT_EQ(session.GetCurrentLoadoutPreset()[0], 7);
    EXPECT_EQ(session.GetCurrentLoadoutPreset()[8], 3);
    // Frame 151 marks the chosen preset and 150 the others, so the old choice must drop back.
    EXPECT_EQ(menu->GetPresetButton(1)->GetFrame(), 151);
    EXPECT_EQ(menu->GetPresetButton(0)->GetFrame(), 150);
    EXPECT_GT(level->updates, 0) << "the game runs on under the menus";
}

TEST_F(CMatchMenuStateTest, BackReturnsToThePauseScreenAndResumeToTheGame) {
    CMatchMenuState* menu = OpenMatchMenu();
    ASSERT_NE(menu, nullptr);
    menu->GetBackButton()->SetActivationForced(true);
    game.Stack().UpdateTop();
    EXPECT_TRUE(game.Stack().GetTop()->IsType(CPauseMenuState::kTypeId));
    // Index 0 is the level and 1 the pause screen: back removes the match menu alone.
    EXPECT_EQ(game.Stack().GetTopIndex(), 1);

    game.Stack().Clear();
    // Builds a new level state too, so the last check compares with the current one. Resume has to
    // remove both menus.
    menu = OpenMatchMenu();
    menu->GetResumeButton()->SetActivationForced(true);
    game.Stack().UpdateTop();
    EXPECT_EQ(game.Stack().GetTop(), level);
}

} // namespace

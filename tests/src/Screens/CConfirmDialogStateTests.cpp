// The in-game confirmation: cancel pops it; confirm carries out its kind: a quit leaves the menus loading alone
// on the stack, a restart without a level and an unknown kind leave the dialog where it is.
#include "Screens/CConfirmDialogState.h"

#include "HUD/CButton.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CMenuLoadingState.h"
#include "Screens/StateTypeIds.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/ScreensTestGame.h"
#include "tests/src/Screens/WrittenSheet.h"

#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A local multiplayer session.
class LocalSession : public GameMpManager {
public:
    LocalSession() { m_transport = std::make_unique<Comms>(true); }
};

class CConfirmDialogStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The chat board's button animations: idle, pressed and an activation of one frame that has played
        // out as soon as it starts.
        tools::SpriteSheet source;
        source.images = {"a.png"};
        source.modules = {{0, 0, 20, 20}};
        const uint16_t frame = source.AddFrame({{0, 0, 0, 0}});
        source.AddAnimation({{frame, 1}});
        source.AddAnimation({{frame, 1}});
        source.AddAnimation({{frame, 1}});
        ASSERT_TRUE(AdoptWrittenSheet(sprites, "Chatboard.bsprite", source));
    }
    // The game, a pause screen stand-in and the dialog of the kind on top.
    CConfirmDialogState* PushDialog(int32_t kind) {
        below = new CountingState(&exits);
        game.Stack().PushState(below);
        game.Stack().PushState(new CountingState(&exits));
        auto* dialog = new CConfirmDialogState(CConfirmDialogState::kNoMessage, kind);
        game.Stack().PushState(dialog);
        return dialog;
    }

    static void Press(CConfirmDialogState& dialog, int button) {
        dialog.GetButtons().Get(button)->SetActivationForced(true);
    }

    // Before the game, whose end exits what is left on the stack.
    int exits = 0;
    CMenuManager menus;
    CSpriteManager sprites;
    ScreensTestGame game;
    CountingState* below = nullptr;
};

TEST_F(CConfirmDialogStateTest, CancelPopsTheDialogAndTheGameBelowStaysStillOutsideASession) {
    CConfirmDialogState* dialog = PushDialog(CConfirmDialogState::KIND_QUIT);
    ASSERT_EQ(dialog->GetButtons().GetCount(), 2);
    game.Stack().UpdateTop();
    EXPECT_EQ(game.Stack().GetTop(), dialog);
    Press(*dialog, CConfirmDialogState::kCancelButton);
    game.Stack().UpdateTop();
    EXPECT_EQ(game.Stack().GetTopIndex(), 1);
    EXPECT_EQ(below->updates, 0);
}

TEST_F(CConfirmDialogStateTest, TheConfirmedKindDecidesWhatIsLeftOnTheStack) {
    const struct {
        int32_t kind;
        bool menusLoading;
    } cases[] = {
        {CConfirmDialogState::KIND_QUIT, true},
        {CConfirmDialogState::KIND_RESTART_LEVEL, false},      // no level: nothing to restart
        {CConfirmDialogState::KIND_RESTART_CHECKPOINT, false}, // no level: nothing to restart
        {7, false},                                            // unknown kinds do nothing
    };
    for (const auto& entry : cases) {
        exits = 0;
        CConfirmDialogState* dialog = PushDialog(entry.kind);
        Press(*dialog, CConfirmDialogState::kConfirmButton);
        game.Stack().UpdateTop();
        CStateStack& stack = game.Stack();
        if (entry.menusLoading) {
            // The whole stack went (the dialog included) and the menus load alone on it.
            ASSERT_EQ(stack.GetTopIndex(), 0) << entry.kind;
            EXPECT_TRUE(stack.GetTop()->IsType(CMenuLoadingState::kTypeId)) << entry.kind;
            EXPECT_EQ(exits, 2) << entry.kind;
        } else {
            EXPECT_EQ(stack.GetTop(), dialog) << entry.kind;
            EXPECT_EQ(exits, 0) << entry.kind;
        }
        stack.Clear();
    }
}

TEST_F(CConfirmDialogStateTest, InASessionTheRanksScreenBelowOrTheGameTwoBelowKeepsRunning) {
    const struct {
        int typeBelow;
        int rankUpdates;
        int gameUpdates;
    } cases[] = {
        {StateTypeId::kMatchResults, 1, 0}, // the ranks screen right below runs
        {StateTypeId::kPauseMenu, 0, 1},    // under the pause menu the game two below runs
    };
    LocalSession session;
    CStateStack& stack = game.Stack();
    for (const auto& entry : cases) {
        auto* level = new CountingState();
        stack.PushState(level);
        auto* screenBelow = new CountingState(nullptr, entry.typeBelow);
        stack.PushState(screenBelow);
        stack.PushState(new CConfirmDialogState(CConfirmDialogState::kNoMessage, CConfirmDialogState::KIND_QUIT));
        stack.UpdateTop();
        EXPECT_EQ(screenBelow->updates, entry.rankUpdates) << entry.typeBelow;
        EXPECT_EQ(level->updates, entry.gameUpdates) << entry.typeBelow;
        stack.Clear();
    }
}

} // namespace

// The match's score screen: the match below runs on under it; in the team modes it shows both teams' scores;
// its close button takes it away; covered by another screen it does nothing of its own.
#include "Screens/CMpScoreState.h"

#include "HUD/CButtonSpr.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/StateTypeIds.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/ScreensTestGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class ScoreSession : public GameMpManager {
public:
    ScoreSession() { m_transport = std::make_unique<Comms>(true, false); }
};

TEST(CMpScoreStateTest, TheTeamScoresShowOnlyInTheTeamModes) {
    const struct {
        int32_t mode;
        const char* first;
        const char* second;
    } cases[] = {
        {0, "", ""},   // free for all
        {1, "2", "1"}, // a team mode
        {5, "", ""},
        {6, "2", "1"},
    };
    for (const auto& entry : cases) {
        ScoreSession session;
        session.SetGameMode(entry.mode);
        session.AwardRoundWon(1);
        session.AwardRoundWon(1);
        session.AwardRoundWon(2);
        ScreensTestGame game;
        game.Stack().PushState(new CountingState(nullptr, StateTypeId::kGameplay));
        auto* score = new CMpScoreState;
        game.Stack().PushState(score);
        game.Stack().UpdateTop();
        EXPECT_STREQ(score->GetTeamScoreText(1), entry.first) << entry.mode;
        EXPECT_STREQ(score->GetTeamScoreText(2), entry.second) << entry.mode;
        EXPECT_STREQ(score->GetTeamScoreText(3), "") << entry.mode;
    }
}

TEST(CMpScoreStateTest, TheMatchRunsOnBelowAndTheCloseButtonTakesTheScreenAway) {
    ScoreSession session;
    session.SetGameMode(1);
    ScreensTestGame game;
    CStateStack& stack = game.Stack();
    auto* match = new CountingState(nullptr, StateTypeId::kGameplay);
    stack.PushState(match);
    auto* score = new CMpScoreState;
    stack.PushState(score);
    ASSERT_NE(score->GetCloseButton(), nullptr);
    stack.UpdateTop();
    EXPECT_EQ(match->updates, 1) << "the match goes on";
    EXPECT_EQ(stack.GetTop(), score);

    // Covered (the state above runs it, as the match's screens do): the match still runs, the screen's own
    // button is not looked at.
    auto* cover = new CountingState(nullptr, StateTypeId::kMessageNotice);
    stack.PushState(cover);
    score->GetCloseButton()->SetActivationForced(true);
    score->Update();
    EXPECT_EQ(match->updates, 2);
    EXPECT_EQ(stack.GetTop(), cover);
    stack.PopState();

    score->GetCloseButton()->SetActivationForced(true);
    stack.UpdateTop();
    EXPECT_EQ(stack.GetTop(), match) << "closed";
    EXPECT_EQ(match->updates, 3);
}

} // namespace

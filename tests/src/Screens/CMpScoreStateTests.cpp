// The match's score screen: the match below runs on under it; in the team modes it shows both teams' scores;
// its close button takes it away; covered by another screen it does nothing of its own.
#include "Screens/CMpScoreState.h"

#include "GameThread/GameTime.h"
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

// The tests hand the session to no screen, so the score screen has to find it by itself. It is
// declared before the game in each test that uses it, and therefore outlives the states on the
// game's stack.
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
        // Two rounds for team 1 and one for team 2: the unequal totals, "2" and "1", would show up
        // a mix-up of the teams.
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
        // There is no third team, and asking for one must give an empty text rather than null,
        // which EXPECT_STREQ tells apart from "".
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
    // The screen is updated by hand, standing in for the state above. The match's count going from
    // 1 to 2 shows that the update was passed down, and the cover still on top shows that the
    // forced press closed nothing.
    score->Update();
    EXPECT_EQ(match->updates, 2);
    EXPECT_EQ(stack.GetTop(), cover);
    stack.PopState();

    // Forced anew, so that the closing does not depend on whether the press made under the cover
    // was kept.
    score->GetCloseButton()->SetActivationForced(true);
    stack.UpdateTop();
    EXPECT_EQ(stack.GetTop(), match) << "closed";
    // The update that closes the screen still runs the match once, its third.
    EXPECT_EQ(match->updates, 3);
}

TEST(CMpScoreStateTest, TheClockCountsTheTimeLimitDownToZero) {
    const struct {
        int32_t minutes;
        int32_t matchMs;
        const char* text;
    } cases[] = {
        {10, 61000, "8:59"}, {10, 0, "10:00"}, {1, 60999, "0:00"}, {1, 75000, "0:00"}, // past the limit
        {2, 59500, "1:00"},                                                            // whole seconds, rounded down
    };
    for (const auto& entry : cases) {
        // What is rounded down is the time left, not the time played: 2 minutes less 59500 ms
        // leaves 60500 ms, shown as "1:00", while rounding the time played to 59 s would give
        // "1:01". A negative rest, such as 60000 - 60999, shows as "0:00".
        EXPECT_EQ(CMpScoreState::FormatTimeLeft(entry.minutes, entry.matchMs), entry.text) << entry.matchMs;
    }
}

TEST(CMpScoreStateTest, TheGoalAndTheClockFollowTheMatchLimits) {
    ScoreSession session;
    session.SetGameMode(0);
    ScreensTestGame game;
    game.Stack().PushState(new CountingState(nullptr, StateTypeId::kGameplay));
    auto* unlimited = new CMpScoreState;
    game.Stack().PushState(unlimited);
    game.Stack().UpdateTop();
    const std::string unlimitedText = unlimited->GetTimeText();
    // The goal is compared with the clock's own text, so both must show the same thing for "no
    // limit", whatever that text is.
    EXPECT_EQ(unlimited->GetGoalText(), unlimitedText) << "no score limit";
    ASSERT_NE(unlimited->GetRankingPanel(), nullptr);
    game.Stack().PopState();

    session.SetScoreLimit(25);
    session.SetTimeLimitMinutes(10);
    session.SetMatchClockBase(GetTimeMs() - 61000);
    auto* limited = new CMpScoreState;
    game.Stack().PushState(limited);
    // Read before any update: pushing the screen is enough to set the goal.
    EXPECT_EQ(limited->GetGoalText(), "25");
    game.Stack().UpdateTop();
    // The clock starts 61 s into 10 minutes, at 8:59 or just under. Comparing only "8:5" leaves
    // the test about nine seconds of slack on a slow machine.
    EXPECT_EQ(limited->GetTimeText().substr(0, 3), "8:5") << limited->GetTimeText();
}

} // namespace

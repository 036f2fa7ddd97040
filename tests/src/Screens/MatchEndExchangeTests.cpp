// The online end-of-match exchange against stand-ins on loopback: the match web service (verified TLS) and the
// lobby server, with the back end's storage told it is signed in. The exchange runs in its order and the results
// screen's buttons come on once it has finished.
#include "OnlineServicesFixture.h"

#include "HUD/CButtonSpr.h"
#include "Screens/CMatchResultsState.h"
#include "Screens/MatchEndExchange.h"
#include "tests/src/Screens/CountingState.h"

#include <chrono>
#include <thread>

namespace menucommandstest {
namespace {

using MatchEndExchangeTest = OnlineServicesTest;

// Leaving the room: the report and the player's data on the web, the room left, then the player's line; the
// result waits for the storage, and the exchange ends only once it is written.
TEST_F(MatchEndExchangeTest, TheStepsFollowTheirServicesInOrderAndEndWithTheWrittenResult) {
    CMatchEndExchange exchange;
    const CMatchEndExchange::SServices services = CMatchEndExchange::Current();
    ASSERT_NE(services.web, nullptr);
    ASSERT_EQ(services.lobby, m_lobby);
    ASSERT_NE(services.storage, nullptr);
    CMatchEndExchange::SReport report;
    report.kills = 3;
    report.experienceTotal = 3900;
    exchange.Begin(services, report, true);
    EXPECT_FALSE(exchange.IsWinReported()) << "the storage is not signed in";
    ASSERT_TRUE(Pump([&] {
        exchange.Step(services);
        return exchange.IsResultSent();
    }));
    EXPECT_TRUE(exchange.IsReportSent());
    EXPECT_TRUE(exchange.IsLevelReceived());
    EXPECT_TRUE(exchange.IsStatsReceived());
    EXPECT_EQ(exchange.GetLobbyXp(), 4000);
    EXPECT_EQ(exchange.GetLobbyLevel(), 2);
    EXPECT_EQ(Functions(), (std::vector<std::string>{"101", "112"})) << "the report, then the player's data";
    ASSERT_TRUE(vesk::testing::eventually([&] { return LobbyRequestsAfterJoin().size() == 2; }));
    EXPECT_EQ(LobbyRequestsAfterJoin(), (std::vector<int>{19, 36})) << "the room left, then the player's line";
    const std::string line = m_lobbyServer->frames().back();
    EXPECT_NE(line.find("4000|2"), std::string::npos);

    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(exchange.Step(services)) << "the result is not written yet";
    }
    EXPECT_FALSE(WroteMatch(*services.storage));
    StorageReady(*services.storage);
    EXPECT_TRUE(exchange.Step(services));
    EXPECT_TRUE(exchange.IsDone());
    EXPECT_TRUE(WroteMatch(*services.storage));
}

// Playing on, the player is marked ready in the room instead of leaving it.
TEST_F(MatchEndExchangeTest, PlayingAgainMarksThePlayerReadyInTheRoom) {
    m_lobby->SetPlayAgain(true);
    CMatchEndExchange exchange;
    const CMatchEndExchange::SServices services = CMatchEndExchange::Current();
    StorageReady(*services.storage);
    exchange.Begin(services, {}, false);
    EXPECT_TRUE(exchange.IsWinReported()) << "a ready storage takes the result at once";
    EXPECT_TRUE(WroteMatch(*services.storage));
    ASSERT_TRUE(Pump([&] { return exchange.Step(services); }));
    ASSERT_TRUE(vesk::testing::eventually([&] { return LobbyRequestsAfterJoin().size() == 2; }));
    EXPECT_EQ(LobbyRequestsAfterJoin(), (std::vector<int>{39, 36}));
    EXPECT_EQ(m_lobby->GetLobbyState(), CLobbySkin::kStateSettingUserParameter);
}

// On the results screen the buttons stay off while the exchange runs and come on when it has finished.
TEST_F(MatchEndExchangeTest, TheResultsScreensButtonsComeOnWhenTheExchangeHasFinished) {
    session.Start(false, false);
    MpPlayer& me = session.GetPlayer(0);
    me.active = true;
    me.kills = 4;
    StorageReady(*m_backEnd->GetStorage());
    game->GetStateStack().PushState(new CountingState(nullptr, StateTypeId::kGameplay));
    auto* results = new CMatchResultsState;
    game->GetStateStack().PushState(results);
    ASSERT_TRUE(results->IsOnline());
    EXPECT_FALSE(results->GetContinueButton()->IsEnabled());
    // Each step is a millisecond of the screen's clock and of the wall's: the stand-ins answer in real time,
    // and an optimised build would otherwise run the screen's 30 s time-out out before they do.
    ASSERT_TRUE(Pump([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        results->Step(1);
        return results->GetExchange().IsDone();
    }));
    EXPECT_TRUE(results->GetContinueButton()->IsEnabled());
    EXPECT_TRUE(results->GetSecondButton()->IsEnabled());
    EXPECT_EQ(game->GetStateStack().GetTop(), results) << "still well within its time";
}

} // namespace
} // namespace menucommandstest

// The match results' settlement against a faked session: equal team scores give no winner and a loss, a local
// match has no exchange and no time-out, and online the screen that hears nothing leaves for the menus after 30 s
// on top. Its tabs: the experience panel first, of the match's best player with what the match earned, then the
// players' ranking, each over its own background frame.
#include "MenuCommandsFixture.h"

#include "HUD/CButtonSpr.h"
#include "HUD/CTabBar.h"
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Multiplayer/Comms.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Objects/Records/CComponentMPUnlockTableWeapons.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Progress/CPlayerStats.h"
#include "Screens/CMatchResultsState.h"
#include "Screens/CMatchXpPanel.h"
#include "Screens/CMenuLoadingState.h"
#include "Screens/CPlayerRankingPanel.h"
#include "Screens/MatchEndTracking.h"
#include "Screens/MatchOutcome.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/support/EngineLogCapture.h"

#include <arpa/inet.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace menucommandstest {
namespace {

// Settles finished matches and compares the session, statistics, coins and tracked events with
// what they were before. A test starts the session, sets its mode and players, and only then calls
// Push, since the settlement runs while the results screen comes up and can be read as soon as
// Push returns. Statistics and tracked events add up, so counts are taken before the push and only
// the difference is checked. Tests that loop over several matches clear the stack and end the
// session after each pass, in that order.
class MatchResultsSettlementTest : public MenuCommandsTest {
protected:
    // The states leave the stack while the session still exists; the session ends next, and the
    // base fixture goes last.
    void TearDown() override {
        game->GetStateStack().Clear();
        session.End();
        MenuCommandsTest::TearDown();
    }
    // The results pushed over a stand-in for the match's playing state.
    CMatchResultsState& Push() {
        CStateStack& stack = game->GetStateStack();
        stack.PushState(new CountingState(nullptr, StateTypeId::kGameplay));
        auto* results = new CMatchResultsState;
        stack.PushState(results);
        return *results;
    }
    uint32_t Stat(int32_t k) const { return stats.GetStat(k); }

    CPlayerStats stats;
};

// The statistics count in online matches only.
TEST_F(MatchResultsSettlementTest, EqualTeamScoresGiveNoWinnerAndCountALoss) {
    // The second argument tells whether the match is local; false makes it online.
    session.Start(false, false);
    session.SetGameMode(1);
    session.AddLocalPlayerDetails();
    const uint32_t matches = Stat(CMatchResultsState::kMatchesStat);
    const uint32_t wins = Stat(CMatchResultsState::kWinsStat);
    const uint32_t losses = Stat(CMatchResultsState::kLossesStat);
    // No round was awarded, so both teams are level. A winning team of 0 means none, and a match
    // that isn't won counts as lost: matches and losses go up by one, wins stay.
    const CMatchResultsState& results = Push();
    EXPECT_EQ(results.GetOutcome().winningTeam, 0);
    EXPECT_FALSE(results.GetOutcome().won);
    EXPECT_EQ(Stat(CMatchResultsState::kMatchesStat), matches + 1);
    EXPECT_EQ(Stat(CMatchResultsState::kWinsStat), wins);
    EXPECT_EQ(Stat(CMatchResultsState::kLossesStat), losses + 1);
    EXPECT_EQ(session.GetMatchWinningTeam(), 0);
    EXPECT_TRUE(session.GetAnnouncementStreams().empty()) << "no winner, no music";
}

TEST_F(MatchResultsSettlementTest, TheTeamWithTheHigherScoreWinsAndItsPlayersCountTheModesWin) {
    session.Start(false, false);
    session.SetGameMode(1);
    session.AddLocalPlayerDetails();
    const int32_t mine = session.GetLocalTeam();
    // One round is enough to put the local team ahead.
    session.AwardRoundWon(mine);
    const uint32_t modeWins = Stat(VictoryStatOfMode(1));
    const CMatchResultsState& results = Push();
    EXPECT_EQ(results.GetOutcome().winningTeam, mine);
    EXPECT_TRUE(results.GetOutcome().won);
    // The number is written out instead of asking VictoryStatOfMode again, so a wrong mapping
    // can't agree with itself.
    EXPECT_EQ(Stat(22), modeWins + 1);
    EXPECT_EQ(session.GetMatchWinningTeam(), mine) << "recorded in the session";
    // The local team is whichever one the session assigned, so the expected stream is picked from
    // it.
    EXPECT_EQ(session.GetAnnouncementStreams(), std::vector<int32_t>{mine == 1 ? GameMpManager::kStreamRoundWonTeam1
                                                                               : GameMpManager::kStreamRoundWonTeam2})
        << "the winning team's stream";
}

// A transport with one connected peer (the host, or a host's client) that keeps the type of the first message of
// each datagram it sends.
class PeerRecordingComms : public Comms {
public:
    explicit PeerRecordingComms(bool hosting, std::vector<uint8_t>& sent) : Comms(hosting, false), m_sent(sent) {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(40001);
        // A host lists itself as a device before its client; a client has the peer as its only
        // device.
        if (hosting) {
            AddDevice("host", sockaddr_in{}, kDeviceKnown);
        }
        AddDevice("peer", peer, kDeviceConnected);
        SetState(kStateConnected);
    }
    // Nothing reaches a socket: the message is noted and 1 is returned in every case.
    int32_t SendData(const uint8_t* datagram, size_t length, int32_t /*device*/, bool /*broadcast*/) override {
        // The message type is the first byte after the header, so a datagram of the header alone
        // has none to read.
        if (length > kHeaderSize) {
            m_sent.push_back(datagram[kHeaderSize]);
        }
        return 1;
    }

private:
    // Owned by the test, which has to keep the vector alive until the session has ended and
    // released the transport.
    std::vector<uint8_t>& m_sent;
};

// A client lets its peers go as the results come up; the host keeps them until the player leaves. Letting go tells
// the peers with the quit message before the transport stops. Leaving an online match tells the lobby whether the
// player plays again: not with a tournament rank of 89 or less.
TEST_F(MatchResultsSettlementTest, AClientClosesItsConnectionAtOnceAndTheHostWhenLeaving) {
    for (const bool hosting : {false, true}) {
        std::vector<uint8_t> sent;
        session.Start(std::make_unique<PeerRecordingComms>(hosting, sent));
        // Set to true so that the false found at the end must have been written by leaving the
        // screen.
        lobby->SetPlayAgain(true);
        CMatchResultsState& results = Push();
        // Right after the push the client is already idle, with the quit message as all it sent;
        // the host is still connected and has sent nothing.
        EXPECT_EQ(session.GetComms()->GetState(), hosting ? Comms::kStateConnected : Comms::kStateIdle) << hosting;
        EXPECT_EQ(sent, hosting ? std::vector<uint8_t>{} : std::vector<uint8_t>{Comms::kMessageQuit}) << hosting;
        // No back end answers in this test, so the exchange is ended by hand before the player
        // continues.
        results.FinishExchange();
        results.OnCommand("continue");
        // The results are left behind in this step, so the reference is not used below it.
        results.Step(16);
        ASSERT_NE(game->GetStateStack().GetTop(), nullptr);
        EXPECT_TRUE(game->GetStateStack().GetTop()->IsType(CMenuLoadingState::kTypeId)) << hosting;
        EXPECT_EQ(session.GetComms()->GetState(), Comms::kStateIdle) << hosting;
        // One quit for either role: the client sent its own during the push and must not repeat
        // it, the host sends it now.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), Comms::kMessageQuit), 1) << hosting;
        EXPECT_EQ(session.GetComms()->GetConnectedDevicesCount(), 0) << hosting;
        EXPECT_FALSE(lobby->GetPlayAgain()) << "rank 0";
        game->GetStateStack().Clear();
        session.End();
    }
}

TEST_F(MatchResultsSettlementTest, ALocalMatchHasNoExchangeAndNoTimeOut) {
    session.Start(true, true);
    CMatchResultsState& results = Push();
    EXPECT_FALSE(results.IsOnline());
    // Zero stands for no time-out rather than for one that is already over.
    EXPECT_EQ(results.GetTimeoutMs(), 0);
    EXPECT_EQ(results.GetSecondButton(), nullptr);
    EXPECT_TRUE(results.GetContinueButton()->IsEnabled());
    // A full minute in one step, twice the time after which an online screen leaves.
    results.Step(60000);
    EXPECT_EQ(game->GetStateStack().GetTop(), &results) << "it waits for the player";
}

TEST_F(MatchResultsSettlementTest, OnlineWithNothingAnsweringTheScreenLeavesAfterThirtySecondsOnTop) {
    session.Start(false, false);
    CMatchResultsState& results = Push();
    ASSERT_TRUE(results.IsOnline());
    EXPECT_FALSE(results.GetContinueButton()->IsEnabled());
    EXPECT_FALSE(results.GetSecondButton()->IsEnabled());
    // 29 steps of 1000 ms leave the screen in place; the step after the loop completes the 30000
    // ms.
    for (int second = 1; second < 30; ++second) {
        results.Step(1000);
    }
    ASSERT_EQ(game->GetStateStack().GetTop(), &results);
    results.Step(1000);
    const gxGameState* top = game->GetStateStack().GetTop();
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->IsType(CMenuLoadingState::kTypeId));
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0);
}

TEST_F(MatchResultsSettlementTest, TheTabsShowTheExperienceOfTheBestPlayerThenThePlayers) {
    // Local and online matches share the setup and differ only in the experience earned and the
    // background of the players' tab.
    for (const bool local : {true, false}) {
        session.Start(true, local);
        session.SetGameMode(0);
        MpPlayer& me = session.GetPlayer(0);
        me.active = true;
        me.score = 4;
        me.matchPoints = 120;
        MpPlayer& best = session.GetPlayer(1);
        best.active = true;
        // 9 against 4 makes player 1 the best, so the panel has to show someone other than the
        // local player.
        best.score = 9;
        CMatchResultsState& results = Push();
        CTabBar* tabs = results.GetTabs();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->GetTabCount(), 2u);
        EXPECT_EQ(tabs->GetCurrentIndex(), CMatchResultsState::kProgressTab);
        EXPECT_EQ(results.GetBackgroundFrame(), CMatchResultsState::kProgressBackground);
        ASSERT_NE(results.GetProgressPanel(), nullptr);
        EXPECT_EQ(results.GetProgressPanel()->GetBestPlayerId(), 1) << "the match's top player";
        EXPECT_EQ(results.GetProgressPanel()->GetXpEarned(), local ? 0 : 120) << "online, the match points";
        ASSERT_NE(results.GetPlayersPanel(), nullptr);
        EXPECT_EQ(results.GetPlayersPanel()->GetList(CPlayerRankingPanel::LIST_SINGLE).size(), 2u);

        tabs->Select(CMatchResultsState::kPlayersTab);
        EXPECT_EQ(results.GetBackgroundFrame(),
                  local ? CMatchResultsState::kPlayersOfflineBackground : CMatchResultsState::kPlayersOnlineBackground);
        // Nothing is checked after these two calls; they make the players' tab go through a step
        // and a paint.
        results.Step(16);
        results.Paint();
        game->GetStateStack().Clear();
        session.End();
    }
}

TEST_F(MatchResultsSettlementTest, OnlineTheMatchPointsPayExperienceCoinsAndEachLevelGainedInOrder) {
    CComponentMPLevelXPTable levels;
    // The experience at which levels 1, 2 and 3 begin: 150 is level 1, and the 451 reached below
    // passes both 200 and 400.
    levels.levels = {{100}, {200}, {400}};
    CComponentMPXPGain gains;
    gains.xp[9] = 20;  // the match's completion experience, paid by the results on every device
    gains.xp[34] = 50; // coins: half the match points
    ConclaveManager backEnd;
    for (const bool local : {true, false}) {
        // Set again in each pass, because an online match uses it up.
        stats.SetCoinBase(25); // a bonus the statistics hold for the next online match
        session.Start(false, local);
        session.SetGameMode(0);
        session.LoadLevelXpTable(&levels);
        session.SetExperienceGainData(&gains);
        session.SetExperience(150); // level 1
        MpPlayer& me = session.GetPlayer(0);
        me.active = true;
        me.matchPoints = 281;
        me.score = 0;
        const int32_t coins = game->GetCoinsCount();
        // Events from earlier matches stay in the record, so this count is also the index of the
        // first new one.
        const size_t tracked = TrackedEvents(28192, 1).size();
        // Has to exist before the push, during which the reward line is written.
        tests::EngineLogCapture log;
        const CMatchResultsState& results = Push();
        EXPECT_EQ(me.GetMatchPoints(), 301) << "281 and the completion's 20";
        EXPECT_EQ(me.GetScore(), 20);
        if (local) {
            // The completion experience still went into the points and the score above; only the
            // payment is left out.
            EXPECT_EQ(log.Count("[mp] reward xp"), 0) << log.lines;
            EXPECT_EQ(session.GetExperience(), 150) << "a local match pays nothing";
            EXPECT_EQ(game->GetCoinsCount(), coins);
            EXPECT_EQ(TrackedEvents(28192, 1).size(), tracked);
            EXPECT_EQ(stats.GetCoinBase(), 25) << "the bonus waits for an online match";
        } else {
            // 150 held before and 301 earned.
            EXPECT_EQ(session.GetExperience(), 451);
            EXPECT_EQ(results.GetRewards().xpEarned, 301);
            // 301 x 50 / 100 is 150.5, cut to 150; with the bonus of 25 the match pays 175.
            EXPECT_EQ(game->GetCoinsCount(), coins + 25 + 150) << "the bonus, and 301 x 50 / 100 cut";
            EXPECT_EQ(results.GetRewards().coins, 175);
            EXPECT_EQ(log.Count("[mp] reward xp 301 coins 175\n"), 1) << log.lines;
            EXPECT_EQ(stats.GetCoinBase(), 0) << "the bonus pays once";
            EXPECT_EQ(backEnd.GetStorage()->GetMatchReward(), 175) << "the back end's match record";
            const std::vector<std::vector<int32_t>> levelUps = TrackedEvents(28192, 1);
            // Two levels gained at once give two events, level 2 before level 3, each with its
            // level added to 28369.
            ASSERT_EQ(levelUps.size(), tracked + 2);
            EXPECT_EQ(levelUps[tracked], std::vector<int32_t>{28369 + 2});
            EXPECT_EQ(levelUps[tracked + 1], std::vector<int32_t>{28369 + 3});
        }
        game->GetStateStack().Clear();
        session.End();
    }
}

// Online, the match's best player earns the winner's bonus (the team-win experience) before the match points
// are paid, and each level gained tracks the unlock it brings.
TEST_F(MatchResultsSettlementTest, TheBestPlayerEarnsTheWinnersBonusAndEachLevelGainedTracksItsUnlock) {
    CComponentMPLevelXPTable levels;
    levels.levels = {{100}, {200}, {400}};
    CComponentMPXPGain gains;
    gains.xp[28] = 20;
    CContainerWeapon__ weapon;
    // Both passes cross the 200 of level 2 and stay below the 400 of level 3: 150 + 120 = 270 with
    // the bonus and 150 + 100 = 250 without. So the weapon is tracked exactly once either way.
    weapon.requiredLevel = 2;
    weapon.itemCode = 5;
    weapon.categoryCode = 1;
    CComponentMPUnlockTableWeapons secondaries;
    secondaries.weapons = {weapon};
    for (const bool best : {true, false}) {
        session.Start(false, false);
        session.SetGameMode(0);
        session.LoadLevelXpTable(&levels);
        session.SetExperienceGainData(&gains);
        session.SetTableData(1, &secondaries);
        session.SetExperience(150); // level 1
        MpPlayer& me = session.GetPlayer(0);
        me.active = true;
        me.score = 5;
        me.matchPoints = 100;
        MpPlayer& other = session.GetPlayer(1);
        other.active = true;
        // Against the local player's 5, a score of 4 leaves the local player best and a 6 takes
        // that place away.
        other.score = best ? 4 : 6;
        const size_t unlocks = TrackedEvents(28576, 2).size();
        const CMatchResultsState& results = Push();
        EXPECT_EQ(results.GetRewards().xpEarned, best ? 120 : 100) << best;
        const std::vector<std::vector<int32_t>> tracked = TrackedEvents(28576, 2);
        ASSERT_EQ(tracked.size(), unlocks + 1) << "level 2 brings the weapon; " << best;
        // The item code 5 and the category code 1, each added to the base of its own range.
        EXPECT_EQ(tracked.back(), (std::vector<int32_t>{5 + 28207, 1 + 28298}));
        game->GetStateStack().Clear();
        session.End();
    }
}

// A coded map's match sends its end and the player's figures; another map sends neither.
TEST_F(MatchResultsSettlementTest, TheMatchEndIsTrackedWithItsCodesForTheCodedMapsOnly) {
    CComponentGameLevels campaign;
    CComponentMPLevels multiplayer;
    multiplayer.levels = {MultiplayerLevel("mp0", 902, 0xff), MultiplayerLevel("mp1", 903, 0xff)};
    BuildCatalogue(campaign, multiplayer);
    // Makes sure that the first map really has a code; without one, both passes would expect
    // silence.
    ASSERT_EQ(MatchEndMapCode(catalogue->GetLevelNameId(0)), 28363);
    for (const int32_t map : {0, 1}) {
        // The second argument is the number of values an event carries: 11 for the match's end and
        // 5 for the player's figures.
        const size_t ends = TrackedEvents(28200, 11).size();
        const size_t figures = TrackedEvents(32226, 5).size();
        session.Start(false, false);
        session.SetGameMode(2);
        session.SetCurrentMap(map);
        session.SetMaxPlayers(8);
        MpPlayer& me = session.GetPlayer(0);
        me.active = true;
        me.kills = 3;
        me.deaths = 2;
        me.score = 5;
        me.matchPoints = 40;
        MpPlayer& best = session.GetPlayer(1);
        best.active = true;
        // Above the local player's 5, which puts that player second.
        best.score = 9;
        Push();
        const std::vector<std::vector<int32_t>> endEvents = TrackedEvents(28200, 11);
        const std::vector<std::vector<int32_t>> figureEvents = TrackedEvents(32226, 5);
        if (map == 1) {
            EXPECT_EQ(endEvents.size(), ends) << "a map without a code sends nothing";
            EXPECT_EQ(figureEvents.size(), figures);
        } else {
            ASSERT_EQ(endEvents.size(), ends + 1);
            // The mode is added to its base, so mode 2 gives 28357. The two limits are read from
            // the session because the test doesn't set them; the 8 is the player limit set above
            // and the final 40 the match points.
            const std::vector<int32_t> expected = {
                0, 28350, 28363, 28355 + 2, session.GetTimeLimitMinutes(), session.GetScoreLimit(), 8, 28368, 0, 0, 40};
            EXPECT_EQ(endEvents.back(), expected);
            ASSERT_EQ(figureEvents.size(), figures + 1);
            // Place, kills, deaths, score and match points, in that order.
            EXPECT_EQ(figureEvents.back(), (std::vector<int32_t>{2, 3, 2, 5, 40})) << "second place";
        }
        game->GetStateStack().Clear();
        session.End();
    }
}

// The weapon slots used in the match are reported once (event 28202, the slot's value and the time), then
// the times start again from zero.
TEST_F(MatchResultsSettlementTest, TheUsedSlotsTimesAreTrackedThenCleared) {
    session.Start(false, false);
    session.GetPlayer(0).active = true;
    // Slot 1 gets no time and must not be reported, so two events are expected and not three.
    session.AddSlotUsageTime(0, 1000);
    session.AddSlotUsageTime(2, 2500);
    const size_t before = TrackedEvents(28202, 2).size();
    Push();
    const std::vector<std::vector<int32_t>> usage = TrackedEvents(28202, 2);
    ASSERT_EQ(usage.size(), before + 2);
    // Events follow the order of the slots. Their values are not consecutive, so each is written
    // out.
    EXPECT_EQ(usage[before], (std::vector<int32_t>{32207, 1000}));
    EXPECT_EQ(usage[before + 1], (std::vector<int32_t>{28207, 2500}));
    // Cleared by the report, so a following match can't count the same time twice.
    EXPECT_EQ(session.GetSlotUsageTime(0), 0);
    EXPECT_EQ(session.GetSlotUsageTime(2), 0);
    game->GetStateStack().Clear();
    session.End();
}

TEST(MatchOutcomeTest, EveryWinningModeCountsItsOwnStatistic) {
    // Indexed by mode. Modes 5 and 6 share statistic 25, mode 4 has 26, and mode 7 has none, which
    // gives -1.
    const int32_t expected[] = {21, 22, 23, 24, 26, 25, 25, -1};
    for (int32_t mode = 0; mode < 8; ++mode) {
        EXPECT_EQ(VictoryStatOfMode(mode), expected[mode]) << mode;
    }
}

} // namespace
} // namespace menucommandstest

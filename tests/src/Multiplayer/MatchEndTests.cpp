// The end of a match on the host: time and score limits, overtime on a tie, the winner and the match-over
// message every device logs once; then what the match pays: match-end experience, the online progress
// report with its level-ups and coin reward, and the tracking of unlocks and of the weapon slots' use.

#include "ArmoryFixture.h"
#include "GameThread/GameTime.h"
#include "LoopbackSession.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/Comms.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMPLoadout.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Progress/CPlayerStats.h"
#include "bkot/TrackingManager.h"
#include "platform/app/RunLoopClock.h"
#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"
#include "tests/support/EngineLogCapture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace armorytest {
namespace {

using LogCapture = tests::EngineLogCapture;

// Keeps the events the game queues.
class RecordingTracker : public bkot::TrackingManager {
public:
    struct Event {
        int32_t type;
        std::vector<int32_t> values;
        // The defaulted comparison lets whole event lists be checked with EXPECT_EQ, covering
        // type, values and their order.
        bool operator==(const Event&) const = default;
    };
    // The values are copied into a vector because the array behind an initializer list lasts only
    // as long as the call. The urgent flag is dropped, so no test can check it.
    void AddEvent(int32_t eventType, int32_t /*urgent*/, std::initializer_list<int32_t> values) override {
        events.push_back({eventType, values});
    }
    // Matches keep the order in which they were queued, so the expected lists also fix the order
    // of events of one type.
    std::vector<Event> Of(int32_t type) const {
        std::vector<Event> found;
        for (const Event& event : events) {
            if (event.type == type) {
                found.push_back(event);
            }
        }
        return found;
    }
    std::vector<Event> events;
};

// A session on this device whose own player sits in slot 0: host or client, over the local network or online.
class MatchHost : public GameMpManager {
public:
    // The own player is 0 even when hosting is false, unlike in LoopbackSession, where a client is
    // player 1. No peer is attached, so outgoing messages are checked in the broadcast packet.
    explicit MatchHost(bool hosting, bool local = true) {
        m_transport = std::make_unique<Comms>(hosting, local);
        m_myPlayerId = 0;
    }
};

class MatchEndTest : public ArmoryTest {
protected:
    void SetUp() override {
        ArmoryTest::SetUp();
        host.SetTimeLimitMinutes(10);
        host.SetMatchRunning(true);
    }
    // Active players 0.. with the scores, kills and teams given.
    void Players(const std::vector<int32_t>& scores, const std::vector<int32_t>& kills = {},
                 const std::vector<int32_t>& teams = {}) {
        // Missing kills and teams become 0. Players beyond the given scores are left alone, so a
        // later call with a shorter list does not deactivate those set earlier, and fields such as
        // mode2Counters keep their values.
        for (size_t i = 0; i < scores.size(); ++i) {
            MpPlayer& player = host.GetPlayer(static_cast<int32_t>(i));
            player.active = true;
            player.score = scores[i];
            player.kills = i < kills.size() ? kills[i] : 0;
            player.team = i < teams.size() ? teams[i] : 0;
        }
    }
    // Counts bytes equal to the message id without parsing the packet, so a payload byte of the
    // same value would count as well.
    int OvertimeMessages() const {
        int count = 0;
        for (const uint8_t byte : host.GetBroadcastPacket()) {
            count += byte == GameMpManager::kMessageOvertime ? 1 : 0;
        }
        return count;
    }

    // The transport's flag means local, hence the negation. The default argument keeps the fixture
    // default-constructible, as TEST_F requires, while derived fixtures can ask for an online
    // host.
    explicit MatchEndTest(bool online = false) : host(true, !online) {}

    MatchHost host;
};

TEST_F(MatchEndTest, TheTimeLimitEndsTheMatchOnlyOnceItIsPassed) {
    Players({3, 1});
    // Ten minutes are 10 * 60,000 = 600,000 ms. At exactly that value the match goes on; one
    // millisecond more ends it.
    host.SetElapsedMatchTime(600000);
    EXPECT_FALSE(host.CheckMatchEnd());
    EXPECT_EQ(host.GetMatchEndsDetected(), -1);
    host.SetElapsedMatchTime(600001);
    EXPECT_TRUE(host.CheckMatchEnd());
    // The counter starts at -1 for no end, so the first end detected makes it 0.
    EXPECT_EQ(host.GetMatchEndsDetected(), 0);
    // Sent before the reset so that ResetSession has a finished match to clear.
    host.MP_ServerSendMatchOver();
    host.ResetSession();
    EXPECT_EQ(host.GetMatchEndsDetected(), -1) << "a new session starts without an end";
    EXPECT_FALSE(host.IsMatchOver());
    EXPECT_EQ(host.GetElapsedMatchTime(), 0);

    MatchHost client(false);
    client.SetTimeLimitMinutes(10);
    client.SetMatchRunning(true);
    client.SetElapsedMatchTime(700000);
    EXPECT_FALSE(client.CheckMatchEnd()) << "only the server decides";
}

// A tie at a limit gives overtime: message 59 once, three more minutes; the test runs again later.
TEST_F(MatchEndTest, ATieAtTheLimitGoesToOvertime) {
    // In this mode the rounds won decide: both teams reach 5 while the players' own scores stay 0,
    // which makes the tie.
    host.SetGameMode(1);
    Players({0, 0}, {}, {1, 2});
    for (int round = 0; round < 5; ++round) {
        host.AwardRoundWon(1);
        host.AwardRoundWon(2);
    }
    host.SetElapsedMatchTime(600001);
    EXPECT_FALSE(host.CheckMatchEnd());
    EXPECT_EQ(host.GetTimeLimitMinutes(), 13);
    EXPECT_EQ(OvertimeMessages(), 1);
    // The limit is now 780,000 ms and the elapsed time still 600,001, so the second test finds no
    // limit reached. The packet is not reset in between, so a count that stays at 1 means no
    // second message was added.
    EXPECT_FALSE(host.CheckMatchEnd()) << "13 minutes are not up";
    EXPECT_EQ(OvertimeMessages(), 1);
    EXPECT_EQ(host.GetMatchEndsDetected(), -1);
    ASSERT_FALSE(host.GetVoiceQueue().empty());
    EXPECT_EQ(host.GetVoiceQueue().back().first, 36);
}

// A client that decodes message 59 from the link gives its match the same three more minutes and the
// overtime line.
TEST(OvertimeTest, AClientTakesTheOvertimeFromTheLink) {
    // Both sessions share the two wires with the roles swapped: the server's outgoing wire is the
    // client's incoming one.
    auto toClient = std::make_shared<tests::LoopbackWire>();
    auto toHost = std::make_shared<tests::LoopbackWire>();
    tests::LoopbackSession server(true, toClient, toHost);
    tests::LoopbackSession client(false, toHost, toClient);
    client.SetTimeLimitMinutes(10);
    // Four steps in this order carry the message across: it is put in the outgoing packet, the
    // packet goes onto the wire, the client takes the datagram off the wire, and only then does
    // the client decode it.
    server.MP_SendOvertime();
    server.MP_SendCommandsMessage();
    client.UpdateTransport();
    client.HandleincomingMessages();
    EXPECT_EQ(client.GetTimeLimitMinutes(), 13);
    ASSERT_FALSE(client.GetVoiceQueue().empty());
    EXPECT_EQ(client.GetVoiceQueue().back().first, 36);
}

TEST_F(MatchEndTest, TheKillLimitEndsAFreeForAllUnlessTheBestTwoAreLevel) {
    // No elapsed time is set, so the score limit alone is at work. At 12, 12, 9 the limit is
    // reached but the lead is shared, which gives overtime; at 13, 12, 9 there is one leader and
    // the match ends.
    host.SetScoreLimit(12);
    Players({12, 12, 9}, {12, 12, 9});
    EXPECT_FALSE(host.CheckMatchEnd());
    EXPECT_EQ(OvertimeMessages(), 1);
    EXPECT_EQ(host.GetTimeLimitMinutes(), 13);
    Players({13, 12, 9}, {13, 12, 9});
    EXPECT_TRUE(host.CheckMatchEnd());
    EXPECT_EQ(host.GetMatchEndsDetected(), 0);
}

TEST_F(MatchEndTest, TheWinnerHasTheBestScoreAndThenTheMostKills) {
    Players({12, 12}, {7, 9});
    EXPECT_EQ(host.GetMatchWinner(), 1);
    // Player 2 has the most kills, 20, but a score of only 4: kills count only among players who
    // share the best score.
    Players({12, 12, 4}, {9, 9, 20});
    EXPECT_EQ(host.GetMatchWinner(), 0) << "the lower id among equals";
    host.SetGameMode(2);
    host.GetPlayer(1).mode2Counters[0] = 3;
    EXPECT_EQ(host.GetMatchWinner(), 1) << "game mode 2 breaks the tie by its counter";
    Players({5, 8, 8}, {});
    host.GetPlayer(2).active = false;
    EXPECT_EQ(host.GetMatchWinner(), 1);
}

TEST_F(MatchEndTest, SortingRanksHighestFirstAndKeepsEqualsInOrder) {
    // Each entry is a player id and its value. Players 1 and 3 share 9 and players 0 and 2 share
    // 3, so a sort that is not stable could swap either pair; the negative value goes last.
    std::vector<TPlayerStat> stats = {{0, 3}, {1, 9}, {2, 3}, {3, 9}, {4, -1}};
    GameMpManager::SortPlayerStats(stats);
    const std::vector<TPlayerStat> ranked = {{1, 9}, {3, 9}, {0, 3}, {2, 3}, {4, -1}};
    EXPECT_EQ(stats, ranked);
    std::vector<TPlayerStat> one = {{5, 1}};
    GameMpManager::SortPlayerStats(one);
    EXPECT_EQ(one.front().playerId, 5);
}

// The host's end goes out as message 38 in every frame's broadcast packet from then on; the client decodes it
// from the link and both log the same winner, each once, and raise the results.
TEST_F(MatchEndTest, EveryDeviceLogsTheSameWinnerOnce) {
    auto toClient = std::make_shared<tests::LoopbackWire>();
    auto toHost = std::make_shared<tests::LoopbackWire>();
    tests::LoopbackSession server(true, toClient, toHost);
    tests::LoopbackSession client(false, toHost, toClient);
    // The scores are set on both devices because the match-over message is a single byte and names
    // no winner. Each device works the winner out from its own table, so the tables must agree.
    for (tests::LoopbackSession* device : {&server, &client}) {
        for (const auto& [id, score] : {std::pair{0, 4}, std::pair{1, 9}}) {
            MpPlayer& player = device->GetPlayer(id);
            player.active = true;
            player.score = score;
        }
    }
    LogCapture log;
    for (int frame = 0; frame < 2; ++frame) {
        server.MP_ServerSendMatchOver();
        EXPECT_EQ(server.GetBroadcastPacket(), std::vector<uint8_t>{GameMpManager::kMessageMatchOver});
        server.MP_SendCommandsMessage();
        // Without this reset the second frame would append to the first frame's packet, and the
        // exact one-byte comparison above would fail.
        server.ResetOutgoingPacket();
    }
    EXPECT_EQ(log.Count("[mp] match end winner 1 @"), 1);
    EXPECT_TRUE(server.IsShowResultsRequested());
    ASSERT_EQ(toClient->size(), 2u) << "one datagram a frame";

    // Emptied so that the client's line is counted apart from the server's. The client then takes
    // both datagrams in one update and must still log only once.
    log.lines.clear();
    client.UpdateTransport();
    client.HandleincomingMessages();
    EXPECT_EQ(log.Count("[mp] match end winner 1 @"), 1) << log.lines;
    EXPECT_TRUE(client.IsMatchOver());
    EXPECT_TRUE(client.IsShowResultsRequested());
}

class RewardTest : public MatchEndTest {
protected:
    explicit RewardTest(bool online = false) : MatchEndTest(online) {}
    void SetUp() override {
        MatchEndTest::SetUp();
        // Three gains the tests rely on: entry 9 is paid at the match end, entry 28 to the winning
        // team, and entry 34 is the percentage of match points turned into coins.
        gains.xp[9] = 100;
        gains.xp[28] = 50;
        gains.xp[34] = 30;
        host.LoadXpGainTable(&gains);
        rules.values1[3] = 20.0f;
        host.LoadLoadoutData(&rules);
        LoadTables(host, {2, 1, 0, 0, 0, 0, 0, 0});
    }
    CComponentMPXPGain gains;
    CComponentMPLoadout rules;
    RecordingTracker tracker;
};

// Multiplier 1.5 with perk 8 at 20 % and a gain of 100: 180 match points, score + 100.
TEST_F(RewardTest, MatchEndExperienceFollowsTheMultiplierAndThePerk) {
    Players({0, 0}, {}, {1, 2});
    CGameObject avatar(1);
    auto* loadout = new CMPLoadoutComponent(&avatar);
    loadout->SetData(&rules);
    loadout->SetPerk(0, 8);
    avatar.AddComponent(loadout);
    MpPlayer& own = host.GetPlayer(0);
    own.scoreMultiplier = 1.5f;
    own.gameObject = &avatar;
    // The perk's 20 % multiplies the player's own factor: 1.5 * 1.2 = 1.8. Player 1 has neither a
    // raised factor nor a game object and stays at 1.0.
    EXPECT_FLOAT_EQ(host.GetXpMultiplier(0), 1.8f);
    EXPECT_FLOAT_EQ(host.GetXpMultiplier(1), 1.0f);
    host.AwardMatchXp();
    EXPECT_EQ(own.GetMatchPoints(), 180);
    EXPECT_EQ(own.GetScore(), 100);
    EXPECT_EQ(host.GetPlayer(1).GetMatchPoints(), 100);
    // Only team 2 is paid, so player 1 goes from 100 to 150 and player 0 of team 1 keeps 180.
    host.AwardTeamWinXp(2);
    EXPECT_EQ(host.GetPlayer(1).GetMatchPoints(), 150);
    EXPECT_EQ(own.GetMatchPoints(), 180);
    // The avatar is a local and ends before the fixture's host does, so the pointer to it is
    // cleared first.
    own.gameObject = nullptr;
}

class OnlineProgressTest : public RewardTest {
protected:
    OnlineProgressTest() : RewardTest(true) {}
    void SetUp() override {
        RewardTest::SetUp();
        // Virtual time is switched on before the reset and the first reading, so the game clock
        // starts from the same clock that Advance moves.
        platform::app::RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
        GetTimeMs();
        Advance(1000);
        LoadLevels(host, {0, 100, 200, 300, 400, 500});
        // A row unlocked at level 4 and one at level 5 (the later table's wins).
        CComponentMPUnlockTableWeapons primary = *host.GetArmoryTables().primaryWeapons;
        // The current table is copied, changed and loaded again, so the rows not touched here keep
        // their values.
        primary.weapons[0].requiredLevel = 4;
        primary.weapons[0].itemCode = 95;
        primary.weapons[1].requiredLevel = 5;
        primary.weapons[1].itemCode = 3;
        host.LoadUnlockTable(&primary, 0);
        CComponentMPUnlockTableWeapons secondary = *host.GetArmoryTables().secondaryWeapons;
        secondary.weapons[0].requiredLevel = 5;
        secondary.weapons[0].itemCode = 102;
        secondary.weapons[0].categoryCode = 8;
        host.LoadUnlockTable(&secondary, 1);
        Players({0});
    }
    void TearDown() override {
        // The clock is shared by the whole process, so it goes back to system time before another
        // test can run on it.
        platform::app::RunLoopClock::useSystemTime();
        RewardTest::TearDown();
    }
    static void Advance(int32_t ms) { platform::app::RunLoopClock::advance(ms / 1000.0); }

    CPlayerStats stats;
};

// Level 3 to 5 between two reports: tracking for levels 4 and 5 with their unlocks, then the coin reward
// of the coin base and 30 % of the match points.
TEST_F(OnlineProgressTest, AReportEveryThirtySecondsTracksLevelUpsAndPaysCoins) {
    // With thresholds every 100 from 0, experience 250 is level 3. The first update takes that as
    // its starting point; the 200 points added next make 450, which is level 5.
    host.SetExperience(250);
    host.UpdateOnlineProgress();
    host.GetPlayer(0).AddPoints(200, 0);
    stats.SetCoinBase(7);
    Advance(29000);
    host.UpdateOnlineProgress();
    EXPECT_TRUE(tracker.events.empty()) << "29 s: nothing yet";
    // 29,000 + 1,100 = 30,100 ms, just past the thirty seconds between reports.
    Advance(1100);
    host.UpdateOnlineProgress();
    using Event = RecordingTracker::Event;
    EXPECT_EQ(tracker.Of(28192), (std::vector<Event>{{28192, {28369 + 4}}, {28192, {28369 + 5}}}));
    // Level 4 reports item 95 as 95 + 28605 = 28700. Level 5 has a row in both tables but gives
    // one event, for item 102 of the secondary table.
    EXPECT_EQ(tracker.Of(28576), (std::vector<Event>{{28576, {95 + 28605, 28298}}, {28576, {29562, 29797}}}));
    // The base of 7 plus 30 % of 200 match points makes 67.
    EXPECT_EQ(host.GetCoinReward(), 7 + 200 * 30 / 100);

    tracker.events.clear();
    Advance(30100);
    host.UpdateOnlineProgress();
    EXPECT_TRUE(tracker.events.empty()) << "nothing new to report";

    // The same steps on a local host with a level-up waiting, 500 points against a threshold of
    // 100, and twice the interval gone by, so only the kind of transport can hold the report back.
    MatchHost lan(true, true);
    LoadLevels(lan, {0, 100});
    lan.GetPlayer(0).AddPoints(500, 0);
    lan.UpdateOnlineProgress();
    Advance(60000);
    lan.UpdateOnlineProgress();
    EXPECT_TRUE(tracker.events.empty()) << "a local match reports nothing";
    EXPECT_EQ(lan.GetCoinReward(), 0);
}

TEST_F(OnlineProgressTest, UnlockValuesFollowTheItemNumbersRange) {
    // The items sit at the edges of the ranges: 91 and 101 both add 28605, 103 and 106 both add
    // 29690, while 90, 102 and 107 have values of their own. Kinds 0 to 5 give 28298 plus the
    // kind, and kind 8 gives 29797.
    const struct {
        int32_t item, kind, itemValue, kindValue;
    } cases[] = {{90, 0, 28297, 28298},  {91, 1, 28696, 28299},  {101, 2, 28706, 28300}, {102, 3, 29562, 28301},
                 {103, 8, 29793, 29797}, {106, 4, 29796, 28302}, {107, 5, 32207, 28303}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        CComponentMPUnlockTableWeapons primary = *host.GetArmoryTables().primaryWeapons;
        primary.weapons[0].requiredLevel = 9;
        primary.weapons[0].itemCode = c.item;
        primary.weapons[0].categoryCode = c.kind;
        host.LoadUnlockTable(&primary, 0);
        tracker.events.clear();
        host.TrackLevelUnlock(9);
        EXPECT_EQ(tracker.events, (std::vector<RecordingTracker::Event>{{28576, {c.itemValue, c.kindValue}}}));
    }
    tracker.events.clear();
    host.TrackLevelUnlock(42);
    EXPECT_TRUE(tracker.events.empty()) << "no row unlocks at 42";
}

// Slots used 1000, 0 and 2500 ms: the two used are tracked, then all are cleared.
TEST_F(RewardTest, UsageTimesOfTheUsedSlotsAreTrackedThenCleared) {
    host.AddSlotUsageTime(0, 1000);
    host.AddSlotUsageTime(1, 0);
    host.AddSlotUsageTime(2, 2500);
    host.TrackUsageCounters();
    using Event = RecordingTracker::Event;
    // Slot 1 was given 0 ms and yields no event. Each event pairs the slot's own value with its
    // time, in slot order.
    EXPECT_EQ(tracker.Of(28202), (std::vector<Event>{{28202, {32207, 1000}}, {28202, {28207, 2500}}}));
    // Clearing is a call of its own and must follow the tracking, since it erases the times that
    // tracking reads.
    host.ClearUsageCounters();
    for (int slot = 0; slot < GameMpManager::kUsageCounters; ++slot) {
        EXPECT_EQ(host.GetSlotUsageTime(slot), 0) << slot;
    }
}

} // namespace
} // namespace armorytest

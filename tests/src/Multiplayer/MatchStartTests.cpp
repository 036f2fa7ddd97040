// The match's start and clock: when the host may start, its ten-second countdown with one spoken number a
// second, the running clock's minute warnings, and the host's messages 132 to 135 and 38 on a client.
#include "Menu/CMenuManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Progress/IProgressHost.h"
#include "tests/src/Multiplayer/HostedSession.h"
#include "tests/src/Multiplayer/DeathMessageDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A device whose clock the test sets; the sounds it would play and the tracking events it would send are kept.
class MatchDevice : public tests::HostedSession {
public:
    explicit MatchDevice(bool hosting, bool local = true) : HostedSession(hosting) {
        m_transport = std::make_unique<Comms>(hosting, local);
        ResetOutgoingPacket();
    }
    int32_t CurrentTimeMs() const override { return now; }
    void PlayMatchSound(int32_t entry) override { sounds.push_back(entry); }
    void SendMatchTracking(int32_t event, bool flag) override { tracking.emplace_back(event, flag); }
    // The player in the table, active, on the team.
    void Enter(int32_t playerId, int32_t team) {
        AddPlayerDetails("player", playerId, playerId, nullptr);
        SetPlayerStatusActive(playerId);
        GetPlayer(playerId).team = team;
    }
    // One frame of the match at the session time.
    void FrameAt(int32_t sessionMs) {
        now = sessionMs;
        UpdateMatchStart();
    }

    int32_t now = 0;
    std::vector<int32_t> sounds;
    std::vector<std::pair<int32_t, bool>> tracking;
};

constexpr int32_t kWaitingText = 484;
constexpr int32_t kCountdownText = 297;

TEST(MatchStartTest, TheHostStartsWithOnePlayerInEachTeamOrTwoPlayersAlone) {
    const struct {
        int32_t mode;
        std::vector<std::pair<int32_t, int32_t>> players; // id, team
        bool starts;
    } cases[] = {
        {1, {{0, 1}}, false},
        {1, {{0, 1}, {1, 1}}, false},
        {1, {{0, 1}, {1, 2}}, true},
        {0, {{0, 1}}, false},
        {0, {{0, 1}, {1, 2}}, true},
        {5, {{0, 1}, {1, 2}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.players.size());
        MatchDevice host(true);
        host.SetGameMode(c.mode);
        for (const auto& [id, team] : c.players) {
            host.Enter(id, team);
        }
        EXPECT_EQ(host.CanMatchStart(), c.starts);
        host.FrameAt(1000);
        host.FrameAt(2000);
        EXPECT_EQ(host.GetMatchClock().countdownRunning, c.starts);
        EXPECT_EQ(host.GetMatchClock().textId, c.starts ? kCountdownText : kWaitingText);
    }
    MatchDevice client(false);
    EXPECT_FALSE(client.CanMatchStart()) << "a client follows the host";
    client.SetMatchRunning(true);
    EXPECT_TRUE(client.CanMatchStart());
}

// Ten seconds, one number a second from five down, then the match starts (133) and the own player is
// announced; a frame that skips a second says only the number now showing.
TEST(MatchStartTest, TheCountdownSaysEachSecondOnceAndStartsTheMatch) {
    MatchDevice host(true);
    host.SetGameMode(0);
    host.Enter(0, 1);
    host.Enter(1, 2);
    host.FrameAt(500);
    EXPECT_TRUE(host.GetMatchClock().countdownRunning);
    EXPECT_EQ(host.GetMatchClock().countdownEnd, 10500);
    EXPECT_EQ(host.GetBroadcastPacket(), (Bytes{132, 0, 0, 0x29, 0x04}));
    EXPECT_EQ(host.tracking, (std::vector<std::pair<int32_t, bool>>{{28309, false}}));
    EXPECT_EQ(host.sounds, std::vector<int32_t>{53});

    host.sounds.clear();
    for (const int32_t at : {4000, 5500, 6400, 7600, 8000, 8600, 9600, 10500}) {
        host.FrameAt(at);
    }
    EXPECT_EQ(host.sounds, (std::vector<int32_t>{56, 58, 59, 60})) << "5 s, then 2.9 s (three), 1.9 s, 0.9 s";
    EXPECT_FALSE(host.IsMatchRunning()) << "the countdown ends after its last millisecond";
    host.ResetOutgoingPacket();
    host.FrameAt(10501);
    EXPECT_TRUE(host.IsMatchRunning());
    EXPECT_FALSE(host.GetMatchClock().countdownRunning);
    EXPECT_EQ(host.GetBroadcastPacket(), Bytes{133});

    // Running: the mode's start is said once 100 ms of the match have run.
    host.sounds.clear();
    host.FrameAt(10560);
    host.FrameAt(10620);
    host.FrameAt(10700);
    EXPECT_EQ(host.GetMatchClock().elapsed, 199);
    EXPECT_EQ(host.sounds, std::vector<int32_t>{62});
    EXPECT_EQ(host.GetMatchClock().textId, -1) << "the text goes while the match runs";
}

// A player leaving during the countdown stops it: 134 goes out and the waiting text returns.
TEST(MatchStartTest, ALeaverDuringTheCountdownStopsIt) {
    MatchDevice host(true);
    host.SetGameMode(0);
    host.Enter(0, 1);
    host.Enter(1, 2);
    host.FrameAt(100);
    ASSERT_TRUE(host.GetMatchClock().countdownRunning);
    host.RemovePlayerDetails(1);
    host.ResetOutgoingPacket();
    host.FrameAt(3000);
    EXPECT_EQ(host.GetBroadcastPacket(), Bytes{134});
    EXPECT_FALSE(host.GetMatchClock().countdownRunning);
    EXPECT_EQ(host.GetMatchClock().countdownEnd, 0);
    EXPECT_EQ(host.GetMatchClock().textId, kWaitingText);
    host.ResetOutgoingPacket();
    host.FrameAt(3100);
    EXPECT_TRUE(host.GetBroadcastPacket().empty()) << "said once";
}

// The minute warnings of a time limit: none without a limit; the mark a frame reaches plays its sound.
TEST(MatchStartTest, MinuteWarningsPlayWhenTheirMarkIsReached) {
    const struct {
        int32_t limitMinutes;
        int32_t fromElapsed, toElapsed;
        std::vector<int32_t> sounds;
    } cases[] = {
        {0, 0, 50, {}},
        {10, 0, 50, {13}},           // ten minutes left at the very start
        {20, 299000, 300000, {12}},  // fifteen minutes left
        {20, 899000, 900500, {14}},  // five minutes left
        {20, 1139000, 1140000, {15}}, // one minute left
        {20, 1140001, 1141000, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limitMinutes);
        SCOPED_TRACE(c.fromElapsed);
        MatchDevice host(true);
        host.SetGameMode(0);
        host.Enter(0, 1);
        host.Enter(1, 2);
        host.SetTimeLimitMinutes(c.limitMinutes);
        host.SetMatchRunning(true);
        host.GetMatchClock().elapsed = c.fromElapsed;
        host.GetMatchClock().lastUpdate = 1000;
        host.FrameAt(1000 + c.toElapsed - c.fromElapsed);
        std::vector<int32_t> warnings = host.sounds;
        std::erase(warnings, 62);
        EXPECT_EQ(warnings, c.sounds);
    }
}

// The host's messages on a client: 132 starts its countdown at the end given; 135 takes the host's whole
// clock; 133 starts the match and sends the own loadout and respawn request; 134 stops it, with the tracking
// event only when it ran (a local match settles nothing); 38 over, again and again.
TEST(MatchStartTest, AClientTakesTheHostsMatchMessages) {
    MatchDevice client(false);
    client.SetGameMode(1);
    client.Enter(0, 1);
    client.now = 4000;
    const Bytes begin = {132, 0, 0, 0x30, 0x39};
    ASSERT_TRUE(client.HandleMatchBeginMessage(begin.data(), begin.size()));
    EXPECT_TRUE(client.GetMatchClock().countdownRunning);
    EXPECT_EQ(client.GetMatchClock().countdownEnd, 12345);
    EXPECT_EQ(client.sounds, std::vector<int32_t>{53});
    EXPECT_EQ(client.tracking, (std::vector<std::pair<int32_t, bool>>{{28309, false}}));

    const Bytes state = {135, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 1};
    ASSERT_EQ(GetMessageSize(state.data(), state.size()), 11);
    ASSERT_TRUE(client.HandleMatchStateMessage(state.data(), state.size()));
    EXPECT_EQ(client.GetMatchClock().countdownEnd, 4096);
    EXPECT_FALSE(client.IsMatchRunning());
    EXPECT_TRUE(client.GetMatchClock().countdownRunning);
    EXPECT_EQ(client.GetMatchClock().lastUpdate, 4000);

    // Stopped during the countdown: no tracking event.
    client.tracking.clear();
    const Bytes stopped = {134};
    ASSERT_TRUE(client.HandleMatchStoppedMessage(stopped.data(), stopped.size()));
    EXPECT_TRUE(client.tracking.empty());
    EXPECT_FALSE(client.GetMatchClock().countdownRunning);

    const Bytes started = {133};
    ASSERT_TRUE(client.HandleMatchStartedMessage(started.data(), started.size()));
    EXPECT_TRUE(client.IsMatchRunning());
    EXPECT_EQ(client.GetBroadcastPacket()[0], GameMpManager::kMessageLoadout);
    EXPECT_EQ(tests::MessagesOfType(client.GetBroadcastPacket(), GameMpManager::kMessageRequestRespawn),
              (std::vector<std::vector<uint8_t>>{{GameMpManager::kMessageRequestRespawn, 0}}));

    // Stopped while running, over a local connection: the event with a false flag, no coins and no 164.
    client.ResetOutgoingPacket();
    ASSERT_TRUE(client.HandleMatchStoppedMessage(stopped.data(), stopped.size()));
    EXPECT_EQ(client.tracking, (std::vector<std::pair<int32_t, bool>>{{28314, false}}));
    EXPECT_FALSE(client.IsMatchRunning());
    EXPECT_EQ(client.GetMatchClock().lastUpdate, 0);
    EXPECT_TRUE(client.GetBroadcastPacket().empty());

    const Bytes over = {38};
    EXPECT_TRUE(client.HandleMatchOverMessage(over.data(), over.size()));
    EXPECT_TRUE(client.HandleMatchOverMessage(over.data(), over.size()));
    EXPECT_TRUE(client.IsMatchOver());
    EXPECT_FALSE(client.IsMatchRunning()) << "a repeated 38 changes nothing else";

    EXPECT_FALSE(client.HandleMatchBeginMessage(begin.data(), 4));
    EXPECT_FALSE(client.HandleMatchStateMessage(state.data(), 10));
}

// A cooperative match has no countdown: every device starts it at its first frame in the level, with the start
// sound, once, and it runs from then on. A client whose snapshot brought the host's clock (135) before that frame,
// running or not yet (the host answered before its own first frame), or after it, starts it too.
TEST(MatchStartTest, ACooperativeMatchStartsOnceOnEveryDeviceWhateverCameFirst) {
    constexpr int32_t kCooperativeStartSound = 61;
    const Bytes clocks[] = {{135, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, {135, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    for (const bool hosting : {true, false}) {
        for (const Bytes& clock : clocks) {
            for (const bool clockFirst : {false, true}) {
                SCOPED_TRACE(hosting ? "host" : "client");
                SCOPED_TRACE(clock[9] != 0 ? "a running clock" : "a clock not yet running");
                SCOPED_TRACE(clockFirst ? "the host's clock first" : "the frame first");
                MatchDevice device(hosting);
                device.SetGameMode(7);
                if (clockFirst) {
                    ASSERT_TRUE(device.HandleMatchStateMessage(clock.data(), clock.size()));
                }
                device.FrameAt(1000);
                device.FrameAt(1016);
                if (!clockFirst) {
                    ASSERT_TRUE(device.HandleMatchStateMessage(clock.data(), clock.size()));
                }
                device.FrameAt(1033);
                EXPECT_TRUE(device.IsMatchRunning());
                EXPECT_EQ(device.sounds, std::vector<int32_t>{kCooperativeStartSound});
            }
        }
    }
}

// Message 18 on a client: the start is the host's sending time plus what was left of the announcement (both
// big-endian words); words that would put it past any clock are refused and the start stays unknown.
TEST(MatchStartTest, AStartWhoseTimesArePastAnyClockIsRefused) {
    const struct {
        const char* name;
        Bytes message;
        bool taken;
        int32_t start;
    } cases[] = {
        {"1,500 ms left, sent at 700 ms", {18, 0, 0, 0x05, 0xDC, 0, 0, 0x02, 0xBC, 0, 0, 0, 7, 0, 0, 0, 1}, true, 200},
        {"sent at 2^31 - 1, -2^31 left: far, but on the clock",
         {18, 0x80, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 7, 0, 0, 0, 1},
         true,
         -2001},
        {"sent at 2^31 - 1, 2^31 - 1 left",
         {18, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 7, 0, 0, 0, 1},
         false,
         0},
        {"sent at -2^31, -2^31 left", {18, 0x80, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MatchDevice client(false);
        EXPECT_EQ(client.HandleStartGameMessage(c.message.data(), c.message.size()), c.taken);
        EXPECT_EQ(client.GetStartTime(), c.taken ? client.GetSessionBaseTime() + c.start : 0);
    }
}

// The host writes its whole clock for a late joiner into the broadcast packet; from the match over on, 38 goes
// out every frame.
TEST(MatchStartTest, TheHostSendsItsClockAndRepeatsTheEnd) {
    MatchDevice host(true);
    host.SetGameMode(0);
    host.SetMatchRunning(true);
    host.GetMatchClock().countdownEnd = 0x01020304;
    host.GetMatchClock().elapsed = 70000;
    host.MP_ServerSendMatchState();
    EXPECT_EQ(host.GetBroadcastPacket(), (Bytes{135, 1, 2, 3, 4, 0, 1, 0x11, 0x70, 1, 0}));

    host.ResetOutgoingPacket();
    host.UpdateMatchFrame();
    EXPECT_TRUE(host.GetBroadcastPacket().empty()) << "not over";
    const uint8_t over[] = {GameMpManager::kMessageMatchOver};
    host.HandleMatchOverMessage(over, sizeof over);
    for (int frame = 0; frame < 2; ++frame) {
        host.ResetOutgoingPacket();
        host.UpdateMatchFrame();
        EXPECT_EQ(host.GetBroadcastPacket(), Bytes{38}) << frame;
    }
}

// Once the match is over the host says every active player's accuracy (110) before the end, each frame; a
// client takes the percentage and ignores a player it does not know.
TEST(MatchStartTest, AtTheEndTheHostSaysEachPlayersAccuracy) {
    MatchDevice host(true);
    host.SetGameMode(0);
    host.Enter(0, 1);
    host.Enter(1, 2);
    host.GetPlayer(1).volleyCount = 3;
    host.GetPlayer(1).hitCount = 1;
    const uint8_t over[] = {GameMpManager::kMessageMatchOver};
    host.HandleMatchOverMessage(over, sizeof over);
    host.ResetOutgoingPacket();
    host.UpdateMatchFrame();
    EXPECT_EQ(host.GetBroadcastPacket(), (Bytes{110, 0, 0, 110, 1, 33, 38}));

    MatchDevice client(false);
    client.Enter(1, 2);
    const Bytes report = {110, 1, 33};
    ASSERT_TRUE(client.HandleAccuracyMessage(report.data(), report.size()));
    EXPECT_FLOAT_EQ(client.GetPlayer(1).accuracy, 33.0f);
    const Bytes stranger = {110, 200, 50};
    EXPECT_FALSE(client.HandleAccuracyMessage(stranger.data(), stranger.size()));
}

// The options the host's setup screens chose reach every device in message 16 as they were chosen.
TEST(MatchStartTest, TheMenusOptionsLandInTheStartOfLoading) {
    CMenuManager::SMatchSelection options;
    options.mpLevel = 3;
    options.gameMode = 0;
    options.timeLimit = 0;
    options.scoreLimit = 100;
    options.maxPlayers = 8;
    options.friendlyFire = true;
    options.privateMatch = true;
    MatchDevice host(true);
    host.ApplyMatchOptions(options);
    host.AddPlayerDetails("joiner", 4, 2, nullptr);
    Bytes message;
    ASSERT_TRUE(host.WriteStartLoadingMessage(4, message));
    EXPECT_EQ(message, (Bytes{16, 2, 3, 0, 0, 0, 0, 0, 0, 0, 100, 0, 8, 0, 0, 1, 0, 0}));
    EXPECT_TRUE(host.IsPrivateMatch());
}

// Two rotating texts take turns; with one, it stays.
TEST(MatchStartTest, RotatingTextsTakeTurns) {
    GameMpManager session;
    session.AddRotatingText("first %s%n");
    session.PickNextRotatingText();
    EXPECT_STREQ(session.GetCurrentRotatingText(), "first %s%n") << "shown as it stands";
    session.PickNextRotatingText();
    EXPECT_STREQ(session.GetCurrentRotatingText(), "first %s%n");
    session.AddRotatingText("second");
    std::vector<std::string> shown;
    for (int pick = 0; pick < 4; ++pick) {
        session.PickNextRotatingText();
        shown.emplace_back(session.GetCurrentRotatingText());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"second", "first %s%n", "second", "first %s%n"}));
}

// Texts of one language or another, chosen by the test.
class LanguageHost : public IProgressHost {
public:
    int32_t GetStringByKey(const char* /*key*/) const override { return -1; }
    const char* GetString(int32_t stringId) const override {
        texts = std::string(german ? "de " : "en ") + std::to_string(stringId);
        return texts.c_str();
    }
    const vantor::core::stringc* GetLevelFileName(int32_t /*index*/) const override { return nullptr; }
    void ShowAchievementNotice(int32_t /*stringId*/, int32_t /*number*/) override {}
    void ShowLevelMessage(const char* /*text*/) override {}
    void NotifyTrophy(int32_t /*achievement*/) override {}
    bool german = false;
    mutable std::string texts;
};

// A language change rebuilds the three standing texts in the new language and picks one of them at once.
TEST(MatchStartTest, ALanguageChangeRebuildsTheRotatingTextsAndPicksOne) {
    LanguageHost texts;
    SetProgressHost(&texts);
    GameMpManager session;
    session.AddRotatingText("left over");
    session.RebuildRotatingTexts();
    const std::vector<std::string> english = {"en 1657", "en 1663", "en 1666"};
    ASSERT_NE(session.GetCurrentRotatingText(), nullptr);
    EXPECT_NE(std::find(english.begin(), english.end(), session.GetCurrentRotatingText()), english.end());
    texts.german = true;
    session.RebuildRotatingTexts();
    std::vector<std::string> shown;
    for (int pick = 0; pick < 6; ++pick) {
        shown.emplace_back(session.GetCurrentRotatingText());
        session.PickNextRotatingText();
    }
    SetProgressHost(nullptr);
    for (const std::string& text : shown) {
        EXPECT_EQ(text.rfind("de 16", 0), 0u) << text;
    }
}

// Stopped online while running: the own player's new XP (its lobby total and the match points) goes out in
// 164 and every record starts over.
TEST(MatchStartTest, AnOnlineMatchStoppedSettlesTheOwnPlayersXp) {
    MatchDevice client(false, false);
    client.SetGameMode(1);
    client.Enter(0, 1);
    client.SetOnlineLobbyUsers({{"player", "12|3"}});
    client.ApplyOnlinePlayerInfo("player");
    client.GetPlayer(0).AddPoints(50, 50);
    client.SetMatchRunning(true);
    const Bytes stopped = {134};
    ASSERT_TRUE(client.HandleMatchStoppedMessage(stopped.data(), stopped.size()));
    EXPECT_EQ(client.GetBroadcastPacket(), (Bytes{164, 0, 0, 0, 0, 62}));
    EXPECT_EQ(client.GetXpLevel(0), 62);
    EXPECT_EQ(client.GetPlayer(0).GetMatchPoints(), 0);
    EXPECT_EQ(client.tracking, (std::vector<std::pair<int32_t, bool>>{{28314, false}}));
}

} // namespace

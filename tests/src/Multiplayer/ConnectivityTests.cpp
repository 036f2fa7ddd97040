// The connection watch: the host's grading of each client from its avatar's stalled and extrapolated frames,
// message 67 on a change, the kick after 10001 ms bad; a client's 30 s countdown when nobody's positions reach it;
// the popups of a lost Wi-Fi or link.
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "tests/src/Multiplayer/HostedSession.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A device at 30 frames a second on a clock the test sets; removals and the Wi-Fi are the test's.
class WatchedDevice : public tests::HostedSession {
public:
    explicit WatchedDevice(bool hosting) : HostedSession(hosting) { ResetOutgoingPacket(); }
    int32_t CurrentTimeMs() const override { return now; }
    int32_t GetRendererFps() const override { return 30; }
    bool HasWiFi() const override { return wifi; }
    void RemovePlayer(int32_t device) override { removed.push_back(device); }
    void Enter(int32_t playerId) {
        AddPlayerDetails("player", playerId, playerId, nullptr);
        SetPlayerStatusActive(playerId);
    }
    // One grading a second later, with the frames of that second.
    void GradeAfter(int32_t stalled, int32_t extrapolated) {
        now += 1001;
        GetPlayer(1).stallCount = stalled;
        GetPlayer(1).extrapolationCount = extrapolated;
        ResetOutgoingPacket();
        UpdateServerConnectivity();
    }

    int32_t now = 1000;
    bool wifi = true;
    std::vector<int32_t> removed;
};

TEST(ConnectivityTest, TheHostGradesEachSecondAndSaysSoOnAChangeOnly) {
    WatchedDevice host(true);
    host.Enter(0);
    host.Enter(1);
    const struct {
        int32_t stalled, extrapolated, status;
        Bytes message;
    } seconds[] = {
        {15, 15, 0, {}},          // half the frames of a second at 30 a second: still good
        {0, 16, 1, {67, 1, 1}},   // lagging
        {16, 0, 2, {67, 1, 2}},   // bad
        {20, 0, 2, {}},           // still bad: nothing said
        {0, 0, 0, {67, 1, 0}},
    };
    for (const auto& second : seconds) {
        SCOPED_TRACE(second.stalled);
        host.GradeAfter(second.stalled, second.extrapolated);
        EXPECT_EQ(host.GetPlayer(1).connectionStatus, second.status);
        EXPECT_EQ(host.GetBroadcastPacket(), second.message);
        EXPECT_EQ(host.GetPlayer(1).stallCount, 0) << "counted again for the next second";
    }
    EXPECT_EQ(host.GetPlayer(0).connectionStatus, 0) << "the host's own player is not graded";

    WatchedDevice client(false);
    const Bytes status = {67, 1, 2};
    ASSERT_TRUE(client.HandleConnectionStatusMessage(status.data(), status.size()));
    EXPECT_EQ(client.GetPlayer(1).connectionStatus, 2);
    const Bytes bad = {67, 1, 3};
    EXPECT_FALSE(client.HandleConnectionStatusMessage(bad.data(), bad.size()));
}

TEST(ConnectivityTest, AClientBadFor10001MsIsKickedAndAGoodSecondStartsItsClockAgain) {
    WatchedDevice host(true);
    host.SetGameKind(GameMpManager::GAME_KIND_LOCAL_WIFI);
    host.Enter(0);
    host.Enter(1);
    host.GradeAfter(16, 0);
    const int32_t badFrom = host.now;
    for (int second = 0; second < 8; ++second) {
        host.GradeAfter(16, 0);
    }
    host.GradeAfter(0, 0);
    EXPECT_EQ(host.GetPlayer(1).badSince, 0) << "9 s bad, then a good second";
    host.GradeAfter(16, 0);
    EXPECT_GT(host.GetPlayer(1).badSince, badFrom);
    const int32_t since = host.GetPlayer(1).badSince;
    host.now = since + GameMpManager::kKickAfterBadMs - 1;
    host.CheckConnectionLoss();
    EXPECT_TRUE(host.removed.empty());
    host.now = since + GameMpManager::kKickAfterBadMs;
    host.CheckConnectionLoss();
    EXPECT_EQ(host.removed, std::vector<int32_t>{1});
}

// One position a second from the only other player is too few: the client counts 30 s down and leaves.
TEST(ConnectivityTest, AClientHearingOnePositionASecondLeavesAfter30Seconds) {
    WatchedDevice client(false);
    client.Enter(0);
    client.Enter(1);
    client.UpdateClientConnectivity();
    int32_t leftAt = -1;
    for (int32_t ms = 100; ms <= 40000 && leftAt < 0; ms += 100) {
        client.now = 1000 + ms;
        if (ms % 1000 == 0) {
            ++client.GetPlayer(1).positionsReceived;
        }
        client.UpdateClientConnectivity();
        if (client.GetConnectivityWatch().clientCountdown == 0) {
            leftAt = ms;
        }
    }
    EXPECT_GE(leftAt, 30000);
    EXPECT_LE(leftAt, 32000);
    client.CheckConnectionLoss();
    EXPECT_EQ(client.TakePendingPopup(), 2);
    EXPECT_EQ(client.GetConnectivityWatch().clientCountdown, -1);

    // Two positions in a second are enough.
    WatchedDevice heard(false);
    heard.Enter(0);
    heard.Enter(1);
    heard.UpdateClientConnectivity();
    heard.now += 1001;
    heard.GetPlayer(1).positionsReceived = 2;
    heard.UpdateClientConnectivity();
    EXPECT_FALSE(heard.GetConnectivityWatch().clientBad);
    EXPECT_EQ(heard.GetConnectivityWatch().clientCountdown, -1);
}

TEST(ConnectivityTest, ALostWiFiShowsItsPopupOnce) {
    WatchedDevice host(true);
    host.SetGameKind(GameMpManager::GAME_KIND_LOCAL_WIFI);
    host.Enter(0);
    host.Enter(1);
    host.now = 5000;
    host.CheckConnectionLoss();
    EXPECT_NE(host.GetConnectivityWatch().pendingPopup, 3) << "with Wi-Fi";
    host.wifi = false;
    host.now += 3001;
    host.CheckConnectionLoss();
    EXPECT_EQ(host.TakePendingPopup(), 3);
    host.now += 3001;
    host.CheckConnectionLoss();
    EXPECT_EQ(host.TakePendingPopup(), -1) << "one popup takes the player out";
}

// A co-op host over a local link is told that everybody else left only once nobody else is in the session: a player
// still loading (in the table, not yet active) has not left.
TEST(ConnectivityTest, ACoopHostIsLeftAloneOnlyWhenTheOthersHaveGone) {
    const struct {
        const char* other;
        bool inTable;
        bool active;
        int32_t popup;
    } cases[] = {
        {"active", true, true, -1},
        {"still loading", true, false, -1},
        {"gone", false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other);
        WatchedDevice host(true);
        ASSERT_TRUE(host.GetComms()->StartBluetooth(true));
        host.GetComms()->SetState(Comms::kStateInGame);
        host.SetGameMode(7);
        host.Enter(0);
        if (c.inTable) {
            host.AddPlayerDetails("other", 1, 1, nullptr);
        }
        if (c.active) {
            host.SetPlayerStatusActive(1);
        }
        host.CheckConnectionLoss();
        EXPECT_EQ(host.TakePendingPopup(), c.popup);
    }
}

} // namespace

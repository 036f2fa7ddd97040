// The end of a match between a host and two clients on real loopback sockets, on a stepped clock: the host
// decides, its overtime (59) and match-over (38) messages reach both clients, and every device logs the same
// winner once.
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/SendThread.h"

#include "platform/app/NSBundle.h"
#include "tests/src/Multiplayer/FreeUdpPort.h"
#include "tests/src/Multiplayer/PeerSession.h"
#include "tests/src/Multiplayer/PeerSteps.h"
#include "tests/src/Multiplayer/ScriptedLink.h"
#include "tests/support/EngineLogCapture.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempSandbox.h"
#include "tools/data/LanConfigWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using tests::PeerSession;
constexpr int32_t kEndFrameMs = 66;

class MatchEndSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousSandbox = platform::app::NSBundle::sandboxDirectory();
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        const uint16_t port = tests::FreeUdpPort();
        sandbox.Write("Vesk3.app/lan.cfg", tools::LanConfigText(port, {"127.255.255.255:" + std::to_string(port)}));
    }
    void TearDown() override { platform::app::NSBundle::setSandboxDirectory(m_previousSandbox); }

    bool RunFrames(const std::function<void(PeerSession&)>& step, const std::function<bool()>& condition) {
        return tests::StepPeers(everyone, clock, kEndFrameMs, step, condition);
    }
    bool Pump(const std::function<bool()>& condition) {
        return tests::PumpPeers(everyone, clock, kEndFrameMs, condition);
    }
    bool Join(PeerSession& client) {
        const int32_t before = host.GetComms()->GetConnectedDevicesCount();
        return Pump([&] { return client.GetLobbyList().GetPlayersCount() > 0; }) && client.JoinListedGame(0) &&
               Pump([&] { return host.GetComms()->GetConnectedDevicesCount() > before; });
    }
    // Every device holds the same table: players 0 to 2 in the match with these scores and kills.
    void Scores(const std::vector<int32_t>& scores, const std::vector<int32_t>& kills) {
        for (PeerSession* peer : everyone) {
            for (size_t i = 0; i < scores.size(); ++i) {
                MpPlayer& player = peer->GetPlayer(static_cast<int32_t>(i));
                player.active = true;
                player.score = scores[i];
                player.kills = kills[i];
            }
        }
    }
    // A match frame on every device: the host tests the end as its match update does and, from the end on,
    // says so in every frame.
    bool MatchFrames(const std::function<bool()>& condition) {
        return RunFrames(
            [](PeerSession& peer) {
                peer.RunGameFrame([](PeerSession& session) {
                    if (session.IsServer() && (session.IsMatchOver() || session.CheckMatchEnd())) {
                        session.MP_ServerSendMatchOver();
                    }
                });
            },
            condition);
    }

    tests::TempSandbox sandbox;
    tests::SteppedClock clock;
    COnlineHub hub;
    PeerSession host{"host", 0};
    PeerSession first{"first", 0};
    PeerSession second{"second", 0};
    std::vector<PeerSession*> everyone = {&host, &first, &second};

private:
    std::string m_previousSandbox;
};

TEST_F(MatchEndSocketTest, OvertimeOnATieThenTheEndWithOneWinnerOnEveryDevice) {
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(first.Search());
    ASSERT_TRUE(second.Search());
    ASSERT_TRUE(Join(first));
    ASSERT_TRUE(Join(second));
    host.StartGame();
    for (int32_t player = 1; player <= 2; ++player) {
        host.MP_ServerSendStartLoading(host.GetDeviceIndexForPlayer(player));
    }
    ASSERT_TRUE(Pump([&] { return first.IsStartLoadingReceived() && second.IsStartLoadingReceived(); }));
    host.ActivateAllPlayers();
    for (PeerSession* peer : everyone) {
        peer->SetTimeLimitMinutes(10);
        peer->SetMatchRunning(true);
    }
    tests::EngineLogCapture log;

    // Ten minutes to the millisecond are not over.
    Scores({4, 3, 1}, {4, 3, 1});
    host.SetElapsedMatchTime(600000);
    ASSERT_TRUE(MatchFrames([] { return true; }));
    EXPECT_EQ(host.GetMatchEndsDetected(), -1);

    // 12, 12, 9 when the time is up: overtime, said once, and every device's limit is 13 minutes.
    Scores({12, 12, 9}, {12, 12, 9});
    host.SetElapsedMatchTime(600001);
    ASSERT_TRUE(MatchFrames([&] { return first.GetTimeLimitMinutes() == 13 && second.GetTimeLimitMinutes() == 13; }));
    EXPECT_EQ(host.GetTimeLimitMinutes(), 13);
    EXPECT_EQ(host.GetMatchEndsDetected(), -1);
    EXPECT_EQ(log.Count("[mp] match end winner"), 0);

    // With a kill limit of 13, one more kill for player 1 ends it: the end is counted once and every device
    // names player 1.
    host.SetScoreLimit(13);
    Scores({12, 13, 9}, {12, 13, 9});
    ASSERT_TRUE(MatchFrames([&] { return first.IsMatchOver() && second.IsMatchOver(); }));
    EXPECT_EQ(host.GetMatchEndsDetected(), 0);
    EXPECT_EQ(log.Count("[mp] match end winner 1 @"), 3) << log.lines;
    EXPECT_EQ(log.Count("[mp] match end winner"), 3) << log.lines;
    for (PeerSession* peer : everyone) {
        EXPECT_TRUE(peer->IsShowResultsRequested());
        EXPECT_EQ(peer->GetTimeLimitMinutes(), 13) << "overtime was said once";
    }
}

// A client done with the match leaves as its results screen does: the session first (the quit goes to the
// host), then the transport stops. The host hears the quit and lets the player go at once, not after the idle time.
TEST_F(MatchEndSocketTest, AClientThatLeavesAfterTheEndIsGoneFromTheHostByItsQuit) {
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(first.Search());
    ASSERT_TRUE(Join(first));
    host.StartGame();
    host.MP_ServerSendStartLoading(host.GetDeviceIndexForPlayer(1));
    ASSERT_TRUE(Pump([&] { return first.IsStartLoadingReceived(); }));
    host.ActivateAllPlayers();
    host.SetPlaying();
    tests::EngineLogCapture log;
    first.LeaveSession();
    first.GetComms()->Cleanup();
    ASSERT_TRUE(Pump([&] { return host.GetComms()->GetConnectedDevicesCount() == 0; }));
    EXPECT_EQ(log.Count("[mp] player 1 left (quit) @"), 1) << log.lines;
    EXPECT_EQ(log.Count("[mp] player 1 left"), 1) << log.lines;
}

} // namespace

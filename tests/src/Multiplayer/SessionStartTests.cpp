// A host and its clients as separate transports on real loopback sockets: they meet through the front end's
// calls, keep one lobby and player table, synchronise their clocks (one client's clock runs 5 s ahead) and
// start together; a client that never answers the clock is removed.
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/MpManager.h"
#include "Multiplayer/PacketBuffer.h"
#include "Multiplayer/SendThread.h"
#include "Objects/Records/CComponentMPUnlockTableKillSignatures.h"

#include "platform/app/NSBundle.h"
#include "tests/src/Multiplayer/FreeUdpPort.h"
#include "tests/src/Multiplayer/PeerSession.h"
#include "tests/src/Multiplayer/ScriptedLink.h"
#include "tests/support/Eventually.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempSandbox.h"
#include "tests/vantor/CapturingLogSink.h"
#include "tools/data/LanConfigWriter.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using tests::PeerSession;
// Virtual milliseconds per frame of the test's peers: one clock request a frame.
constexpr int32_t kPeerFrameMs = 66;

class SessionStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousSandbox = platform::app::NSBundle::sandboxDirectory();
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        const uint16_t port = tests::FreeUdpPort();
        sandbox.Write("Vesk3.app/lan.cfg", tools::LanConfigText(port, {"127.255.255.255:" + std::to_string(port)}));
    }
    void TearDown() override { platform::app::NSBundle::setSandboxDirectory(m_previousSandbox); }

    // One frame of every peer: the transport, then `step`; what the peers sent is on the wire before the clock
    // moves a frame (each send thread sends its queue every 16 ms of real time). Until the condition holds.
    template <class Step, class Condition>
    bool RunFrames(std::vector<PeerSession*> peers, Step step, Condition condition) {
        return vesk::testing::eventually(
            [&] {
                for (PeerSession* peer : peers) {
                    peer->UpdateTransport();
                    step(*peer);
                }
                vesk::testing::eventually([&] {
                    return std::all_of(peers.begin(), peers.end(), [](PeerSession* peer) {
                        return peer->GetComms() == nullptr || peer->GetComms()->GetSendThread().QueuedCount() == 0;
                    });
                });
                clock.Advance(kPeerFrameMs);
                return condition();
            },
            std::chrono::seconds(30));
    }
    bool Pump(std::vector<PeerSession*> peers, const std::function<bool()>& condition) {
        return RunFrames(
            peers, [](PeerSession& peer) { peer.ProcessIncomingMessages(); }, condition);
    }

    // The client finds the host's game and joins it; the host's device for it.
    int32_t Join(PeerSession& host, PeerSession& client, std::vector<PeerSession*> everyone) {
        const int32_t before = host.GetComms()->GetConnectedDevicesCount();
        if (!Pump(everyone, [&] { return client.GetLobbyList().GetPlayersCount() > 0; }) || !client.JoinListedGame(0)) {
            return -1;
        }
        if (!Pump(everyone, [&] { return host.GetComms()->GetConnectedDevicesCount() > before; })) {
            return -1;
        }
        for (int32_t device = Comms::kMaxDevices - 1; device > 0; --device) {
            if (host.GetComms()->IsDeviceConnected(device) && host.GetPlayerIndexForDevice(device) < 0 &&
                std::strcmp(host.GetComms()->GetDeviceName(device), client.GetComms()->GetLocalDeviceName()) == 0) {
                return device;
            }
        }
        return -1;
    }

    tests::TempSandbox sandbox;
    tests::SteppedClock clock;
    // The online account whose name each device takes when it starts its session.
    COnlineHub hub;

private:
    std::string m_previousSandbox;
};

TEST_F(SessionStartTest, AHostAndTwoClientsShareOneTableSyncTheirClocksAndStartTogether) {
    PeerSession host("host", 0);
    PeerSession ahead("ahead", 5000);
    PeerSession level("level", 0);
    std::vector<PeerSession*> everyone = {&host, &ahead, &level};
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(ahead.Search());
    ASSERT_TRUE(level.Search());
    const int32_t aheadDevice = Join(host, ahead, everyone);
    const int32_t levelDevice = Join(host, level, everyone);
    ASSERT_GE(aheadDevice, 1);
    ASSERT_GE(levelDevice, 1);

    // The host's lobby list is every client's.
    const std::vector<std::string> lobby = {"host", "ahead", "level"};
    ASSERT_TRUE(Pump(everyone, [&] { return ahead.LobbyNames() == lobby && level.LobbyNames() == lobby; }));
    EXPECT_EQ(host.LobbyNames(), lobby);
    EXPECT_EQ(ahead.GetGameDetails(), (std::vector<uint8_t>{3, 0, 9}));

    // The host makes the players in joining order and tells each device its id.
    host.StartGame();
    EXPECT_EQ(host.GetSessionPhase(), 2);
    EXPECT_EQ(host.GetMyPlayerId(), 0);
    EXPECT_EQ(host.GetDeviceIndexForPlayer(1), aheadDevice);
    EXPECT_EQ(host.GetDeviceIndexForPlayer(2), levelDevice);
    host.MP_ServerSendStartLoading(aheadDevice);
    host.MP_ServerSendStartLoading(levelDevice);
    ASSERT_TRUE(RunFrames(
        everyone, [](PeerSession& peer) { peer.ProcessIncomingMessages(); },
        [&] { return ahead.IsStartLoadingReceived() && level.IsStartLoadingReceived(); }));
    EXPECT_EQ(ahead.GetMyPlayerId(), 1);
    EXPECT_EQ(level.GetMyPlayerId(), 2);
    EXPECT_EQ(ahead.GetSessionPhase(), 2);

    // Every device runs the synchronised start each frame until it returns true.
    std::vector<bool> started(everyone.size(), false);
    ASSERT_TRUE(RunFrames(
        everyone,
        [&](PeerSession& peer) {
            const size_t i = static_cast<size_t>(&peer == &host ? 0 : &peer == &ahead ? 1 : 2);
            if (!started[i]) {
                started[i] = peer.SyncStart();
            }
        },
        [&] { return started[0] && started[1] && started[2]; }));
    // Each client's session clock agrees with the host's within half the round trip the host kept for it (a
    // millisecond more for the halving), the 5 s skew included.
    for (const auto& [client, device] : {std::pair{&ahead, aheadDevice}, std::pair{&level, levelDevice}}) {
        const int32_t rtt = host.GetComms()->GetDeviceRtt(device);
        EXPECT_GT(rtt, 0);
        EXPECT_LE(std::abs(client->GetSessionTime() - host.GetSessionTime()), rtt / 2 + 1);
    }
    EXPECT_EQ(host.clientsSynchronised, 1);
    EXPECT_EQ(ahead.GetSessionPhase(), 3);
    EXPECT_EQ(host.GetSessionPhase(), 3);
    // The two clients begin at one session time (within a frame and the clock's error); the host begins
    // 2000 - 1701 ms before them, as its countdown is shorter.
    const int32_t tolerance = kPeerFrameMs + host.GetComms()->GetDeviceRtt(aheadDevice);
    EXPECT_LE(std::abs(ahead.startedAtSessionTime - level.startedAtSessionTime), tolerance);
    EXPECT_NEAR(level.startedAtSessionTime - host.startedAtSessionTime,
                MpManager::kStartAnnouncementMs - MpManager::kHostStartMs, tolerance);
}

TEST_F(SessionStartTest, AClientThatNeverAnswersTheClockIsRemoved) {
    PeerSession host("host", 0);
    PeerSession silent("silent", 0);
    silent.answersClock = false;
    std::vector<PeerSession*> everyone = {&host, &silent};
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(silent.Search());
    const int32_t device = Join(host, silent, everyone);
    ASSERT_GE(device, 1);
    host.StartGame();
    vantor::testing::ScopedCapturingLogSink log;
    ASSERT_TRUE(RunFrames(
        everyone, [](PeerSession& peer) { peer.SyncStart(); },
        [&] { return !host.GetComms()->IsDeviceConnected(device); }));
    EXPECT_TRUE(log->contains("Fail syncing player " + std::to_string(device) + "\n"));
    EXPECT_LT(host.GetPlayerIndexForDevice(device), 0);
    EXPECT_EQ(host.GetNotice(0).kind, MpManager::kNoticePlayerLeft);
    EXPECT_STREQ(host.GetNotice(0).name, "silent");
}

// A game of 12 takes 11 clients besides its host; the next one to join is told the game is full, and the
// lobby stays at 12.
TEST_F(SessionStartTest, AThirteenthJoinerIsTurnedAway) {
    static const char* const kNames[] = {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "c11", "c12"};
    PeerSession host("host", 0);
    ASSERT_TRUE(host.Host());
    std::vector<std::unique_ptr<PeerSession>> clients;
    std::vector<PeerSession*> everyone = {&host};
    for (const char* name : kNames) {
        clients.push_back(std::make_unique<PeerSession>(name, 0));
        ASSERT_TRUE(clients.back()->Search()) << name;
        everyone.push_back(clients.back().get());
    }
    for (size_t i = 0; i + 1 < clients.size(); ++i) {
        ASSERT_GE(Join(host, *clients[i], everyone), 1) << kNames[i];
    }
    PeerSession& last = *clients.back();
    ASSERT_TRUE(Pump(everyone, [&] { return last.GetLobbyList().GetPlayersCount() > 0; }));
    ASSERT_TRUE(last.JoinListedGame(0));
    ASSERT_TRUE(Pump(everyone, [&] { return last.IsServerFull(); }));
    EXPECT_EQ(host.GetComms()->GetConnectedDevicesCount(), MpManager::kMaxPlayers - 1);
    EXPECT_EQ(host.GetLobbyList().GetPlayersCount(), MpManager::kMaxPlayers);
}

// A client that joins a running match is synchronised by the host's per-frame step and told the start, which
// lies in the past, so it begins at once with the host's clock.
TEST_F(SessionStartTest, AClientJoiningARunningMatchIsSynchronisedAndStartsAtOnce) {
    PeerSession host("host", 0);
    PeerSession late("late", -3000);
    std::vector<PeerSession*> everyone = {&host, &late};
    ASSERT_TRUE(host.Host());
    host.StartGame();
    // The match runs: its clock and start were set when it began.
    host.SetPlaying();
    host.SetSessionBaseTime(host.CurrentTimeMs());
    host.SetStartTime(host.CurrentTimeMs());
    ASSERT_TRUE(late.Search());
    const int32_t device = Join(host, late, everyone);
    ASSERT_GE(device, 1);
    bool started = false;
    ASSERT_TRUE(RunFrames(
        everyone,
        [&](PeerSession& peer) {
            if (&peer == &host) {
                host.ProcessIncomingMessages();
                host.SyncJoiningClients();
            } else if (!started) {
                started = late.SyncStart();
            }
        },
        [&] { return started; }));
    EXPECT_TRUE(host.IsDeviceReady(device));
    const int32_t rtt = host.GetComms()->GetDeviceRtt(device);
    EXPECT_LE(std::abs(late.GetSessionTime() - host.GetSessionTime()), rtt / 2 + 1);
}

// The match's countdown over real sockets, host and clients running the playing state's match work each frame:
// the clients count down to the host's end; when the only player of team two leaves, the host stops the
// countdown (134), the other client stops too and the waiting text returns; with the teams filled again, the
// countdown runs out and every device starts at the host's start time (the client's clock 5 s ahead included).
TEST_F(SessionStartTest, TheCountdownRunsOnEveryDeviceALeaverStopsItAndAllStartTogether) {
    PeerSession host("host", 0);
    PeerSession ahead("ahead", 5000);
    PeerSession level("level", 0);
    std::vector<PeerSession*> everyone = {&host, &ahead, &level};
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(ahead.Search());
    ASSERT_TRUE(level.Search());
    const int32_t aheadDevice = Join(host, ahead, everyone);
    ASSERT_GE(aheadDevice, 1);
    ASSERT_GE(Join(host, level, everyone), 1);
    host.StartGame();
    host.SetGameMode(1);
    host.MP_ServerSendStartLoading(aheadDevice);
    host.MP_ServerSendStartLoading(host.GetDeviceIndexForPlayer(2));
    ASSERT_TRUE(Pump(everyone, [&] { return ahead.IsStartLoadingReceived() && level.IsStartLoadingReceived(); }));
    std::vector<bool> synced(everyone.size(), false);
    ASSERT_TRUE(RunFrames(
        everyone,
        [&](PeerSession& peer) {
            const size_t i = static_cast<size_t>(&peer == &host ? 0 : &peer == &ahead ? 1 : 2);
            if (!synced[i]) {
                synced[i] = peer.SyncStart();
            }
        },
        [&] { return synced[0] && synced[1] && synced[2]; }));
    host.ActivateAllPlayers();
    host.GetPlayer(0).team = 1;
    host.GetPlayer(1).team = 1;
    host.GetPlayer(2).team = 2;

    std::vector<int32_t> startedAt(everyone.size(), INT_MIN);
    const auto matchFrames = [&](std::vector<PeerSession*> peers, const std::function<bool()>& condition) {
        return RunFrames(
            peers,
            [&](PeerSession& peer) {
                peer.RunGameFrame([](PeerSession& self) { self.UpdateMatch(); });
                const size_t i = static_cast<size_t>(&peer == &host ? 0 : &peer == &ahead ? 1 : 2);
                if (peer.IsMatchRunning() && startedAt[i] == INT_MIN) {
                    startedAt[i] = peer.GetMatchTime();
                }
            },
            condition);
    };
    const SMatchClock& hostClock = host.GetMatchClock();
    ASSERT_TRUE(matchFrames(everyone, [&] {
        return ahead.GetMatchClock().countdownRunning && level.GetMatchClock().countdownRunning;
    }));
    EXPECT_TRUE(hostClock.countdownRunning);
    EXPECT_EQ(ahead.GetMatchClock().countdownEnd, hostClock.countdownEnd);
    EXPECT_EQ(level.GetMatchClock().countdownEnd, hostClock.countdownEnd);

    // Team two's only player leaves during the countdown.
    level.EndSession();
    std::vector<PeerSession*> stayers = {&host, &ahead};
    ASSERT_TRUE(matchFrames(stayers, [&] { return !ahead.GetMatchClock().countdownRunning; }));
    EXPECT_FALSE(hostClock.countdownRunning);
    EXPECT_EQ(hostClock.textId, 484) << "waiting for players";
    EXPECT_FALSE(ahead.IsMatchRunning());

    host.GetPlayer(1).team = 2;
    ASSERT_TRUE(matchFrames(stayers, [&] { return startedAt[0] != INT_MIN && startedAt[1] != INT_MIN; }));
    const int32_t tolerance = kPeerFrameMs + host.GetComms()->GetDeviceRtt(aheadDevice);
    EXPECT_NEAR(startedAt[0], hostClock.countdownEnd, kPeerFrameMs);
    EXPECT_NEAR(startedAt[1], startedAt[0], tolerance);
}

// A peer that joins with a whole description and lets the game layer make its players: the host's own
// player 0 and each device that connects at once (no deferred joining).
class JoiningPeer : public PeerSession {
public:
    JoiningPeer(const char* name, uint32_t colour, int32_t signature) : PeerSession(name, 0), m_name(name) {
        SetGameMode(1);
        SetProfileColor(colour);
        SetProfileLoadout({3, 4, 10, 11, 12, 13, 7, 8, 2, 1});
        // A selected kill signature names a row of the signatures table.
        CComponentMPUnlockTableKillSignatures signatures;
        signatures.signatures.resize(8);
        LoadKillSignaturesTable(&signatures);
        SetSelectedKillSignature(signature);
        CreatePlayerDetails();
    }
    bool HostMatch() {
        const uint8_t game[] = {3, 0, 9};
        const std::vector<uint8_t> description = GetPlayerDetails();
        COnlineHub::Get()->LoadLoginInfo(m_name, "");
        return StartServer(true, kLocalGameId, kMaxPlayers, game, sizeof game, description.data(),
                           static_cast<int32_t>(description.size()), false);
    }
    bool SearchMatch() {
        const std::vector<uint8_t> description = GetPlayerDetails();
        COnlineHub::Get()->LoadLoginInfo(m_name, "");
        return StartClient(true, kLocalGameId, description.data(), static_cast<int32_t>(description.size()));
    }
    void AddLocalPlayerDetails() override { GameMpManager::AddLocalPlayerDetails(); }
    void AddJoiningPlayerDetails(int32_t device) override { GameMpManager::AddJoiningPlayerDetails(device); }

    // One frame of the match: received messages handled, a client that knows its player asks once for the
    // match's state, the frame's packets sent.
    void Frame() {
        ResetOutgoingPacket();
        HandleincomingMessages();
        if (!IsServer() && GetMyPlayerId() >= 0 && !m_asked) {
            MP_ClientSendRequestSnapshotMessage();
            m_asked = true;
        }
        if (IsServer()) {
            for (int32_t player = 0; player < kMaxPlayers; ++player) {
                if (GetPlayerPacket(player).size() > 1 && sentToPlayer[static_cast<size_t>(player)].empty()) {
                    sentToPlayer[static_cast<size_t>(player)] = GetPlayerPacket(player);
                }
            }
        }
        MP_SendCommandsMessage();
        if (IsServer()) {
            MP_ServerSendForwardedMessages();
            ResetPlayerPackets();
        }
    }
    // The first packet of its own each player was sent.
    std::array<std::vector<uint8_t>, kMaxPlayers> sentToPlayer;

private:
    const char* m_name;
    bool m_asked = false;
};

// Two clients join a running match one after the other over real sockets: each asks for the match's state once
// it knows its player; the host answers in its packet with the snapshot of every player, and tells the player
// already in the match of the newcomer.
TEST_F(SessionStartTest, LateJoinersReceiveTheMatchAndTheOthersHearOfThem) {
    JoiningPeer host("host", 0xFF00FF00u, 1);
    JoiningPeer early("early", 0xFF112233u, 2);
    JoiningPeer late("late", 0xFF445566u, 3);
    ASSERT_TRUE(host.HostMatch());
    host.StartGame();
    host.ResetPlayerPackets();
    const auto frames = [&](std::vector<PeerSession*> peers, const std::function<bool()>& condition) {
        return RunFrames(
            peers, [](PeerSession& peer) { static_cast<JoiningPeer&>(peer).Frame(); }, condition);
    };
    const auto join = [&](JoiningPeer& client, std::vector<PeerSession*> peers) {
        return client.SearchMatch() && frames(peers, [&] { return client.GetLobbyList().GetPlayersCount() > 0; }) &&
               client.JoinListedGame(0);
    };

    ASSERT_TRUE(join(early, {&host, &early}));
    ASSERT_TRUE(frames({&host, &early}, [&] { return early.IsPlayerActive(1) && early.HasPlayer(0); }));
    EXPECT_EQ(early.GetMyPlayerId(), 1);
    host.GetPlayer(1).kills = 4;

    ASSERT_TRUE(join(late, {&host, &early, &late}));
    ASSERT_TRUE(frames({&host, &early, &late}, [&] { return late.IsPlayerActive(2) && early.HasPlayer(2); }));
    const int32_t lateDevice = host.GetDeviceIndexForPlayer(2);
    ASSERT_GE(lateDevice, 1);

    // What went to the late joiner: the capture hold (125), the snapshot (56), the grenades lying (57, none),
    // the networked objects (131).
    const std::vector<uint8_t>& reply = host.sentToPlayer[2];
    ASSERT_EQ(reply.size(), 6u + GameMpManager::kSnapshotMessageSize + 4u + 3u);
    EXPECT_EQ(reply[0], GameMpManager::kMessageCaptureCountdown);
    EXPECT_EQ(reply[6], GameMpManager::kMessageSnapshot);
    EXPECT_EQ(reply[6 + GameMpManager::kSnapshotMessageSize], GameMpManager::kMessageLyingGrenades);
    EXPECT_EQ(reply[6 + GameMpManager::kSnapshotMessageSize + 4], GameMpManager::kMessageNetObjectStates);
    // Its own block, the table's third: in use, active, its device, player 2, then its description as it joined
    // with team 2 and that team's red, then its name.
    const size_t block = 6 + 1 + 24 + 2 * GameMpManager::kSnapshotPlayerBlockSize;
    const std::vector<uint8_t> expected = {1,   1,   static_cast<uint8_t>(lateDevice),
                                           2,   2,   255,
                                           0,   0,   7,
                                           8,   3,   10,
                                           11,  4,   12,
                                           13,  2,   1,
                                           3,   0,   'l',
                                           'a', 't', 'e',
                                           0};
    EXPECT_EQ(std::vector<uint8_t>(reply.begin() + static_cast<std::ptrdiff_t>(block),
                                   reply.begin() + static_cast<std::ptrdiff_t>(block + expected.size())),
              expected);

    // The late joiner knows every player as the host does; the early one heard of the late one (19).
    for (int32_t player = 0; player < 3; ++player) {
        SCOPED_TRACE(player);
        EXPECT_STREQ(late.GetPlayerDetailsForPlayerId(player).name, host.GetPlayerDetailsForPlayerId(player).name);
        EXPECT_EQ(late.GetTeamFromPlayerDetails(player), host.GetTeamFromPlayerDetails(player));
        EXPECT_EQ(late.GetDeviceIndexForPlayer(player), host.GetDeviceIndexForPlayer(player));
    }
    EXPECT_EQ(late.GetLocalTeam(), 2);
    EXPECT_EQ(late.GetPlayer(1).kills, 4);
    EXPECT_EQ(late.GetSignatureFromPlayerDetails(1), 2);
    EXPECT_EQ(early.GetTeamFromPlayerDetails(2), 2);
    EXPECT_EQ(early.GetClassFromPlayerDetails(2), (GameMpManager::SClassColour{255, 0, 0}));
    EXPECT_TRUE(early.IsPlayerActive(2));
}

// The start line a peer program printed: its session time and the machine's monotonic clock, read together.
struct ProgramStart {
    int32_t sessionMs = 0;
    int64_t monotonicMs = 0;
    bool found = false;
};

ProgramStart ReadStart(const std::string& output) {
    ProgramStart start;
    const size_t at = output.find("start ");
    long long monotonic = 0;
    start.found =
        at != std::string::npos && std::sscanf(output.c_str() + at, "start %d %lld", &start.sessionMs, &monotonic) == 2;
    start.monotonicMs = monotonic;
    return start;
}

// The same session with each peer a program of its own on real time: a host and two clients, one 5 s ahead.
TEST_F(SessionStartTest, ThreePeerProgramsAgreeOnTheClockAndStartTogether) {
    const std::string sandboxDir = sandbox.Root().string();
    const auto run = [&](std::vector<std::string> arguments, const char* log) {
        return std::async(std::launch::async,
                          [=, this] { return tests::RunProgram(MP_SESSION_PEER_PROGRAM, arguments, sandbox.Root() / log); });
    };
    auto host = run({sandboxDir, "host", "host", "0", "2"}, "host.log");
    auto ahead = run({sandboxDir, "client", "ahead", "5000", "send"}, "ahead.log");
    auto level = run({sandboxDir, "client", "level", "0"}, "level.log");
    const tests::ProgramRun runs[] = {host.get(), ahead.get(), level.get()};
    ProgramStart starts[3];
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(runs[i].status, 0) << "host:\n"
                                     << runs[0].output << "ahead:\n"
                                     << runs[1].output << "level:\n"
                                     << runs[2].output;
        starts[i] = ReadStart(runs[i].output);
        ASSERT_TRUE(starts[i].found) << runs[i].output;
    }
    int rtt = 0;
    for (size_t at = 0; (at = runs[0].output.find("rtt ", at)) != std::string::npos; ++at) {
        int device = 0;
        int deviceRtt = 0;
        ASSERT_EQ(std::sscanf(runs[0].output.c_str() + at, "rtt %d %d", &device, &deviceRtt), 2);
        rtt = std::max(rtt, deviceRtt);
    }
    ASSERT_GT(rtt, 0);
    // Session time minus the shared monotonic clock is one value on every peer, within half the round trip
    // (and a millisecond each for the clocks' rounding).
    const auto offset = [](const ProgramStart& start) { return start.sessionMs - start.monotonicMs; };
    EXPECT_LE(std::abs(offset(starts[1]) - offset(starts[0])), rtt / 2 + 2);
    EXPECT_LE(std::abs(offset(starts[2]) - offset(starts[0])), rtt / 2 + 2);
    // The clients start at one moment (within a 10 ms frame, its sleep's slack and the clocks' error); the host
    // 2000 - 1701 ms before them.
    const int64_t tolerance = 25 + rtt;
    EXPECT_LE(std::abs(starts[1].monotonicMs - starts[2].monotonicMs), tolerance);
    EXPECT_NEAR(static_cast<double>(starts[2].monotonicMs - starts[0].monotonicMs),
                MpManager::kStartAnnouncementMs - MpManager::kHostStartMs, static_cast<double>(tolerance));

    // In the match, the sending client's own XP level reaches the host and, relayed, the other client (not the
    // sender again); what it wrote in the other client's name and the host-only message change nothing.
    int sender = -1;
    int other = -1;
    // The "me" line itself: a slow send thread's "_dbgDeltaTime N" line also holds "me ".
    const auto own = [](const std::string& output, int& player) {
        const size_t at = output.find("\nme ");
        return at != std::string::npos && std::sscanf(output.c_str() + at + 1, "me %d", &player) == 1;
    };
    ASSERT_TRUE(own(runs[1].output, sender)) << runs[1].output;
    ASSERT_TRUE(own(runs[2].output, other)) << runs[2].output;
    const auto has = [](const tests::ProgramRun& run, const std::string& line) {
        return run.output.find(line) != std::string::npos;
    };
    const std::string senderXp = "xp " + std::to_string(sender) + " ";
    const std::string otherXp = "xp " + std::to_string(other) + " ";
    EXPECT_TRUE(has(runs[0], senderXp + "7\n")) << runs[0].output;
    EXPECT_TRUE(has(runs[0], otherXp + "0\n")) << runs[0].output;
    EXPECT_TRUE(has(runs[2], senderXp + "7\n")) << runs[2].output;
    EXPECT_TRUE(has(runs[2], otherXp + "0\n")) << runs[2].output;
    EXPECT_TRUE(has(runs[1], senderXp + "0\n")) << runs[1].output;
    const std::string names = " names player " + std::to_string(other) + ", not the sender's " + std::to_string(sender);
    EXPECT_TRUE(has(runs[0], "log HandleincomingMessages: message 164 (XP level)" + names)) << runs[0].output;
    EXPECT_TRUE(has(runs[0], "log HandleincomingMessages: message 34 (weapon switch)" + names)) << runs[0].output;
    EXPECT_TRUE(has(runs[0], "log HandleincomingMessages: host message 21 from device ")) << runs[0].output;
}

} // namespace

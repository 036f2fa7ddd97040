// One peer of a session as a program of its own, for the session test that runs a host and its clients as
// separate processes over loopback:
//   mp_session_peer SANDBOX host NAME SKEW_MS CLIENTS
//   mp_session_peer SANDBOX client NAME SKEW_MS [send]
// The host waits for its clients, starts the game and the synchronised start; a client finds the game, joins
// and starts with it. At the start each prints "start SESSION_MS MONOTONIC_MS": its session time and the
// machine's monotonic clock read together, so the test compares the peers' clocks and start moments. The host
// also prints "rtt DEVICE MS" for each client. Frames run every 10 ms of real time; 30 s without a start fail.
// Then each runs the match's frames for a while (a client with "send" writes a few messages in its first) and
// prints "me PLAYER", "xp PLAYER LEVEL" for players 0 to 2 and "log LINE" for each line of its dispatch pass.
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/Comms.h"
#include "platform/app/NSBundle.h"
#include "tests/src/Multiplayer/PeerSession.h"
#include "tests/vantor/CapturingLogSink.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int64_t MonotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Runs frames of the peer until `done` holds (true) or the time is up (false).
template <class Frame> bool RunFrames(tests::PeerSession& peer, int64_t forMs, Frame done) {
    const int64_t end = MonotonicMs() + forMs;
    while (MonotonicMs() < end) {
        peer.UpdateTransport();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: mp_session_peer SANDBOX host|client NAME SKEW_MS [CLIENTS|send]\n");
        return 2;
    }
    platform::app::NSBundle::setSandboxDirectory(argv[1]);
    vantor::testing::ScopedCapturingLogSink log;
    const bool hosting = std::string(argv[2]) == "host";
    COnlineHub account;
    tests::PeerSession peer(argv[3], std::atoi(argv[4]));
    constexpr int64_t kTimeoutMs = 30000;
    if (hosting) {
        const int32_t clients = argc > 5 ? std::atoi(argv[5]) : 1;
        if (!peer.Host() || !RunFrames(peer, kTimeoutMs, [&] {
                peer.ProcessIncomingMessages();
                return peer.GetComms()->GetConnectedDevicesCount() == clients;
            })) {
            std::printf("no clients\n");
            return 1;
        }
        peer.StartGame();
        for (int32_t device = 1; device < Comms::kMaxDevices; ++device) {
            if (peer.GetComms()->IsDeviceConnected(device)) {
                peer.MP_ServerSendStartLoading(device);
            }
        }
    } else {
        // A search broadcasts its few discoveries at once; the host, a program started beside this one, may not
        // listen yet on a busy machine. While nothing is listed the search is asked again every half second, as
        // a player refreshes the list of games.
        int64_t nextSearch = MonotonicMs() + 500;
        const auto listed = [&] {
            if (peer.GetLobbyList().GetPlayersCount() > 0) {
                return peer.JoinListedGame(0);
            }
            if (MonotonicMs() >= nextSearch) {
                nextSearch = MonotonicMs() + 500;
                peer.GetComms()->ResetDiscoverCounters();
            }
            return false;
        };
        if (!peer.Search() || !RunFrames(peer, kTimeoutMs, listed) ||
            !RunFrames(peer, kTimeoutMs, [&] {
                peer.ProcessIncomingMessages();
                return peer.IsStartLoadingReceived();
            })) {
            std::printf("no game\n");
            return 1;
        }
    }
    if (!RunFrames(peer, kTimeoutMs, [&] { return peer.SyncStart(); })) {
        std::printf("no start\n");
        return 1;
    }
    std::printf("start %d %lld\n", peer.GetSessionTime(), static_cast<long long>(MonotonicMs()));
    if (hosting) {
        for (int32_t device = 1; device < Comms::kMaxDevices; ++device) {
            if (peer.GetComms()->IsDeviceConnected(device)) {
                std::printf("rtt %d %d\n", device, peer.GetComms()->GetDeviceRtt(device));
            }
        }
    }
    std::printf("me %d\n", peer.GetMyPlayerId());
    std::fflush(stdout);
    // The match: frames as the application runs them. The host takes every player as active; a client knows the
    // three players of the test. A sending client writes, in its first frame, its own XP level (164), an XP level
    // and a weapon switch (34) that name the other client, and a host-only message (21).
    if (hosting) {
        peer.ActivateAllPlayers();
    } else {
        for (int32_t player = 0; player < 3; ++player) {
            if (!peer.HasPlayer(player)) {
                peer.AddPlayerDetails("peer", 0, player, nullptr);
            }
        }
    }
    const auto me = static_cast<uint8_t>(peer.GetMyPlayerId());
    const uint8_t other = me == 1 ? 2 : 1;
    bool toSend = argc > 5 && std::string(argv[5]) == "send";
    const int64_t end = MonotonicMs() + (hosting ? 2500 : 1500);
    std::array<int32_t, 3> xp{};
    while (MonotonicMs() < end) {
        peer.RunGameFrame([&](tests::PeerSession& session) {
            if (toSend) {
                toSend = false;
                session.Broadcast({164, me, 0, 0, 0, 7, 164, other, 0, 0, 0, 99, 34, other, 0, 0, 0, 3,
                                   21, me, other, 0, 10, 0, 0});
            }
        });
        // Read while the players are there: a client that quits leaves the table.
        for (int32_t player = 0; player < 3; ++player) {
            if (peer.HasPlayer(player)) {
                xp[static_cast<size_t>(player)] = peer.GetXpLevel(player);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (int32_t player = 0; player < 3; ++player) {
        std::printf("xp %d %d\n", player, xp[static_cast<size_t>(player)]);
    }
    for (const auto& line : log->messages) {
        if (line.text.find("HandleincomingMessages") != std::string::npos ||
            line.text.find("GameMpManager") != std::string::npos) {
            std::printf("log %s", line.text.c_str());
        }
    }
    std::fflush(stdout);
    return 0;
}

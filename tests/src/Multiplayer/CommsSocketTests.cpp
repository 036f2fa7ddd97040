#include "Device/DeviceOptions.h"
#include "IO/Network/WLan/LanConfig.h"
#include "Multiplayer/CLobbySkin.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/MpDebugLog.h"
#include "Multiplayer/MpManager.h"
#include "Multiplayer/SendThread.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"
#include "platform/device/DeviceNetworkAddress.h"
#include "tests/src/Multiplayer/FreeUdpPort.h"
#include "tests/src/Multiplayer/ScriptedLink.h"
#include "tests/support/Eventually.h"
#include "tests/support/LobbyStandIn.h"
#include "tests/support/TempSandbox.h"
#include "tools/data/LanConfigWriter.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using tests::ReceivedCounters;
using tests::SendCounter;
using tests::SteppedClock;

constexpr int32_t kGameId = 179460136;

// A session that owns its transport and records what the transport tells it.
class RecordingSession : public MpManager {
public:
    explicit RecordingSession(bool deferredJoining = true) {
        m_deferredJoining = deferredJoining;
        m_transport = std::make_unique<Comms>(this);
    }
    Comms& Transport() { return *m_transport; }
    void AddPlayerToLobbyListHandler(const char* name, const uint8_t* details, int32_t length,
                                     int32_t device) override {
        lobby.push_back({std::string(name, strnlen(name, Comms::kNameSize)),
                         std::vector<uint8_t>(details, details + length), device});
    }
    void AddJoiningPlayerDetails(int32_t /*device*/) override { ++joins; }

    struct LobbyEntry {
        std::string name;
        std::vector<uint8_t> details;
        int32_t device;
    };
    std::vector<LobbyEntry> lobby;
    int joins = 0;
};

// A bare UDP socket on loopback that plays a peer by hand.
class RawPeer {
public:
    RawPeer() : m_socket(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~RawPeer() { close(m_socket); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;
    void SendTo(uint16_t port, const std::vector<uint8_t>& datagram) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sendto(m_socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // The datagrams that have arrived so far.
    std::vector<std::vector<uint8_t>> Received() const {
        std::vector<std::vector<uint8_t>> datagrams;
        uint8_t buffer[2048];
        for (ssize_t n; (n = recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;) {
            datagrams.emplace_back(buffer, buffer + n);
        }
        return datagrams;
    }

    uint16_t port = 0;

private:
    int m_socket;
};

// The 13-byte header of an unreliable datagram with nothing to acknowledge.
std::vector<uint8_t> PlainHeader() {
    return std::vector<uint8_t>(Comms::kHeaderSize, 0);
}

void AppendBigEndian(std::vector<uint8_t>& bytes, int32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
    }
}

// Discover (1): the plain header, 01 and the game id.
std::vector<uint8_t> Discover(int32_t gameId) {
    std::vector<uint8_t> datagram = PlainHeader();
    datagram.push_back(Comms::kMessageDiscover);
    AppendBigEndian(datagram, gameId);
    return datagram;
}

// Game details (2), a variable message: 02, its length 30 (00 1E: type, length, id, the details' length byte, the
// two details bytes 07 01, the 20-byte name), the game id, 02 07 01, the name padded with zeros.
std::vector<uint8_t> GameDetails(int32_t gameId, const char* name) {
    std::vector<uint8_t> datagram = PlainHeader();
    datagram.insert(datagram.end(), {Comms::kMessageGameDetails, 0x00, 0x1E});
    AppendBigEndian(datagram, gameId);
    datagram.insert(datagram.end(), {0x02, 0x07, 0x01});
    char padded[Comms::kNameSize] = {};
    std::strncpy(padded, name, sizeof padded);
    datagram.insert(datagram.end(), padded, padded + sizeof padded);
    return datagram;
}

class CommsSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousSandbox = platform::app::NSBundle::sandboxDirectory();
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        port = tests::FreeUdpPort();
        sandbox.Write("Vesk3.app/lan.cfg", tools::LanConfigText(port, {"127.255.255.255:" + std::to_string(port)}));
    }
    void TearDown() override { platform::app::NSBundle::setSandboxDirectory(m_previousSandbox); }

    bool StartHost(RecordingSession& session, int32_t maxPlayers) {
        session.Transport().SetLocalDeviceName("host");
        const uint8_t details[] = {3, 0, 9};
        if (!session.Transport().StartServer_WiFi(true, kGameId, maxPlayers)) {
            return false;
        }
        session.Transport().SetGameDetails(details, sizeof details);
        return true;
    }

    bool StartClient(RecordingSession& session, const char* name, int32_t gameId = kGameId) {
        session.Transport().SetLocalDeviceName(name);
        const uint8_t details[] = {4, 2};
        if (!session.Transport().StartClient_WiFi(true, gameId)) {
            return false;
        }
        session.Transport().SetPlayerDetails(details, sizeof details);
        return true;
    }

    // Updates every session, a millisecond apart, until the condition holds (false after the time-out).
    template <class Condition> bool PumpUntil(std::vector<RecordingSession*> sessions, Condition condition) {
        return vesk::testing::eventually([&] {
            for (RecordingSession* session : sessions) {
                session->UpdateTransport();
            }
            clock.Advance(1);
            return condition();
        });
    }

    // Discovers the host and joins it; the host's device for the client.
    int32_t Join(RecordingSession& host, RecordingSession& client) {
        if (!PumpUntil({&host, &client}, [&] { return !client.lobby.empty(); })) {
            return -1;
        }
        if (!client.Transport().ConnectToServer(client.lobby.front().device)) {
            return -1;
        }
        int32_t joined = -1;
        PumpUntil({&host, &client}, [&] {
            for (int32_t device = 1; device < Comms::kMaxDevices && joined < 0; ++device) {
                joined = host.Transport().IsDeviceConnected(device) ? device : -1;
            }
            return joined >= 0;
        });
        return joined;
    }

    tests::TempSandbox sandbox;
    SteppedClock clock;
    uint16_t port = 0;

private:
    std::string m_previousSandbox;
};

TEST_F(CommsSocketTest, PeersDiscoverJoinAndExchangeReliableMessagesWithPings) {
    RecordingSession host;
    RecordingSession client;
    ASSERT_TRUE(StartHost(host, 4));
    EXPECT_EQ(host.Transport().GetBoundPort(), port);
    ASSERT_TRUE(StartClient(client, "client"));

    const int32_t device = Join(host, client);
    ASSERT_GE(device, 1);
    ASSERT_EQ(client.lobby.size(), 1u);
    EXPECT_EQ(client.lobby.front().name, "host");
    // The host writes its player count (itself and no client yet) into the details' second byte.
    EXPECT_EQ(client.lobby.front().details, (std::vector<uint8_t>{3, 1, 9}));
    EXPECT_STREQ(host.Transport().GetDeviceName(device), "client");
    ASSERT_EQ(host.lobby.size(), 1u);
    EXPECT_EQ(host.lobby.front().details, (std::vector<uint8_t>{4, 2}));
    EXPECT_EQ(host.joins, 0) << "deferred joining makes no player yet";

    for (int32_t counter = 0; counter < 5; ++counter) {
        SendCounter(client.Transport(), counter, 0);
        SendCounter(host.Transport(), 100 + counter, device);
    }
    std::vector<int32_t> atHost;
    std::vector<int32_t> atClient;
    ASSERT_TRUE(PumpUntil({&host, &client}, [&] {
        const std::vector<int32_t> hostNew = ReceivedCounters(host);
        const std::vector<int32_t> clientNew = ReceivedCounters(client);
        atHost.insert(atHost.end(), hostNew.begin(), hostNew.end());
        atClient.insert(atClient.end(), clientNew.begin(), clientNew.end());
        return atHost.size() >= 5 && atClient.size() >= 5 && host.Transport().GetReliableQueueSize(device) == 0 &&
               client.Transport().GetReliableQueueSize(0) == 0;
    }));
    EXPECT_EQ(atHost, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(atClient, (std::vector<int32_t>{100, 101, 102, 103, 104}));

    // A measured round trip is smoothed with the next ping answer: 90 % the old, 10 % the new. (The clock
    // moves a millisecond per update here, so the ping counts updates rather than real time.)
    // The clock stops short of the next ping period, so that on a slow machine no second ping goes out before the
    // first one's answer has come.
    host.Transport().InitRtt(device, 500);
    clock.Advance(Comms::kPingPeriodMs);
    int32_t advanced = 0;
    ASSERT_TRUE(vesk::testing::eventually([&] {
        host.UpdateTransport();
        client.UpdateTransport();
        if (advanced < Comms::kPingPeriodMs - 1) {
            clock.Advance(1);
            ++advanced;
        }
        return host.Transport().GetDeviceRtt(device) != 500;
    }));
    const int32_t ping = host.Transport().GetDevicePing(device);
    EXPECT_GT(ping, 0);
    EXPECT_EQ(host.Transport().GetDeviceRtt(device), (500 * 90 + ping * 10) / 100);
}

// A peer that joins by hand sends a reliable datagram of 3000 bytes, larger than any this device sends: the host
// parses every message in it and acknowledges its id, so the peer has nothing left to resend.
TEST_F(CommsSocketTest, AReliableDatagramOf3000BytesIsParsedAndAcknowledged) {
    RecordingSession host;
    ASSERT_TRUE(StartHost(host, 4));
    RawPeer peer;
    peer.SendTo(port, Discover(kGameId));
    std::vector<std::vector<uint8_t>> answers;
    ASSERT_TRUE(PumpUntil({&host}, [&] {
        for (std::vector<uint8_t>& datagram : peer.Received()) {
            answers.push_back(std::move(datagram));
        }
        return !answers.empty();
    }));
    // The game details: length 31 (00 1F), the game id, the details {3, 1, 9} (the host and no client yet) after
    // their length byte, "host" padded to 20 bytes.
    std::vector<uint8_t> details = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00, 0x1F, 0x0A, 0xB2, 0x58, 0x28,
                                    0x03, 0x03, 0x01, 0x09, 'h', 'o', 's', 't'};
    details.resize(details.size() + 16, 0);
    EXPECT_EQ(answers.front(), details);
    // The join request, reliable id 0: 3, length 30, the game id, details {4, 2} and the 20-byte name.
    std::vector<uint8_t> join = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0x00, 0x1E, 0x0A, 0xB2, 0x58, 0x28, 2, 4, 2,
                                 'p', 'e', 'e', 'r'};
    join.resize(join.size() + 16, 0);
    peer.SendTo(port, join);
    int32_t device = -1;
    ASSERT_TRUE(PumpUntil({&host}, [&] {
        for (int32_t slot = 1; slot < Comms::kMaxDevices && device < 0; ++slot) {
            device = host.Transport().IsDeviceConnected(slot) ? slot : -1;
        }
        return device >= 0;
    }));
    ReceivedCounters(host);

    // Reliable id 1: 426 counter messages (24, length 7, the counter) and one five-byte message 80.
    std::vector<uint8_t> large = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int counter = 0; counter < 426; ++counter) {
        large.insert(large.end(), {24, 0x00, 0x07, 0, 0, static_cast<uint8_t>(counter >> 8),
                                   static_cast<uint8_t>(counter)});
    }
    large.insert(large.end(), {80, 0, 0, 0, 7});
    ASSERT_EQ(large.size(), 3000u);
    peer.SendTo(port, large);
    std::vector<int32_t> counters;
    bool acknowledged = false;
    ASSERT_TRUE(PumpUntil({&host}, [&] {
        const std::vector<int32_t> more = ReceivedCounters(host);
        counters.insert(counters.end(), more.begin(), more.end());
        // A header acknowledges id 1 with ack base 1 and bit 0.
        for (const std::vector<uint8_t>& datagram : peer.Received()) {
            acknowledged = acknowledged || (datagram.size() >= Comms::kHeaderSize && datagram[5] == 1 &&
                                            datagram[6] == 0 && datagram[7] == 0 && datagram[8] == 0 &&
                                            (datagram[9] & 1) != 0);
        }
        return acknowledged && counters.size() >= 426;
    }));
    ASSERT_EQ(counters.size(), 426u);
    for (int32_t counter = 0; counter < 426; ++counter) {
        EXPECT_EQ(counters[static_cast<size_t>(counter)], counter);
    }
}

TEST_F(CommsSocketTest, AReplyWithAForeignGameIdIsIgnored) {
    RecordingSession client;
    ASSERT_TRUE(StartClient(client, "client"));
    ASSERT_TRUE(PumpUntil({&client}, [&] { return client.Transport().GetBoundPort() != 0; }));
    RawPeer peer;
    peer.SendTo(client.Transport().GetBoundPort(), GameDetails(kGameId + 1, "foreign"));
    peer.SendTo(client.Transport().GetBoundPort(), GameDetails(kGameId, "real"));
    ASSERT_TRUE(PumpUntil({&client}, [&] { return !client.lobby.empty(); }));
    ASSERT_EQ(client.lobby.size(), 1u);
    EXPECT_EQ(client.lobby.front().name, "real");
    EXPECT_EQ(client.lobby.front().details, (std::vector<uint8_t>{7, 1}));
    EXPECT_EQ(client.Transport().GetKnownDevicesCount(), 1);

    // Joining it sends the join request (3), reliable id 0: length 30 (00 1E), the game id, the details {4, 2}
    // after their length byte, "client" padded to 20 bytes.
    peer.Received();
    ASSERT_TRUE(client.Transport().ConnectToServer(client.lobby.front().device));
    std::vector<std::vector<uint8_t>> sent;
    ASSERT_TRUE(PumpUntil({&client}, [&] {
        for (std::vector<uint8_t>& datagram : peer.Received()) {
            sent.push_back(std::move(datagram));
        }
        return !sent.empty();
    }));
    std::vector<uint8_t> join = {1,    0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0x03, 0x00, 0x1E, 0x0A,
                                 0xB2, 0x58, 0x28, 0x02, 0x04, 0x02, 'c', 'l', 'i', 'e', 'n', 't'};
    join.resize(join.size() + 14, 0);
    EXPECT_EQ(sent.front(), join);
}

TEST_F(CommsSocketTest, AFullHostAnswersServerFull) {
    RecordingSession host;
    RecordingSession first;
    RecordingSession second;
    ASSERT_TRUE(StartHost(host, 2));
    ASSERT_TRUE(StartClient(first, "first"));
    ASSERT_GE(Join(host, first), 1);
    ASSERT_TRUE(StartClient(second, "second"));
    ASSERT_TRUE(PumpUntil({&host, &second}, [&] { return !second.lobby.empty(); }));
    ASSERT_TRUE(second.Transport().ConnectToServer(second.lobby.front().device));
    // Message 4 is the session's: it waits in the client's game-message queue.
    bool full = false;
    ASSERT_TRUE(PumpUntil({&host, &first, &second}, [&] {
        size_t size = 0;
        int32_t device = -1;
        while (const uint8_t* message = second.PopGameMessage(size, device)) {
            full = full || message[0] == Comms::kMessageServerFull;
        }
        return full;
    }));
    EXPECT_EQ(host.Transport().GetConnectedDevicesCount(), 1);
}

TEST_F(CommsSocketTest, ASilentDeviceIsRemovedAfterMoreThanThirtySeconds) {
    RecordingSession host;
    RecordingSession client;
    ASSERT_TRUE(StartHost(host, 4));
    ASSERT_TRUE(StartClient(client, "client"));
    const int32_t device = Join(host, client);
    ASSERT_GE(device, 1);
    // The client falls silent: its send thread has flushed, so everything it sent waits in the host's socket.
    client.Transport().Cleanup();
    host.UpdateTransport();
    const int32_t lastHeard = host.Transport().GetDeviceLastHeard(device);
    clock.Advance(lastHeard + Comms::kIdleTimeoutMs - GetTimeMs());
    host.UpdateTransport();
    EXPECT_TRUE(host.Transport().IsDeviceConnected(device));
    clock.Advance(1);
    host.UpdateTransport();
    EXPECT_FALSE(host.Transport().IsDeviceConnected(device));
}

TEST_F(CommsSocketTest, SpoofedDiscoversDoNotBlockARealJoinForever) {
    RecordingSession host;
    ASSERT_TRUE(StartHost(host, 4));
    std::vector<std::unique_ptr<RawPeer>> spoofers;
    for (int i = 0; i < 32; ++i) {
        spoofers.push_back(std::make_unique<RawPeer>());
        spoofers.back()->SendTo(port, Discover(kGameId));
    }
    ASSERT_TRUE(PumpUntil({&host}, [&] { return host.Transport().GetKnownDevicesCount() == Comms::kMaxDevices; }));

    RecordingSession client;
    ASSERT_TRUE(StartClient(client, "client"));
    ASSERT_TRUE(PumpUntil({&host, &client}, [&] {
        return host.Transport().GetLastError() == Comms::kErrorTooManyConnections &&
               host.Transport().GetErrorCount() >= 2;
    }));
    EXPECT_TRUE(client.lobby.empty());

    clock.Advance(Comms::kUnjoinedTimeoutMs + 1);
    client.Transport().ResetDiscoverCounters();
    EXPECT_GE(Join(host, client), 1);
}

TEST_F(CommsSocketTest, OnlineDiscoveryGoesToTheServerAtABoundedRate) {
    RawPeer server;
    RecordingSession client;
    client.Transport().SetDedicatedServer("127.0.0.1", std::to_string(server.port));
    ASSERT_TRUE(client.Transport().StartClient_WiFi(false, kGameId));
    // Loopback delivers during sendto: after the updates, whatever was sent is there.
    for (int update = 0; update < 5; ++update) {
        ASSERT_TRUE(client.Transport().Update(client));
    }
    const std::vector<uint8_t> discover = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x0a, 0xb2, 0x58, 0x28};
    EXPECT_EQ(server.Received(), (std::vector<std::vector<uint8_t>>{discover}));
    clock.Advance(Comms::kOnlineDiscoveryPeriodMs);
    ASSERT_TRUE(client.Transport().Update(client));
    EXPECT_EQ(server.Received().size(), 1u);
}

TEST_F(CommsSocketTest, TheKeepAliveFlagComesFromTheDeviceProfile) {
    for (const bool smallGpu : {true, false}) {
        DeviceOptions options;
        options.smallGpu = smallGpu;
        RecordingSession host;
        ASSERT_TRUE(StartHost(host, 4));
        EXPECT_EQ(host.Transport().GetSendThread().KeepsAlive(), smallGpu);
    }
}

// The lobby announces the game server of a launched room; the transport takes its address and port from the
// online hub's lobby and aims its online discovery there, and launch data without a port starts no session.
TEST_F(CommsSocketTest, TheLobbysLaunchDataAimsDiscoveryAtTheGameServer) {
    using vesk::testing::LobbyStandIn;
    const auto text = [](const std::string& value) {
        return std::string{static_cast<char>(value.size() >> 8), static_cast<char>(value.size())} + value;
    };
    const std::string success(4, '\0');
    const std::string room = std::string("\0\0\0\x2A", 4) + text("arena") + text("ann") + std::string("\x0C\0\1\0", 4) +
                             std::string(8, '\0') + text("") + std::string(4, '\0');
    LobbyStandIn lobbyServer(LobbyStandIn::Table({
        {1, LobbyStandIn::Frame(2)},
        {134, LobbyStandIn::Frame(6, success + text("bob") + text("b2"))},
        {128, LobbyStandIn::Frame(129, success + std::string("\0\1", 2) + room)},
        {15, LobbyStandIn::Frame(16, success + std::string("\0\0", 2))},
    }));
    sandbox.Write("Vesk3.app/oconf.bar", "PRX: 7\n");
    COnlineHub hub;
    hub.SetLobby(
        std::make_unique<CLobbySkin>("socket://127.0.0.1:" + std::to_string(lobbyServer.port()), "bob", 7, 0, "1.1.7"));
    CLobbySkin& lobby = hub.GetLobby();
    const auto pump = [&](const std::function<bool()>& condition) {
        return vesk::testing::eventually([&] {
            lobby.Update();
            return condition();
        });
    };
    lobby.SetUserName("bob");
    lobby.SetState(CLobbySkin::kStateConnecting, CLobbySkin::kStateIdle);
    lobby.Connect();
    ASSERT_TRUE(pump([&] { return lobby.GetRequestState() == CLobbySkin::kRequestSucceeded; }));
    lobby.SetState(CLobbySkin::kStateRoomListB, CLobbySkin::kStateInLobby);
    lobby.GetRoomList();
    ASSERT_TRUE(pump([&] { return lobby.GetLobbyState() == CLobbySkin::kStateRoomListReceived; }));
    lobby.SetState(CLobbySkin::kStateJoiningRoom, CLobbySkin::kStateInLobby);
    lobby.JoinRoom(0, "");
    ASSERT_TRUE(pump([&] { return lobby.GetLobbyState() == CLobbySkin::kStateInRoom; }));

    const auto announce = [&](uint16_t gamePort) {
        lobby.SetState(CLobbySkin::kStateLaunching, CLobbySkin::kStateInRoom);
        lobby.SetErrorId(0);
        lobbyServer.push(LobbyStandIn::Frame(
            50, text("127.0.0.1") + std::string{static_cast<char>(gamePort >> 8), static_cast<char>(gamePort), 0, 0} +
                    std::string("\0\0\0\x2A", 4)));
        return pump([&] {
            return lobby.GetRequestState() == CLobbySkin::kRequestFailed ||
                   lobby.GetLobbyState() == CLobbySkin::kStateLaunched;
        });
    };

    // Port 0: the launch fails with one log line, and an online client finds no server to ask.
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(announce(0));
    const std::string launchLog = ::testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    EXPECT_EQ(lobby.GetLobbyState(), CLobbySkin::kStateLaunching);
    EXPECT_EQ(lobby.GetErrorId(), CLobbySkin::kErrorLaunchFailed);
    size_t launchLines = 0;
    for (size_t at = 0; (at = launchLog.find("the game server has no port", at)) != std::string::npos; ++at) {
        ++launchLines;
    }
    EXPECT_EQ(launchLines, 1u) << launchLog;
    {
        RecordingSession nowhere;
        ASSERT_TRUE(nowhere.Transport().StartClient_WiFi(false, kGameId));
        EXPECT_FALSE(nowhere.Transport().Update(nowhere)) << "no game server: the session ends at its discovery";
    }

    // The discovery datagram itself, unicast to the announced port.
    RawPeer server;
    ASSERT_TRUE(announce(server.port));
    ASSERT_EQ(lobby.GetLobbyState(), CLobbySkin::kStateLaunched);
    {
        RecordingSession client;
        ASSERT_TRUE(client.Transport().StartClient_WiFi(false, kGameId));
        ASSERT_TRUE(client.Transport().Update(client));
        const std::vector<uint8_t> discover = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x0a, 0xb2, 0x58, 0x28};
        EXPECT_EQ(server.Received(), (std::vector<std::vector<uint8_t>>{discover}));
    }

    // The dedicated-server stand-in: a transport hosting online on loopback at a port it picked. The lobby
    // announces that port; the client finds the host there by unicast and joins it.
    // Neither side names itself: the server goes by the sandbox's device name, never the machine's, and the
    // player by the account it signs in to after its transport was made.
    RecordingSession dedicated;
    ASSERT_TRUE(dedicated.Transport().StartServer_WiFi(false, kGameId, 4));
    const uint8_t details[] = {3, 0, 9};
    dedicated.Transport().SetGameDetails(details, sizeof details);
    ASSERT_NE(dedicated.Transport().GetBoundPort(), 0);
    ASSERT_TRUE(announce(dedicated.Transport().GetBoundPort()));
    ASSERT_EQ(lobby.GetLobbyState(), CLobbySkin::kStateLaunched);
    RecordingSession player;
    std::string account;
    player.Transport().SetAccountNameSource([&] { return account; });
    ASSERT_TRUE(player.Transport().StartClient_WiFi(false, kGameId));
    const uint8_t playerDetails[] = {4, 2};
    player.Transport().SetPlayerDetails(playerDetails, sizeof playerDetails);
    EXPECT_FALSE(player.Transport().IsLocalConnection());
    EXPECT_EQ(player.Transport().GetPortText(), std::to_string(dedicated.Transport().GetBoundPort()));
    ASSERT_TRUE(PumpUntil({&dedicated, &player}, [&] { return !player.lobby.empty(); }));
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(player.lobby.front().name, platform::device::GetDeviceShortName());
    EXPECT_NE(player.lobby.front().name, std::string(host).substr(0, Comms::kNameSize - 1));
    account = "bob";
    ASSERT_TRUE(player.Transport().ConnectToServer(player.lobby.front().device));
    EXPECT_TRUE(PumpUntil({&dedicated, &player}, [&] { return dedicated.Transport().GetConnectedDevicesCount() == 1; }))
        << "the online client joins the dedicated server";
    ASSERT_EQ(dedicated.lobby.size(), 1u);
    EXPECT_EQ(dedicated.lobby.front().name, "bob");
    player.Transport().Cleanup();
    dedicated.Transport().Cleanup();
}

} // namespace

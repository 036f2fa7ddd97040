// The session's tables: the lobby list behind the lobby screens, the 12-player table, and which session
// messages a device may send (only the host sends the lobby list, the clock offset and the start of loading).
#include "Multiplayer/LobbyListHandler.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/PacketBuffer.h"

#include "tests/src/Multiplayer/ScriptedLink.h"
#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The message a packet holds, from its type byte on (the packet's header room left out).
Bytes MessageOf(UDPPacket& packet) {
    packet.EndMessage();
    const uint8_t* bytes = packet.GetBuffer();
    return Bytes(bytes + Comms::kHeaderSize, bytes + packet.GetSize());
}

// A lobby list message: its number, the game details and one entry per device.
Bytes LobbyList(int32_t number, const std::string& game, const std::vector<std::pair<std::string, int>>& entries) {
    UDPPacket packet(kVariableMessageSize);
    packet.AddMessageHeader(5);
    packet.WriteInt(number);
    packet.WriteString(game.data(), static_cast<int32_t>(game.size()));
    packet.WriteByte(static_cast<uint8_t>(entries.size()));
    for (const auto& [name, device] : entries) {
        char field[20] = {};
        name.copy(field, 19);
        packet.WriteBytes(field, 20);
        packet.WriteString("d", 1);
        packet.WriteByte(static_cast<uint8_t>(device));
    }
    return MessageOf(packet);
}

Bytes TimeSync(int32_t roundTrip, int32_t offset) {
    UDPPacket packet(MpMessageSizeTable[8]);
    packet.AddMessageHeader(8);
    packet.WriteInt(roundTrip);
    packet.WriteInt(offset);
    return MessageOf(packet);
}

Bytes ClockAnswer(uint8_t index, int32_t clientTime) {
    UDPPacket packet(MpMessageSizeTable[7]);
    packet.AddMessageHeader(7);
    packet.WriteByte(index);
    packet.WriteInt(clientTime);
    return MessageOf(packet);
}

void Handle(MpManager& session, const Bytes& message, int32_t device) {
    session.HandleBaseMessages(message[0], message.data(), message.size(), device);
}

std::vector<int32_t> ListedDevices(LobbyListHandler& list) {
    std::vector<int32_t> devices;
    for (int32_t n = 0; list.GetDeviceIdForListId(n) != -1; ++n) {
        devices.push_back(list.GetDeviceIdForListId(n));
    }
    return devices;
}

TEST(LobbyListTest, EntriesAreKeptOncePerDeviceAndIteratedInArrayOrder) {
    LobbyListHandler list;
    list.Init(nullptr, 4);
    const uint8_t details[] = {1, 2, 3};
    list.AddPlayerToLobbyListHandler("first", details, 3, 7);
    list.AddPlayerToLobbyListHandler("second", details, 3, 3);
    list.AddPlayerToLobbyListHandler("second again", details, 1, 3);
    list.AddPlayerToLobbyListHandler("a name of twenty-five ch", details, 3, 9);
    EXPECT_EQ(list.GetPlayersCount(), 3);
    EXPECT_STREQ(list.GetPlayerForDeviceId(3)->name, "second");
    EXPECT_STREQ(list.GetPlayerForDeviceId(9)->name, "a name of twenty-fi");
    EXPECT_EQ(list.GetPlayerForDeviceId(9)->detailsLength, 3);
    // With the middle entry removed, the list ids skip it.
    list.RemovePlayerFromLobbyListHandler(3);
    EXPECT_EQ(ListedDevices(list), (std::vector<int32_t>{7, 9}));
    EXPECT_EQ(list.GetDeviceIdForListId(2), -1);
    EXPECT_EQ(list.GetPlayerForDeviceId(3), nullptr);
    // Iterating twice the count visits every entry twice, in array order.
    list.ResetIteration();
    std::vector<int32_t> visited;
    for (int i = 0; i < 2 * list.GetPlayersCount(); ++i) {
        visited.push_back(list.GetNextListHandlerPlayer()->deviceId);
    }
    EXPECT_EQ(visited, (std::vector<int32_t>{7, 9, 7, 9}));
    list.RemoveAll();
    EXPECT_EQ(list.GetNextListHandlerPlayer(), nullptr);
    // A full list drops a new device.
    LobbyListHandler small;
    small.Init(nullptr, 1);
    small.AddPlayerToLobbyListHandler("one", details, 3, 1);
    small.AddPlayerToLobbyListHandler("two", details, 3, 2);
    EXPECT_EQ(ListedDevices(small), std::vector<int32_t>{1});
}

// A host sends its whole list after each change, numbered from 1; the client that takes it replaces its list;
// a list numbered 0 is ignored.
TEST(LobbyListTest, TheHostsListReplacesTheClientsAndANumberZeroIsIgnored) {
    tests::LinkSession host(true);
    // A second connected device: a host sends its lists to every device but its own (0).
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(2);
    ASSERT_EQ(host.Link().AddDevice("guest", address, Comms::kDeviceConnected), 1);
    host.GetLobbyList().Init(&host, 4);
    host.SetGameDetails(reinterpret_cast<const uint8_t*>("game"), 4);
    const uint8_t details[] = {5};
    host.AddPlayerToLobbyListHandler("host", details, 1, 0);
    host.AddPlayerToLobbyListHandler("guest", details, 1, 1);
    host.AddPlayerToLobbyListHandler("guest", details, 1, 1);
    host.RemovePlayerFromLobbyListHandler(6);
    EXPECT_EQ(host.Link().sent.size(), 3u) << "a device already listed sends no list; a failed removal does";

    tests::LinkSession client(false);
    client.GetLobbyList().Init(&client, 12);
    const Bytes& last = host.Link().sent.back();
    client.Link().ReceiveDatagram(last.data(), last.size(), 0);
    client.ProcessIncomingMessages();
    EXPECT_EQ(ListedDevices(client.GetLobbyList()), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(client.GetGameDetails(), (Bytes{'g', 'a', 'm', 'e'}));
    EXPECT_TRUE(client.Link().sent.empty()) << "a client does not re-send what it took";

    Handle(client, LobbyList(0, "other", {{"x", 5}}), 0);
    EXPECT_EQ(ListedDevices(client.GetLobbyList()), (std::vector<int32_t>{0, 1}));
    Handle(client, LobbyList(7, "newer", {{"x", 5}}), 0);
    EXPECT_EQ(ListedDevices(client.GetLobbyList()), std::vector<int32_t>{5});
}

TEST(PlayerTableTest, TwelvePlayersAtMostAndTheLowestFreeId) {
    tests::LinkSession session(true);
    const uint8_t details[16] = {};
    for (const int32_t id : {0, 1, 3}) {
        ASSERT_TRUE(session.AddPlayerDetails("p", id, id, details));
    }
    EXPECT_EQ(session.GetFirstUnusedPlayerId(), 2);
    EXPECT_FALSE(session.AddPlayerDetails(nullptr, 1, 4, details));
    EXPECT_FALSE(session.AddPlayerDetails("p", -1, 4, details));
    for (int32_t id = 4; id < 13; ++id) {
        session.AddPlayerDetails("p", id, id, details);
    }
    vantor::testing::ScopedCapturingLogSink log;
    EXPECT_FALSE(session.AddPlayerDetails("thirteenth", 20, 2, details));
    EXPECT_TRUE(log->contains("MpManager::AddPlayerDetails no free slot for thirteenth\n"));
    EXPECT_FALSE(session.HasPlayer(2));
    EXPECT_EQ(session.GetPlayerIndexForDevice(3), 2);
    session.SetPlayerStatusActive(3);
    EXPECT_EQ(session.GetActivePlayersCount(), 1);
    session.DropPlayer(1);
    EXPECT_EQ(session.GetFirstUnusedPlayerId(), 1);
    EXPECT_EQ(session.GetDeviceIndexForPlayer(1), -1);
}

// The lobby list, the clock offset and the start of loading change a client only when device 0 (its host)
// sent them; a host takes them from nobody. Each refusal logs one line.
TEST(SessionMessageTest, HostOnlyMessagesAreTakenOnlyFromTheHost) {
    const struct {
        const char* what;
        bool hosting;
        int32_t device;
        bool takesEffect;
    } cases[] = {
        {"a client from its host", false, 0, true},
        {"a client from another client", false, 3, false},
        {"the host from a client", true, 2, false},
    };
    for (const auto& c : cases) {
        tests::LinkSession session(c.hosting);
        session.GetLobbyList().Init(&session, 12);
        session.SetSessionBaseTime(500);
        vantor::testing::ScopedCapturingLogSink log;
        Handle(session, LobbyList(3, "forged", {{"x", 5}}), c.device);
        Handle(session, TimeSync(40, 1234), c.device);
        Handle(session, Bytes{16, 0, 0, 0, 0, 0, 0, 0, 0, 0}, c.device);
        EXPECT_EQ(session.GetLobbyList().GetPlayersCount(), c.takesEffect ? 1 : 0) << c.what;
        EXPECT_EQ(session.GetSessionBaseTime(), c.takesEffect ? -1234 : 500) << c.what;
        EXPECT_EQ(session.IsStartLoadingReceived(), c.takesEffect) << c.what;
        EXPECT_EQ(session.GetSessionPhase(), c.takesEffect ? 2 : 0) << c.what;
        const auto warnings = std::count_if(log->messages.begin(), log->messages.end(),
                                            [](const auto& m) { return m.level == vantor::ELL_WARNING; });
        EXPECT_EQ(warnings, c.takesEffect ? 0 : 3) << c.what;
    }
}

// The host's clock offset becomes the client's base negated; a cut message and the one offset without a
// negation (-2^31) are refused with a warning and the base stays.
TEST(SessionMessageTest, ATimeSyncCutShortOrPastAnyClockIsRefused) {
    Bytes cut = TimeSync(40, 1234);
    cut.resize(cut.size() - 2);
    const struct {
        const char* what;
        Bytes message;
        int32_t base;
    } cases[] = {
        {"an offset of 2^31 - 1", TimeSync(40, std::numeric_limits<int32_t>::max()),
         -std::numeric_limits<int32_t>::max()},
        {"an offset of -2^31", TimeSync(40, std::numeric_limits<int32_t>::min()), 500},
        {"a message cut short", cut, 500},
    };
    for (const auto& c : cases) {
        tests::LinkSession session(false);
        session.SetSessionBaseTime(500);
        vantor::testing::ScopedCapturingLogSink log;
        Handle(session, c.message, 0);
        EXPECT_EQ(session.GetSessionBaseTime(), c.base) << c.what;
        const auto warnings = std::count_if(log->messages.begin(), log->messages.end(),
                                            [](const auto& m) { return m.level == vantor::ELL_WARNING; });
        EXPECT_EQ(warnings, c.base == 500 ? 1 : 0) << c.what;
    }
}

// A clock answer turns its request's sample (request time, as clock base - now) into the round trip and stores
// the offset of the host's mid-trip time to the client's clock; an index of 50 or more is ignored (it would
// land in the next device's samples).
TEST(SessionMessageTest, AClockAnswerFillsItsRequestAndOutOfRangeIndicesAreIgnored) {
    tests::SteppedClock clock;
    tests::LinkSession host(true);
    clock.Advance(1000);
    const int32_t answeredAt = GetTimeMs();
    Handle(host, ClockAnswer(4, 300), 1);
    EXPECT_EQ(host.GetClockSample(1, 4), answeredAt);
    EXPECT_EQ(host.GetClockOffset(1, 4), answeredAt / 2 - 300);
    for (const uint8_t index : {50, 69, 255}) {
        Handle(host, ClockAnswer(index, 300), 1);
    }
    EXPECT_EQ(host.GetClockSample(2, 0), 0);
    EXPECT_EQ(host.GetClockOffset(2, 0), 0);
}

} // namespace

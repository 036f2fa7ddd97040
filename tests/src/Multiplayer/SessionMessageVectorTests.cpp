// The session's own messages (clock exchange, time sync, player quit, pings) as fixed bytes worked out by hand
// (type byte, then the fields big-endian; a variable message's 16-bit length counts the whole message): what the
// sender hands its transport, after the 13-byte header, is exactly the vector, and the receiver, fed the vector
// as a datagram's payload, ends in the expected state; one changed byte is seen, one missing byte is refused.
#include "Multiplayer/Comms.h"
#include "Multiplayer/MpManager.h"
#include "tests/src/Multiplayer/ScriptedLink.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sessionmessagevectors {
namespace {

using Bytes = std::vector<uint8_t>;

// The host (own player 0) or a client (own player 2) of a session whose players 0 to 3 sit on devices 0 to 3; on a
// clock the test sets. The link's peer is the other side.
class VectorSession : public tests::LinkSession {
public:
    explicit VectorSession(bool hosting) : LinkSession(hosting) {
        m_myPlayerId = hosting ? 0 : 2;
        // Room for four entries; the host's list sends itself only when asked.
        GetLobbyList().Init(nullptr, 4);
        if (hosting) {
            // The link's first device is the host's own slot: the client it hears sits next to it.
            sockaddr_in client{};
            client.sin_family = AF_INET;
            client.sin_port = htons(2);
            Link().AddDevice("client", client, Comms::kDeviceConnected);
        }
        for (int32_t id = 0; id < 4; ++id) {
            AddPlayerDetails("p", id, id, nullptr);
            SetPlayerStatusActive(id);
        }
    }
    int32_t CurrentTimeMs() const override { return now; }

    // Every message handed to the transport since the last call, headers taken off, in order.
    Bytes Sent() {
        for (int32_t device = 0; device < Comms::kMaxDevices; ++device) {
            Link().SendQueuedMessages(device);
        }
        Bytes payload;
        for (const std::vector<uint8_t>& datagram : Link().sent) {
            if (datagram.size() > Comms::kHeaderSize) {
                payload.insert(payload.end(), datagram.begin() + Comms::kHeaderSize, datagram.end());
            }
        }
        Link().sent.clear();
        return payload;
    }
    void Receive(const Bytes& bytes) {
        ParseGameMessages(bytes.data(), bytes.size(), IsServer() ? 2 : 0);
        ProcessIncomingMessages();
    }
    int32_t now = 5000;
};

std::string Hex(const Bytes& bytes) {
    std::string text;
    char digits[4];
    for (const uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x ", byte);
        text += digits;
    }
    return text;
}

struct SSessionVector {
    const char* name;
    bool hostSends;
    Bytes bytes;
    // Null where the sender's bytes come from a measurement this test does not make.
    std::function<void(VectorSession&)> write;
    std::function<std::string(VectorSession&)> state;
    std::string expected;
    size_t changedAt;
    uint8_t changedTo;
    std::string expectedChanged;
};

std::string Players(VectorSession& session) {
    std::string text;
    for (int32_t id = 0; id < 4; ++id) {
        text += session.HasPlayer(id)
                    ? std::to_string(session.GetPlayerRecord(session.GetPlayerIndexForDevice(id)).ping)
                    : std::string("-");
        text += " ";
    }
    return text;
}

// The client's lobby list: the game's details, then each entry's name, details and device.
std::string Lobby(VectorSession& session) {
    const std::vector<uint8_t>& game = session.GetGameDetails();
    std::string text = "game " + std::string(game.begin(), game.end()) + ":";
    LobbyListHandler& list = session.GetLobbyList();
    list.ResetIteration();
    for (int32_t i = 0; i < list.GetPlayersCount(); ++i) {
        const LobbyListHandler::Entry* entry = list.GetNextListHandlerPlayer();
        text += std::string(" ") + entry->name + " " +
                std::string(entry->details.begin(), entry->details.begin() + entry->detailsLength) + " " +
                std::to_string(entry->deviceId);
    }
    return text;
}

Bytes LobbyListBytes() {
    Bytes bytes = {0x05, 0x00, 0x21, 0x00, 0x00, 0x00, 0x01, 0x01, 'G', 0x01, 'a', 'n', 'n'};
    bytes.resize(bytes.size() + 17, 0x00);
    bytes.insert(bytes.end(), {0x01, 'd', 0x01});
    return bytes;
}

TEST(SessionMessageVectorTest, EachSessionMessageAsBytesBothWays) {
    const SSessionVector vectors[] = {
        // 5 lobby list, variable: 05, length 33 (00 21), list number 1 (00 00 00 01), the game's details as a
        // length byte and its bytes (01 "G"), one entry (01): its name in 20 bytes ("ann" and 17 zeros), its
        // details (01 "d") and its device (01); 02 in the last byte names device 2.
        {"lobby list", true, LobbyListBytes(),
         [](VectorSession& s) {
             const uint8_t game[] = {'G'};
             s.SetGameDetails(game, 1);
             const uint8_t details[] = {'d'};
             s.AddPlayerToLobbyListHandler("ann", details, 1, 1);
             s.MP_ServerSendLocalLobbyDetails();
         },
         Lobby, "game G: ann d 1", 32, 0x02, "game G: ann d 2"},
        // 6 clock request, to the client: 06, request index 3. The client answers at once with 7, the index and its
        // session time 5000 (00 00 13 88); index 04 is answered as 4.
        {"clock request",
         true,
         {0x06, 0x03},
         [](VectorSession& s) { s.MP_SendReqClock(3, 0); },
         [](VectorSession& s) { return Hex(s.Sent()); },
         "07 03 00 00 13 88 ",
         1,
         0x04,
         "07 04 00 00 13 88 "},
        // 7 clock, to the host: 07, index 3, client time 1000 (00 00 03 E8). The host's session time is 5000 and
        // request 3 was never sent (its sample 0): the offset is (5000 - 0) / 2 - 1000 = 1500; E9 makes 1499.
        {"clock",
         false,
         {0x07, 0x03, 0x00, 0x00, 0x03, 0xE8},
         [](VectorSession& s) { s.MP_SendClock(3, 1000); },
         [](VectorSession& s) { return std::to_string(s.GetClockOffset(2, 3)); },
         "1500",
         5,
         0xE9,
         "1499"},
        // 8 time sync: 08, round trip 40 (00 00 00 28), clock offset 1234 (00 00 04 D2): the client's clock base
        // becomes -1234.
        {"time sync",
         true,
         {0x08, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x04, 0xD2},
         nullptr,
         [](VectorSession& s) { return std::to_string(s.GetSessionBaseTime()); },
         "-1234",
         8,
         0xD3,
         "-1235"},
        // 12 player quit: 0C, player 3; the client drops it. Pings per player, "-" for none.
        {"player quit",
         true,
         {0x0C, 0x03},
         [](VectorSession& s) { s.MP_SendPlayerQuit(3); },
         Players,
         "0 0 0 - ",
         1,
         0x01,
         "0 - 0 0 "},
        // 14 pings: 0E, length 6 (00 06), one record: device 1, 45 ms (2D).
        {"pings", true, {0x0E, 0x00, 0x06, 0x01, 0x01, 0x2D}, nullptr, Players, "0 45 0 0 ", 4, 0x03, "0 0 0 45 "},
    };
    for (const SSessionVector& vector : vectors) {
        SCOPED_TRACE(vector.name);
        if (vector.write) {
            VectorSession sender(vector.hostSends);
            vector.write(sender);
            EXPECT_EQ(Hex(sender.Sent()), Hex(vector.bytes)) << "written";
        }
        std::string untouched;
        {
            VectorSession receiver(!vector.hostSends);
            untouched = vector.state(receiver);
        }
        EXPECT_NE(untouched, vector.expected);
        for (const bool changed : {false, true}) {
            Bytes bytes = vector.bytes;
            if (changed) {
                bytes[vector.changedAt] = vector.changedTo;
            }
            VectorSession receiver(!vector.hostSends);
            receiver.Receive(bytes);
            EXPECT_EQ(vector.state(receiver), changed ? vector.expectedChanged : vector.expected)
                << (changed ? "one byte changed" : "read");
        }
        VectorSession receiver(!vector.hostSends);
        receiver.Receive(Bytes(vector.bytes.begin(), vector.bytes.end() - 1));
        EXPECT_EQ(vector.state(receiver), untouched) << "one byte short";
    }
}

} // namespace
} // namespace sessionmessagevectors

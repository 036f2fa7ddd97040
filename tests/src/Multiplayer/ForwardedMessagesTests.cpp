// The host's per-player packets leave once a frame, each to its own player's device only.
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"

#include "tests/vantor/CapturingLogSink.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A hosting transport with connected devices whose datagrams wait in `sent` with the device they went to.
class DevicesLinkComms : public Comms {
public:
    explicit DevicesLinkComms(int count) : Comms(true) {
        for (int i = 0; i < count; ++i) {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(1 + i));
            const char* names[] = {"a", "b", "c"};
            devices.push_back(AddDevice(names[i], address, kDeviceConnected));
        }
        SetState(kStateInGame);
    }
    int32_t SendData(const uint8_t* datagram, size_t length, int32_t device, bool /*broadcast*/) override {
        sent.emplace_back(device, Bytes(datagram, datagram + length));
        return 1;
    }
    // The game messages of a datagram: what follows its header.
    static Bytes Payload(const Bytes& datagram) { return Bytes(datagram.begin() + Comms::kHeaderSize, datagram.end()); }

    std::vector<int32_t> devices;
    std::vector<std::pair<int32_t, Bytes>> sent;
};

// A host whose own player is 0; players 1 and 3 are active on devices a and b, player 5 (device c) is not.
class ForwardingHost : public GameMpManager {
public:
    ForwardingHost() {
        auto transport = std::make_unique<DevicesLinkComms>(3);
        link = transport.get();
        m_transport = std::move(transport);
        m_myPlayerId = 0;
        const std::pair<int32_t, int32_t> players[] = {{0, 0}, {1, link->devices[0]}, {3, link->devices[1]},
                                                       {5, link->devices[2]}};
        for (const auto& [player, device] : players) {
            AddPlayerDetails("p", device, player, nullptr);
            if (player != 5) {
                SetPlayerStatusActive(player);
            }
        }
        GetPlayer(kMaxPlayers - 1);
    }
    void Write(int32_t player, Bytes message) { AppendToPlayerPacket(player, message.data(), message.size()); }

    DevicesLinkComms* link = nullptr;
};

TEST(ForwardedMessagesTest, EachActivePlayersPacketGoesToItsDeviceOnlyAndTheHostsStaysHome) {
    ForwardingHost host;
    host.MP_ServerSendForwardedMessages();
    host.MP_SendCommandsMessage();
    EXPECT_TRUE(host.link->sent.empty()) << "an empty frame sends nothing";

    const Bytes forOne = {162, 1, 4};
    const Bytes forThree = {162, 3, 2, 163, 3, 0x05};
    host.Write(0, {162, 0, 1});
    host.Write(1, forOne);
    host.Write(3, forThree);
    host.Write(5, {162, 5, 1});
    host.MP_ServerSendForwardedMessages();
    ASSERT_EQ(host.link->sent.size(), 2u);
    EXPECT_EQ(host.link->sent[0].first, host.link->devices[0]);
    EXPECT_EQ(DevicesLinkComms::Payload(host.link->sent[0].second), forOne);
    EXPECT_EQ(host.link->sent[1].first, host.link->devices[1]);
    EXPECT_EQ(DevicesLinkComms::Payload(host.link->sent[1].second), forThree);

    host.ResetPlayerPackets();
    host.link->sent.clear();
    host.MP_ServerSendForwardedMessages();
    EXPECT_TRUE(host.link->sent.empty()) << "the packets start the next frame empty";
}

// More than a datagram holds: the whole messages that fit leave, and the overflow is logged with the player id.
TEST(ForwardedMessagesTest, AnOverfullPacketSendsTheWholeMessagesThatFitAndSaysSo) {
    vantor::testing::ScopedCapturingLogSink log;
    ForwardingHost host;
    Bytes messages;
    for (int i = 0; i < 700; ++i) {
        messages.insert(messages.end(), {162, 3, static_cast<uint8_t>(i)});
    }
    host.Write(3, messages);
    host.MP_ServerSendForwardedMessages();
    ASSERT_EQ(host.link->sent.size(), 1u);
    const size_t fits = (Comms::kLargestDatagram - Comms::kHeaderSize) / 3 * 3;
    EXPECT_EQ(DevicesLinkComms::Payload(host.link->sent[0].second), Bytes(messages.begin(), messages.begin() + fits));
    EXPECT_TRUE(log->contains("MP_ServerSendForwardedMessages: m_forwardedMessages 3 memory overflow\n"));
}

} // namespace

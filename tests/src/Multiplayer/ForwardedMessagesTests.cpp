// The host's per-player packets leave once a frame, each to its own player's device only.
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/OutgoingPacket.h"
#include "Multiplayer/PacketBuffer.h"

#include "tests/src/Multiplayer/ForwardingHost.h"
#include "tests/vantor/CapturingLogSink.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using tests::DevicesLinkComms;
using tests::ForwardingHost;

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

// A game server hosts an online session with a player of its own on its own device: that player's packet stays home
// as on a local host's, frame after frame, and no queueing to a device that is not there is tried or logged.
TEST(ForwardedMessagesTest, AnOnlineHostsOwnPlayersPacketStaysHomeWithoutAFailureEachFrame) {
    vantor::testing::ScopedCapturingLogSink log;
    ForwardingHost host(false);
    ASSERT_FALSE(host.IsLocalConnection());
    const Bytes forOne = {162, 1, 4};
    for (int frame = 0; frame < 3; ++frame) {
        host.Write(0, {162, 0, 1});
        host.Write(1, forOne);
        host.MP_ServerSendForwardedMessages();
        host.ResetPlayerPackets();
    }
    ASSERT_EQ(host.link->sent.size(), 3u);
    for (const auto& [device, datagram] : host.link->sent) {
        EXPECT_EQ(device, host.link->devices[0]);
        EXPECT_EQ(DevicesLinkComms::Payload(datagram), forOne);
    }
    for (const auto& message : log->messages) {
        EXPECT_EQ(message.text.find("to not connected device"), std::string::npos) << message.text;
        EXPECT_EQ(message.text.find("message failed"), std::string::npos) << message.text;
    }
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

// The host's broadcast packet goes once to each device whose player is in the match (device 3's player 5 is not)
// and never to the host itself; its datagram is the transport's 13-byte header and the frame's messages.
TEST(ForwardedMessagesTest, TheBroadcastPacketGoesToEachDeviceInTheMatchOnce) {
    ForwardingHost host;
    host.ResetOutgoingPacket();
    host.MP_SendServerResume(7);
    host.MP_SendCommandsMessage();
    ASSERT_EQ(host.link->sent.size(), 2u);
    EXPECT_EQ(host.link->sent[0].first, host.link->devices[0]);
    EXPECT_EQ(host.link->sent[1].first, host.link->devices[1]);
    for (const auto& [device, datagram] : host.link->sent) {
        EXPECT_EQ(datagram.size(), Comms::kHeaderSize + GameMpManager::kResumeMessageSize) << device;
        EXPECT_EQ(DevicesLinkComms::Payload(datagram), (Bytes{80, 0, 0, 0, 7})) << device;
    }
}

// Whole messages go in one by one: an open variable-size message is closed first, a message that no longer fits is
// left out whole (and later, smaller ones still go in), bytes that are not a whole message are left out with a line.
TEST(ForwardedMessagesTest, MessagesGoInWholeAfterAnOpenVariableMessageIsClosed) {
    vantor::testing::ScopedCapturingLogSink log;
    ForwardingHost host;
    host.ResetOutgoingPacket();
    UDPPacket& commands = host.GetPlayerCommands();
    commands.AddMessageHeader(24);
    commands.WriteByte(1);
    commands.WriteByte(2);
    host.AppendToPacket(Bytes{80, 0, 0, 0, 7}.data(), 5);
    EXPECT_EQ(host.GetBroadcastPacket(), (Bytes{24, 0, 5, 1, 2, 80, 0, 0, 0, 7}));

    host.AppendToPacket(Bytes{80, 0, 0}.data(), 3);
    EXPECT_TRUE(log->contains("OutgoingPacket: 3 bytes that are not whole messages left out\n"));
    EXPECT_EQ(host.GetBroadcastPacket().size(), 10u);

    // 2035 bytes of room: with 674 three-byte messages after the first 10 bytes, 3 are left.
    Bytes filler;
    for (int i = 0; i < 674; ++i) {
        filler.insert(filler.end(), {162, 1, static_cast<uint8_t>(i)});
    }
    host.AppendToPacket(filler.data(), filler.size());
    host.AppendToPacket(Bytes{80, 0, 0, 0, 8}.data(), 5);
    EXPECT_EQ(host.GetBroadcastPacket().size(), 2032u) << "left out whole";
    host.AppendToPacket(Bytes{162, 1, 1}.data(), 3);
    EXPECT_EQ(host.GetBroadcastPacket().size(), 2035u) << "a smaller one still fits";
    host.MP_SendCommandsMessage();
    EXPECT_TRUE(log->contains("MP_SendCommandsMessage: m_playerCommands memory overflow\n"));
    ASSERT_EQ(host.link->sent.size(), 2u);
    EXPECT_EQ(host.link->sent[0].second.size(), static_cast<size_t>(OutgoingPacket::kBufferSize));

    // A new frame's packet starts empty over a cleared buffer.
    host.ResetOutgoingPacket();
    EXPECT_TRUE(host.GetBroadcastPacket().empty());
    host.link->sent.clear();
    host.MP_SendCommandsMessage();
    EXPECT_TRUE(host.link->sent.empty());
}

} // namespace

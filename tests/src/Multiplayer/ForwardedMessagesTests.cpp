// The host's per-player packets leave once a frame, each to its own player's device only.
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"

#include "tests/src/Multiplayer/ForwardingHost.h"
#include "tests/vantor/CapturingLogSink.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <memory>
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

#include "tests/src/Multiplayer/ScriptedLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

namespace {

using tests::ReceivedCounters;
using tests::ScriptedLinkComms;
using tests::SendCounter;
using tests::SteppedClock;
using Bytes = std::vector<uint8_t>;

// A reliable datagram from the peer with an id and no acknowledgement.
Bytes ReliableFromPeer(uint32_t id) {
    Bytes datagram = {1, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes message = {24, 0x00, 0x07, 0, 0, 0, static_cast<uint8_t>(id)};
    datagram.insert(datagram.end(), message.begin(), message.end());
    return datagram;
}

class CommsReliabilityTest : public ::testing::Test {
protected:
    // Hands every datagram one side sent to the other, passed through a filter that may drop (empty result),
    // copy or hold back datagrams.
    template <class Filter> void Deliver(ScriptedLinkComms& from, ScriptedLinkComms& to, Filter filter) {
        std::deque<Bytes> sent;
        sent.swap(from.sent);
        for (const Bytes& datagram : filter(sent)) {
            to.ReceiveDatagram(datagram.data(), datagram.size(), 0);
        }
    }

    SteppedClock clock;
    tests::LinkSession senderSession;
    tests::LinkSession receiverSession;
    ScriptedLinkComms& sender = senderSession.Link();
    ScriptedLinkComms& receiver = receiverSession.Link();
};

TEST_F(CommsReliabilityTest, EveryMessageArrivesOnceThroughLossDuplicatesAndReordering) {
    int sentCount = 0;
    int datagramNumber = 0;
    // Drops every third datagram, sends every fifth twice and swaps each remaining pair.
    auto lossy = [&](const std::deque<Bytes>& sent) {
        std::vector<Bytes> out;
        for (const Bytes& datagram : sent) {
            ++datagramNumber;
            if (datagramNumber % 3 == 0) {
                continue;
            }
            out.push_back(datagram);
            if (datagramNumber % 5 == 0) {
                out.push_back(datagram);
            }
        }
        for (size_t i = 0; i + 1 < out.size(); i += 2) {
            std::swap(out[i], out[i + 1]);
        }
        return out;
    };
    std::vector<int32_t> received;
    for (int frame = 0; frame < 400; ++frame) {
        if (sentCount < 120 && frame % 2 == 0) {
            SendCounter(sender, sentCount++);
            SendCounter(sender, sentCount++);
        }
        sender.Update();
        Deliver(sender, receiver, lossy);
        receiver.Update();
        Deliver(receiver, sender, lossy);
        const std::vector<int32_t> now = ReceivedCounters(receiverSession);
        received.insert(received.end(), now.begin(), now.end());
        clock.Advance(100);
    }
    EXPECT_EQ(sender.GetReliableQueueSize(0), 0u);
    ASSERT_EQ(received.size(), 120u);
    std::vector<int32_t> sorted = received;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> expected(120);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(sorted, expected);
}

TEST_F(CommsReliabilityTest, DuplicatesAloneKeepTheOrder) {
    auto twice = [](const std::deque<Bytes>& sent) {
        std::vector<Bytes> out;
        for (const Bytes& datagram : sent) {
            out.push_back(datagram);
            out.push_back(datagram);
        }
        return out;
    };
    for (int32_t counter = 0; counter < 10; ++counter) {
        SendCounter(sender, counter);
    }
    Deliver(sender, receiver, twice);
    EXPECT_EQ(ReceivedCounters(receiverSession), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(CommsReliabilityTest, TheWindowHoldsTheThirtySecondUnacknowledged) {
    for (int32_t counter = 0; counter < 32; ++counter) {
        SendCounter(sender, counter);
    }
    EXPECT_EQ(sender.sent.size(), 31u);
    EXPECT_EQ(sender.GetReliableQueueSize(0), 32u);
    sender.sent.clear();

    // The receiver acknowledges id 0 only, in the header of its own next message: the 32nd (id 31) is now
    // within 30 of the oldest (id 1).
    const Bytes first = ReliableFromPeer(0);
    receiver.ReceiveDatagram(first.data(), first.size(), 0);
    SendCounter(receiver, 99);
    ASSERT_EQ(receiver.sent.size(), 1u);
    const Bytes ack = receiver.sent.back();
    sender.ReceiveDatagram(ack.data(), ack.size(), 0);
    EXPECT_EQ(sender.GetReliableQueueSize(0), 31u);
    ASSERT_TRUE(sender.SendQueuedMessages(0));
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent.front()[1], 31);
}

TEST_F(CommsReliabilityTest, ResendsAfterTheRoundTripPlusItsMargin) {
    sender.InitRtt(0, 100);
    SendCounter(sender, 1);
    sender.sent.clear();
    clock.Advance(298);
    sender.SendQueuedMessages(0);
    EXPECT_TRUE(sender.sent.empty());
    clock.Advance(1);
    sender.SendQueuedMessages(0);
    EXPECT_EQ(sender.sent.size(), 1u);

    // Before a measurement the round trip counts as 1000 ms.
    receiver.sent.clear();
    SendCounter(receiver, 2);
    receiver.sent.clear();
    clock.Advance(1198);
    receiver.SendQueuedMessages(0);
    EXPECT_TRUE(receiver.sent.empty());
    clock.Advance(1);
    receiver.SendQueuedMessages(0);
    EXPECT_EQ(receiver.sent.size(), 1u);
}

TEST_F(CommsReliabilityTest, TheAcknowledgementHeaderCarriesTheHeldIds) {
    for (int32_t counter = 0; counter < 5; ++counter) {
        SendCounter(receiver, counter);
    }
    for (uint32_t id = 5; id <= 7; ++id) {
        const Bytes datagram = ReliableFromPeer(id);
        receiver.ReceiveDatagram(datagram.data(), datagram.size(), 0);
    }
    receiver.sent.clear();
    ASSERT_TRUE(receiver.SendMessageAcknowledge(0));
    ASSERT_EQ(receiver.sent.size(), 1u);
    EXPECT_EQ(receiver.sent.front(), (Bytes{0x00, 0x05, 0, 0, 0, 0x07, 0, 0, 0, 0x07, 0, 0, 0, 0x0f}));
}

TEST_F(CommsReliabilityTest, DuplicatesAreDroppedInsideAndBeyondTheHistory) {
    std::vector<Bytes> copies;
    for (uint32_t id = 0; id < 300; ++id) {
        copies.push_back(ReliableFromPeer(id));
        receiver.ReceiveDatagram(copies.back().data(), copies.back().size(), 0);
    }
    EXPECT_EQ(ReceivedCounters(receiverSession).size(), 300u);
    ASSERT_EQ(receiver.GetReceivedHistory(0).size(), 256u);
    EXPECT_EQ(receiver.GetReceivedHistory(0).front().id, 44u);
    EXPECT_EQ(receiver.GetReceivedHistory(0).back().id, 299u);
    // Id 290 is in the history, id 10 fell out of it: both are late copies.
    for (const uint32_t id : {290u, 10u}) {
        receiver.ReceiveDatagram(copies[id].data(), copies[id].size(), 0);
        EXPECT_TRUE(ReceivedCounters(receiverSession).empty()) << id;
    }
}

TEST_F(CommsReliabilityTest, TheTransportKeepsItsOwnMessagesAndQuitOnlyFromUnjoinedDevices) {
    struct {
        const char* name;
        Bytes message;
        int32_t peerState;
        bool queued;
    } const cases[] = {
        {"acknowledge", {15}, Comms::kDeviceConnected, false},
        {"quit from a connected device", {11}, Comms::kDeviceConnected, true},
        {"quit from an unjoined device", {11}, Comms::kDeviceKnown, false},
        {"server full", {4}, Comms::kDeviceConnected, true},
    };
    for (const auto& messageCase : cases) {
        tests::LinkSession session;
        ScriptedLinkComms& comms = session.Link();
        if (messageCase.peerState == Comms::kDeviceKnown) {
            comms.ClearDevice(0);
            comms.AddDevice("peer", sockaddr_in{}, Comms::kDeviceKnown);
        }
        Bytes datagram(Comms::kHeaderSize, 0);
        datagram.insert(datagram.end(), messageCase.message.begin(), messageCase.message.end());
        comms.ReceiveDatagram(datagram.data(), datagram.size(), 0);
        size_t size = 0;
        int32_t device = -1;
        EXPECT_EQ(session.PopGameMessage(size, device) != nullptr, messageCase.queued) << messageCase.name;
    }
    // A bye from an unjoined device frees its slot.
    tests::LinkSession session;
    ScriptedLinkComms& comms = session.Link();
    comms.ClearDevice(0);
    comms.AddDevice("peer", sockaddr_in{}, Comms::kDeviceKnown);
    Bytes quit(Comms::kHeaderSize, 0);
    quit.push_back(11);
    comms.ReceiveDatagram(quit.data(), quit.size(), 0);
    EXPECT_EQ(comms.GetKnownDevicesCount(), 0);
}

TEST_F(CommsReliabilityTest, OnlyTheAnswerToTheLastPingCycleMovesTheRoundTrip) {
    struct {
        const char* name;
        uint8_t cycle;
        int32_t rtt;
    } const cases[] = {
        {"an answer to another cycle", 1, 500},
        {"the answer to the last cycle", 0, (500 * 90 + 40 * 10) / 100},
    };
    for (const auto& pingCase : cases) {
        tests::LinkSession host(true);
        host.UpdateTransport();
        host.Link().InitRtt(0, 500);
        clock.Advance(Comms::kPingPeriodMs);
        host.UpdateTransport();
        clock.Advance(40);
        const Bytes answer = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 0, 0, 0, pingCase.cycle, 0, 0, 0, 0};
        host.Link().ReceiveDatagram(answer.data(), answer.size(), 0);
        EXPECT_EQ(host.Link().GetDeviceRtt(0), pingCase.rtt) << pingCase.name;
    }
}

// Any datagram the receive buffer holds is parsed and its id acknowledged, also one larger than this device
// would send; a longer one cannot have been read whole and is dropped.
TEST_F(CommsReliabilityTest, DatagramsUpToTheReceiveBufferAreParsedAndAcknowledged) {
    struct {
        size_t length;
        bool taken;
    } const cases[] = {{3000, true}, {Comms::kReceiveBufferSize, true}, {Comms::kReceiveBufferSize + 1, false}};
    for (const auto& sizeCase : cases) {
        tests::LinkSession session;
        ScriptedLinkComms& comms = session.Link();
        // Id 8 first: the acknowledgement never looks at the oldest id of the history.
        const Bytes before = ReliableFromPeer(8);
        comms.ReceiveDatagram(before.data(), before.size(), 0);
        ReceivedCounters(session);
        Bytes datagram = ReliableFromPeer(9);
        // Filled with counter messages (24, length 7, the counter); the rest, shorter than one, stays zero:
        // the parser stops at a type it does not know.
        while (datagram.size() + 7 <= sizeCase.length) {
            datagram.insert(datagram.end(), {24, 0x00, 0x07, 0, 0, 0, 1});
        }
        datagram.resize(sizeCase.length, 0);
        comms.ReceiveDatagram(datagram.data(), datagram.size(), 0);
        const size_t counters = (sizeCase.length - Comms::kHeaderSize) / 7;
        EXPECT_EQ(ReceivedCounters(session).size(), sizeCase.taken ? counters : 0u) << sizeCase.length;
        EXPECT_EQ(comms.GetReceivedHistory(0).size(), sizeCase.taken ? 2u : 1u) << sizeCase.length;
        comms.sent.clear();
        ASSERT_TRUE(comms.SendMessageAcknowledge(0));
        if (sizeCase.taken) {
            ASSERT_EQ(comms.sent.size(), 1u) << sizeCase.length;
            EXPECT_EQ(comms.sent.front(), (Bytes{0, 0, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0, 15})) << "ids 9 and 8 acknowledged";
        } else {
            EXPECT_TRUE(comms.sent.empty()) << sizeCase.length;
        }
    }
}

// A client takes the host's ping value into its round trip whatever the value: the mean stays a 32-bit number.
TEST_F(CommsReliabilityTest, AHostsPingOfAnyValueMovesTheClientsRoundTripWithoutOverflow) {
    const struct {
        const char* name;
        int32_t rtt;
        std::array<uint8_t, 4> value;
        int32_t moved;
    } cases[] = {
        {"40 ms", 500, {0, 0, 0, 40}, (500 * 90 + 40 * 10) / 100},
        {"the largest value", std::numeric_limits<int32_t>::max(), {0x7F, 0xFF, 0xFF, 0xFF},
         std::numeric_limits<int32_t>::max()},
        {"the smallest value", std::numeric_limits<int32_t>::min(), {0x80, 0, 0, 0}, std::numeric_limits<int32_t>::min()},
    };
    for (const auto& pingCase : cases) {
        tests::LinkSession client(false);
        ASSERT_TRUE(client.Link().IsDeviceConnected(0));
        client.Link().InitRtt(0, pingCase.rtt);
        Bytes ping = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 13, 0, 0, 0, 0};
        ping.insert(ping.end(), pingCase.value.begin(), pingCase.value.end());
        client.Link().ReceiveDatagram(ping.data(), ping.size(), 0);
        EXPECT_EQ(client.Link().GetDeviceRtt(0), pingCase.moved) << pingCase.name;
    }
}

// A reliable datagram that the full game queue cannot take is neither queued nor recorded (so not
// acknowledged); its resend is taken once the queue has drained, and only once.
TEST_F(CommsReliabilityTest, ADatagramTheFullQueueCannotTakeStaysUnacknowledged) {
    // Filled to the last byte with large messages, then with small ones of another type.
    Bytes large(static_cast<size_t>(MpMessageSizeTable[64]), 0);
    large[0] = 64;
    while (receiverSession.QueueGameMessage(large.data(), large.size(), 0)) {
    }
    const Bytes small = {80, 0, 0, 0, 7};
    while (receiverSession.QueueGameMessage(small.data(), small.size(), 0)) {
    }
    const Bytes datagram = ReliableFromPeer(7);
    receiver.ReceiveDatagram(datagram.data(), datagram.size(), 0);
    EXPECT_TRUE(receiver.GetReceivedHistory(0).empty());
    EXPECT_TRUE(ReceivedCounters(receiverSession).empty()) << "the queue held only the filling";
    for (int copy = 0; copy < 2; ++copy) {
        receiver.ReceiveDatagram(datagram.data(), datagram.size(), 0);
    }
    EXPECT_EQ(ReceivedCounters(receiverSession), std::vector<int32_t>{7});
}

} // namespace

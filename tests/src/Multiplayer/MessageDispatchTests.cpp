// The receiving half of a session: datagrams split into messages by the size table and queued with their
// sender, the queue's room, every message handed to the session's or the game's side in the order it came;
// and the frame's broadcast packet leaving as one datagram.
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageSizeTable.h"

#include "tests/src/Multiplayer/LoopbackSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tests {
namespace {

// A session that notes what reaches its own (base) handler: {type, size, device}.
class RecordingSession : public LoopbackSession {
public:
    explicit RecordingSession(bool hosting)
        : LoopbackSession(hosting, std::make_shared<LoopbackWire>(), std::make_shared<LoopbackWire>()) {}
    void HandleBaseMessages(uint8_t type, const uint8_t* /*message*/, size_t size, int32_t device) override {
        base.push_back({type, static_cast<int32_t>(size), device});
    }
    // The queued messages' {type, size}, draining the queue.
    std::vector<std::vector<int32_t>> Drain() {
        std::vector<std::vector<int32_t>> queued;
        size_t size = 0;
        int32_t device = -1;
        while (const uint8_t* message = PopGameMessage(size, device)) {
            queued.push_back({message[0], static_cast<int32_t>(size), device});
        }
        return queued;
    }
    // The datagram's messages after a blank header, as device 3 sent them.
    void Receive(const std::vector<uint8_t>& messages) {
        std::vector<uint8_t> datagram(Comms::kHeaderSize, 0);
        datagram.insert(datagram.end(), messages.begin(), messages.end());
        GetComms()->ReceiveDatagram(*this, datagram.data(), datagram.size(), 3);
    }

    std::vector<std::vector<int32_t>> base;
};

TEST(MessageDispatchTest, ADatagramSplitsIntoItsWholeMessagesUntilTheFirstBadOne) {
    const struct {
        const char* what;
        std::vector<uint8_t> messages;
        std::vector<std::vector<int32_t>> queued;
    } cases[] = {
        {"two fixed-size messages", {80, 0, 0, 0, 7, 81, 0, 0, 0, 9, 2}, {{80, 5, 3}, {81, 6, 3}}},
        {"a variable message by its own length", {24, 0, 5, 0xAA, 0xBB, 80, 0, 0, 0, 7}, {{24, 5, 3}, {80, 5, 3}}},
        {"the second cut short", {80, 0, 0, 0, 7, 81, 0, 0}, {{80, 5, 3}}},
        {"a variable length past the end", {80, 0, 0, 0, 7, 24, 0, 9, 1}, {{80, 5, 3}}},
        {"type 0 first", {0, 80, 0, 0, 0, 7}, {}},
        {"a type above 164", {165, 80, 0, 0, 0, 7}, {}},
        {"a variable length of 0", {24, 0, 0, 80, 0, 0, 0, 7}, {}},
        {"a negative variable length", {24, 0x80, 0, 80, 0, 0, 0, 7}, {}},
        {"a variable length cut off", {24, 0}, {}},
        {"a variable length of 2, shorter than its own head", {80, 0, 0, 0, 7, 24, 0, 2, 80, 0, 0, 0, 7}, {{80, 5, 3}}},
        {"a variable length of 1", {24, 0, 1, 80, 0, 0, 0, 7}, {}},
        {"the transport's own acknowledgement skipped", {15, 80, 0, 0, 0, 7}, {{80, 5, 3}}},
    };
    for (const auto& c : cases) {
        RecordingSession session(true);
        session.Receive(c.messages);
        EXPECT_EQ(session.Drain(), c.queued) << c.what;
    }
    // A datagram shorter than its header carries nothing.
    RecordingSession session(true);
    const uint8_t shortDatagram[12] = {};
    session.GetComms()->ReceiveDatagram(session, shortDatagram, sizeof shortDatagram, 3);
    EXPECT_TRUE(session.Drain().empty());
}

// The queue grows once when full and refuses what even the grown room cannot take; drained, it is back at its
// first room.
TEST(MessageDispatchTest, TheQueueGrowsOnceAndShrinksBackWhenDrained) {
    RecordingSession session(true);
    std::vector<uint8_t> large(static_cast<size_t>(MpMessageSizeTable[64]), 0);
    large[0] = 64;
    int queued = 0;
    while (session.QueueGameMessage(large.data(), large.size(), 2)) {
        ++queued;
    }
    // Records of 8 + 1026 bytes: 73 leave the 11 bytes the room check keeps spare in 75776, a 74th would not.
    EXPECT_EQ(queued, 73);
    EXPECT_EQ(session.GetQueueCapacity(), MpManager::kGrownMessageQueueCapacity);
    EXPECT_EQ(session.Drain().size(), static_cast<size_t>(queued));
    EXPECT_EQ(session.GetQueueCapacity(), MpManager::kMessageQueueCapacity);
    EXPECT_FALSE(session.QueueGameMessage(nullptr, 5, 2));
    EXPECT_TRUE(session.Drain().empty());
}

// The session's own numbers and the reserved ones reach the session's handler with their sender; 35 is dropped
// unread; the others go to the game's handlers.
TEST(MessageDispatchTest, SessionAndReservedNumbersGoToTheSessionsHandler) {
    RecordingSession session(false);
    std::vector<uint8_t> messages = {4, 17, 36, 0, 35, 0, 0, 0, 0, 0, 157};
    messages.insert(messages.end(), 24, 0);
    messages.insert(messages.end(), {80, 0, 0, 0, 7, 12, 2});
    session.Receive(messages);
    session.HandleincomingMessages();
    EXPECT_EQ(session.base,
              (std::vector<std::vector<int32_t>>{{4, 1, 3}, {17, 1, 3}, {36, 2, 3}, {157, 25, 3}, {12, 2, 3}}));
    EXPECT_TRUE(session.Drain().empty()) << "one pass handles everything that came";
}

// The frame's broadcast packet leaves reliably as one datagram after a header; a packet larger than a datagram
// keeps its whole messages that fit; an empty packet sends nothing.
TEST(MessageDispatchTest, TheBroadcastPacketLeavesAsOneDatagram) {
    auto toClient = std::make_shared<LoopbackWire>();
    auto toHost = std::make_shared<LoopbackWire>();
    LoopbackSession host(true, toClient, toHost);
    host.MP_SendCommandsMessage();
    EXPECT_TRUE(toClient->empty());

    for (int32_t value = 0; value < 500; ++value) {
        host.MP_SendServerResume(value);
    }
    host.MP_SendCommandsMessage();
    ASSERT_EQ(toClient->size(), 1u);
    const std::vector<uint8_t>& datagram = toClient->front();
    const size_t whole = (Comms::kLargestDatagram - Comms::kHeaderSize) / GameMpManager::kResumeMessageSize;
    EXPECT_EQ(datagram.size(), Comms::kHeaderSize + whole * GameMpManager::kResumeMessageSize);
    EXPECT_EQ(datagram[0], 1) << "reliable";

    RecordingSession client(false);
    client.GetComms()->ReceiveDatagram(client, datagram.data(), datagram.size(), 0);
    const std::vector<std::vector<int32_t>> queued = client.Drain();
    ASSERT_EQ(queued.size(), whole);
    EXPECT_EQ(queued.front(), (std::vector<int32_t>{GameMpManager::kMessageResume, 5, 0}));
}

} // namespace
} // namespace tests

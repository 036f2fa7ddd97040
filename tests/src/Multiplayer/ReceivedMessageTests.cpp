// Every received game message passes the message index: who may send it, whose player it may name, what the host
// passes on while it handles it, and which handler applies it.
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageIndex.h"
#include "Multiplayer/MessageWords.h"

#include "tests/src/Multiplayer/ChatFixture.h"
#include "tests/src/Multiplayer/ForwardingHost.h"
#include "tests/src/Multiplayer/LoopbackSession.h"
#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using tests::Bytes;
using tests::ForwardingHost;
namespace mi = message_index;

// Message 100: the player id, the target id, six floats.
Bytes RagdollStart(uint8_t player, uint16_t target, float first) {
    // The message takes 28 bytes: four for the type, the player and the two-byte target, then six
    // floats of four bytes each at offsets 4, 8 and so on up to 24.
    Bytes message(28, 0);
    message[0] = 100;
    message[1] = player;
    message_words::PutHalf(message.data() + 2, target);
    // The caller sets just the first float. With a NaN passed in, the other fields stay valid, so
    // a refusal can come from nothing but that value.
    for (int i = 0; i < 6; ++i) {
        message_words::PutFloat(message.data() + 4 + 4 * i, i == 0 ? first : 1.0f);
    }
    return message;
}

// Compares picked index entries with hand-written rows, counts the game's numbers over the whole
// index, then reads the acting player out of sample messages. Changing an entry listed here means
// changing its row too, and the relay cases of the next test rest on the same rules.
TEST(ReceivedMessageTest, TheIndexSaysHowEachNumberIsDispatchedSentAndRelayed) {
    const struct {
        uint8_t type;
        mi::EDispatch dispatch;
        mi::ESender sender;
        mi::ERelay relay;
    } cases[] = {
        {1, mi::EDispatch::TRANSPORT, mi::ESender::TRANSPORT, mi::ERelay::NONE},
        {8, mi::EDispatch::SESSION, mi::ESender::SERVER, mi::ERelay::NONE},
        {16, mi::EDispatch::GAME, mi::ESender::SERVER, mi::ERelay::NONE},
        {17, mi::EDispatch::SESSION, mi::ESender::CLIENT, mi::ERelay::NONE},
        {21, mi::EDispatch::GAME, mi::ESender::SERVER, mi::ERelay::NONE},
        {35, mi::EDispatch::IGNORED, mi::ESender::NOBODY, mi::ERelay::NONE},
        {36, mi::EDispatch::SESSION, mi::ESender::NOBODY, mi::ERelay::NONE},
        {86, mi::EDispatch::GAME, mi::ESender::EITHER, mi::ERelay::BROADCAST_IF_VEHICLE},
        {91, mi::EDispatch::GAME, mi::ESender::EITHER, mi::ERelay::ALL_BUT_SENDER_AND_HOST},
        {100, mi::EDispatch::GAME, mi::ESender::NOBODY, mi::ERelay::ALL_BUT_FIRST_FIELD},
        {106, mi::EDispatch::GAME, mi::ESender::EITHER, mi::ERelay::ALL_BUT_LAST_FIELD},
        {107, mi::EDispatch::GAME, mi::ESender::EITHER, mi::ERelay::ALL_BUT_SENDER},
        {130, mi::EDispatch::GAME, mi::ESender::EITHER, mi::ERelay::ALL_BUT_SENDER},
        {149, mi::EDispatch::GAME, mi::ESender::CLIENT, mi::ERelay::BROADCAST},
        {152, mi::EDispatch::GAME, mi::ESender::EITHER, mi::ERelay::ALL_BUT_FIRST_FIELD},
        {153, mi::EDispatch::GAME, mi::ESender::SERVER, mi::ERelay::NONE},
        {157, mi::EDispatch::SESSION, mi::ESender::NOBODY, mi::ERelay::NONE},
        {161, mi::EDispatch::GAME, mi::ESender::CLIENT, mi::ERelay::TO_FIRST_FIELD},
        {162, mi::EDispatch::GAME, mi::ESender::EITHER, mi::ERelay::ALL_IF_SECOND_FIELD_SMALL},
        {164, mi::EDispatch::GAME, mi::ESender::EITHER, mi::ERelay::ALL_BUT_SENDER_AND_HOST},
    };
    for (const auto& c : cases) {
        const mi::SEntry& entry = mi::Get(c.type);
        // The type is a uint8_t, which a stream prints as a character, so it is widened to an int
        // to make a failure show the message number.
        EXPECT_EQ(entry.dispatch, c.dispatch) << int{c.type};
        EXPECT_EQ(entry.sender, c.sender) << int{c.type};
        EXPECT_EQ(entry.relay, c.relay) << int{c.type};
    }
    // 165 numbers: 0..15, 17, 22 reserved ones and 35 are not the game's; the other 125 each have a handler slot.
    int game = 0;
    // The expected count follows from the groups named above: 16 + 1 + 22 + 1 = 40 numbers are not
    // the game's, and 165 - 40 = 125.
    for (int type = 0; type < kMessageTypeCount; ++type) {
        game += mi::Get(static_cast<uint8_t>(type)).dispatch == mi::EDispatch::GAME ? 1 : 0;
    }
    EXPECT_EQ(game, 125);
    EXPECT_STREQ(mi::Get(164).name, "XP level");

    // The byte that names the acting player.
    const struct {
        // The place of the acting player differs by message: 34 has it in byte 1, 105 and 146 in
        // byte 2, 106 in its last byte, and 137 in the high half of a byte, so 0x62 gives 6. A
        // result of -1 means no actor: 21 yields none, and a 34 cut down to its type byte has none
        // to read.
        Bytes message;
        int32_t actor;
    } actors[] = {
        {{34, 5, 0, 0, 0, 1}, 5},
        {{105, 2, 7, 0}, 7},
        {{106, 0, 0, 0, 9, 1, 4}, 4},
        {{130, 0, 3, 0, 0, 0, 1}, 3},
        {{137, 0x62}, 6},
        {{146, 1, 8}, 8},
        {{21, 1, 2, 0, 0, 0, 0}, -1},
        {{34}, -1},
    };
    for (const auto& a : actors) {
        const mi::SEntry& entry = mi::Get(a.message[0]);
        // The size goes along with the bytes because the lone type byte of the last row must give
        // -1 and not a read past its end.
        EXPECT_EQ(mi::ReadActor(entry, a.message.data(), a.message.size()), a.actor) << int{a.message[0]};
    }
}

// The host's view: players 0 (its own), 1 on device 1, 3 on device 2 are active. What each message leaves in the
// broadcast packet and in the packets of players 0, 1 and 3, and the line it logs.
TEST(ReceivedMessageTest, TheHostRelaysAsTheIndexSaysAndRefusesSpoofedOrWrongWayMessages) {
    // Player 1 in bytes 1 and 2, chat number 9 in the last four, high byte first. The spoofed row
    // changes byte 2 alone, the row with chat number 10 the last byte alone.
    const Bytes chat = {130, 0, 1, 0, 0, 0, 9};
    const Bytes elevatorIn = {149, 1, 0, 0, 0, 42};
    const Bytes elevatorOut = {150, 1};
    const Bytes ragdoll = RagdollStart(1, 255, 0.5f);
    const Bytes xp = {164, 1, 0, 0, 0, 12};
    // The acting player is the last byte, 1, so the relay leaves out player 1 and passes the
    // message on unchanged to the others.
    const Bytes interact = {106, 0, 0, 0, 77, 0, 1};
    const struct {
        const char* what;
        // Device 1 speaks for player 1 and device 2 for player 3, so a spoofed row is one where
        // the device and the named player disagree. The short 16 comes from device 0, because from
        // a client's device a host message is ignored, as 21 is, and its length would go untested.
        int32_t device;
        // Some rows sit at the edge of a rule: 162 goes to everybody with kind 9, to nobody but
        // without complaint with kind 10, and is refused with kind 99, while 161 is refused at
        // kind 9 already. In the 154 row the bytes 0, 0, 0xC0, 0x7F from byte 2 on are a float
        // stored low byte first, 0x7FC00000, which is a NaN.
        Bytes messages;
        // The broadcast packet and the players' packets are separate outputs: a relayed 149 fills
        // the first and leaves the others empty, while a 162 for everybody is written into each
        // player's packet and leaves the broadcast empty.
        Bytes broadcast;
        std::vector<Bytes> packets; // players 0, 1, 3
        std::string log;
    } cases[] = {
        {"130 to the others, the host's own packet included", 1, chat, {}, {chat, {}, chat}, ""},
        {"130 with a number the phrase table lacks", 1, {130, 0, 1, 0, 0, 0, 10}, {}, {{}, {}, {}},
         "HandleincomingMessages: message 130 carries a chat number not in the phrase table 10, refused\n"},
        {"162 of kind 99", 2, {162, 3, 99}, {}, {{}, {}, {}},
         "HandleincomingMessages: message 162 carries consumable kind 99, refused\n"},
        {"154 with a NaN", 2, {154, 3, 0, 0, 0xC0, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0}, {}, {{}, {}, {}},
         "HandleincomingMessages: message 154 carries a value that is not a number at byte 2, refused\n"},
        {"161 of kind 9", 1, {161, 1, 9}, {}, {{}, {}, {}},
         "HandleincomingMessages: message 161 carries consumable kind 9, refused\n"},
        {"130 naming another sender", 1, {130, 0, 3, 0, 0, 0, 9}, {}, {{}, {}, {}},
         "HandleincomingMessages: message 130 (quick chat) names player 3, not the sender's 1: refused\n"},
        {"34 from device 2 naming player 5", 2, {34, 5, 0, 0, 0, 1}, {}, {{}, {}, {}},
         "HandleincomingMessages: message 34 (weapon switch) names player 5, not the sender's 3: refused\n"},
        {"21 from a client", 1, {21, 1, 3, 0, 10, 0, 0}, {}, {{}, {}, {}},
         "HandleincomingMessages: host message 21 from device 1 ignored\n"},
        {"149 then 150, in order", 1, {149, 1, 0, 0, 0, 42, 150, 1}, {149, 1, 0, 0, 0, 42, 150, 1}, {{}, {}, {}}, ""},
        {"100 to all but its first field's player", 1, ragdoll, {}, {ragdoll, {}, ragdoll}, ""},
        {"100 with a NaN", 1, RagdollStart(1, 255, std::numeric_limits<float>::quiet_NaN()), {}, {{}, {}, {}},
         "HandleincomingMessages: message 100 carries a value that is not a number, refused\n"},
        {"164 to all but the sender and the host", 1, xp, {}, {{}, {}, xp}, ""},
        {"161 back to its player", 1, {161, 1, 2}, {}, {{}, {161, 1, 2}, {}}, ""},
        {"162 of a small kind to everybody", 2, {162, 3, 9}, {}, {{162, 3, 9}, {162, 3, 9}, {162, 3, 9}}, ""},
        {"162 of kind 10", 2, {162, 3, 10}, {}, {{}, {}, {}}, ""},
        {"86 of a vehicle the match does not have", 1, {86, 1, 0, 255}, {}, {{}, {}, {}},
         "[vehicle] message 86 refused: no listed vehicle of that index\n"},
        {"106 to all but its last field's player", 1, interact, {}, {interact, {}, interact}, ""},
        {"35 dropped unread", 1, {35, 1, 2, 3, 4, 5}, {}, {{}, {}, {}}, ""},
        {"36 is unknown", 1, {36, 1}, {}, {{}, {}, {}}, "HandleBaseMessages: Message unknown type 36\n"},
        {"16 cut short", 0, {16, 1, 2, 3, 4}, {}, {{}, {}, {}},
         "HandleincomingMessages: message 16 (start loading) cut short, refused\n"},
    };
    // The quick-chat phrases hold chat number 9.
    tests::ChatTextHost texts;
    // Number 10 must stay out of this table, since one case expects it to be refused.
    texts.ids = {{"STR_CHAT_HELLO", 9}};
    const CComponentMPChatInfo phrases = tests::ChatPhrases();
    for (const auto& c : cases) {
        // A new sink and a new host per case keep the relayed bytes and log lines of one case out
        // of the next one's comparisons.
        vantor::testing::ScopedCapturingLogSink log;
        ForwardingHost host;
        // The host is given the table's address, so the table is declared outside the loop and
        // outlives each host.
        host.SetManagerData(GameMpManager::kChatTemplateId, CComponentMPChatInfo::kTypeId, &phrases);
        host.ResetOutgoingPacket();
        // The messages of one datagram, split as the receive parser splits them.
        size_t at = 0;
        while (at < c.messages.size()) {
            // The size is asked for what is left of the datagram. A size of zero or less takes the
            // whole rest and a larger one is clamped to it, so each round consumes at least one
            // byte and the loop ends. The short 16 is thus queued with the five bytes it has.
            const int32_t size = GetMessageSize(c.messages.data() + at, c.messages.size() - at);
            const size_t taken = size > 0 ? std::min(static_cast<size_t>(size), c.messages.size() - at)
                                          : c.messages.size() - at;
            host.QueueGameMessage(c.messages.data() + at, taken, c.device);
            at += taken;
        }
        host.HandleincomingMessages();
        EXPECT_EQ(host.GetBroadcastPacket(), c.broadcast) << c.what;
        EXPECT_EQ(host.Packet(0), c.packets[0]) << c.what;
        EXPECT_EQ(host.Packet(1), c.packets[1]) << c.what;
        // The third expected packet belongs to player 3, as no player 2 is active.
        EXPECT_EQ(host.Packet(3), c.packets[2]) << c.what;
        // A case without an expected line must still log no refusal and no unknown type. Other
        // lines are allowed, so the sink need not be empty.
        if (!c.log.empty()) {
            EXPECT_TRUE(log->contains(c.log)) << c.what;
        } else {
            for (const auto& line : log->messages) {
                EXPECT_EQ(line.text.find("refused"), std::string::npos) << c.what << ": " << line.text;
                EXPECT_EQ(line.text.find("unknown"), std::string::npos) << c.what << ": " << line.text;
            }
        }
    }
}

// A client takes the host's messages from device 0 only, and trusts the player ids they name.
TEST(ReceivedMessageTest, AClientTakesHostMessagesFromTheHostAlone) {
    vantor::testing::ScopedCapturingLogSink log;
    tests::LoopbackSession client(false, std::make_shared<tests::LoopbackWire>(), std::make_shared<tests::LoopbackWire>());
    // After the type come two four-byte numbers, high byte first: 7 hits and 9 volleys.
    const Bytes shots = {153, 0, 0, 0, 7, 0, 0, 0, 9};
    // The result is dropped: the call is there so that player 1 has a record, because the checks
    // below dereference what FindPlayer returns.
    client.GetPlayer(1);
    client.QueueGameMessage(shots.data(), shots.size(), 2);
    client.HandleincomingMessages();
    EXPECT_TRUE(log->contains("HandleincomingMessages: host message 153 from device 2 ignored\n"));
    EXPECT_EQ(client.FindPlayer(1)->hitCount, 0);
    // The same bytes again, so the device is the one difference between the ignored message and
    // the applied one.
    client.QueueGameMessage(shots.data(), shots.size(), 0);
    client.HandleincomingMessages();
    EXPECT_EQ(client.FindPlayer(1)->hitCount, 7);
    EXPECT_EQ(client.FindPlayer(1)->volleyCount, 9);

    // A number without a handler yet is logged once, however often it comes.
    const Bytes powerHit = {62, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3};
    for (int i = 0; i < 3; ++i) {
        client.QueueGameMessage(powerHit.data(), powerHit.size(), 0);
    }
    client.HandleincomingMessages();
    int lines = 0;
    for (const auto& line : log->messages) {
        // Whole lines are compared, so the earlier line about device 2 in the same sink does not
        // count.
        lines += line.text == "HandleincomingMessages: no handler for message 62 (power hit)\n" ? 1 : 0;
    }
    EXPECT_EQ(lines, 1);
}

// The position time of a pass is the last message 83's, and every pass starts without one.
TEST(ReceivedMessageTest, ThePositionTimeLastsOnePass) {
    ForwardingHost host;
    EXPECT_EQ(host.GetCurrentPositionTime(), -1);
    host.QueueGameMessage(Bytes{83, 0, 0, 1, 0}.data(), 5, 1);
    // Bytes 1 to 4 hold the time, high byte first: 256 in the first message and 2 * 256 = 512 in
    // this one, which lets the check tell the last from the first.
    host.QueueGameMessage(Bytes{83, 0, 0, 2, 0}.data(), 5, 1);
    host.HandleincomingMessages();
    EXPECT_EQ(host.GetCurrentPositionTime(), 512);
    // A pass with nothing queued drops the 512 and goes back to -1, the value for no time.
    host.HandleincomingMessages();
    EXPECT_EQ(host.GetCurrentPositionTime(), -1);
}

// Message 164 sets the XP level of the player's details; an id that no details record holds changes nothing.
TEST(ReceivedMessageTest, AnXpLevelReachesThePlayersDetails) {
    vantor::testing::ScopedCapturingLogSink log;
    ForwardingHost host;
    host.Receive(1, {164, 1, 0, 0, 0, 12});
    EXPECT_EQ(host.GetXpLevel(1), 12);
    // Calls the handler directly. Sent from device 1, a message naming player 7 would be refused
    // as spoofed, and the handler's own answer to an unknown id would not be seen.
    EXPECT_FALSE(host.HandleXpLevelMessage(Bytes{164, 7, 0, 0, 0, 3}.data(), 6));
    EXPECT_TRUE(log->contains("GameMpManager::SetXpLevelInPlayerDetails player 7 not found\n"));
    EXPECT_EQ(host.GetXpLevel(7), 0);
}

} // namespace

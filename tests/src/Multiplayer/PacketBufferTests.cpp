/*
 * Checks the bytes UDPPacket writes and what GamePacketReader makes of them, including what
 * happens at size limits. A packet starts with a 13-byte header; messages follow as a type byte, a
 * two-byte length for variable types, then the fields. The writing tests add a header, write the
 * fields, call EndMessage and compare the whole buffer. The reading tests start behind the 13
 * bytes. Both sides report a failed access through HasOverflow, so the tests check that flag along
 * with the values.
 */
#include "Multiplayer/MessageSizeTable.h"
#include "Multiplayer/PacketBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// GetSize counts the 13 header bytes too, so a result compares directly with Join(Header(), ...).
Bytes Written(const UDPPacket& packet) {
    return Bytes(packet.GetBuffer(), packet.GetBuffer() + packet.GetSize());
}

Bytes Header() {
    return Bytes(13, 0);
}

Bytes Join(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Bytes worked out by hand from the wire format, not from the writer.
TEST(PacketBufferTest, WritesTheWireBytes) {
    {
        UDPPacket discover(MpMessageSizeTable[1]);
        discover.AddMessageHeader(1);
        // 179460136 is 0x0ab25828, and integers go out with the high byte first: 0a b2 58 28.
        discover.WriteInt(179460136);
        discover.EndMessage();
        EXPECT_EQ(Written(discover), Join(Header(), {0x01, 0x0a, 0xb2, 0x58, 0x28}));
    }
    {
        UDPPacket ping(MpMessageSizeTable[13]);
        ping.AddMessageHeader(13);
        ping.WriteInt(2);
        ping.WriteInt(40);
        ping.EndMessage();
        EXPECT_EQ(Written(ping), Join(Header(), {0x0d, 0, 0, 0, 2, 0, 0, 0, 0x28}));
    }
    {
        UDPPacket variable(kVariableMessageSize);
        variable.AddMessageHeader(2);
        variable.WriteByte(0xaa);
        variable.WriteByte(0xbb);
        variable.EndMessage();
        // The length counts the type byte and itself: 1 + 2 + 2 payload bytes = 5. With the header
        // that gives a size of 18.
        EXPECT_EQ(Written(variable), Join(Header(), {0x02, 0x00, 0x05, 0xaa, 0xbb}));
        EXPECT_EQ(variable.GetSize(), 18);
    }
    {
        uint8_t buffer[13 + 4] = {};
        // The size argument leaves out the 13 header bytes, so the buffer must be that much
        // larger.
        UDPPacket floats(buffer, 4);
        floats.WriteFloat(1.0f);
        // 1.0f is 0x3f800000, and here the low byte comes first, unlike the integers.
        EXPECT_EQ(Bytes(buffer + 13, buffer + 17), (Bytes{0x00, 0x00, 0x80, 0x3f}));
        EXPECT_FALSE(floats.HasOverflow());
    }
}

TEST(PacketBufferTest, TwoVariableMessagesEachCarryTheirLength) {
    UDPPacket packet(kVariableMessageSize);
    packet.AddMessageHeader(2);
    packet.WriteByte(1);
    packet.AddMessageHeader(3);
    packet.WriteInt(7);
    packet.EndMessage();
    // The first length is complete (1 + 2 + 1 = 4) although EndMessage is called only once, after
    // the second message.
    EXPECT_EQ(Written(packet), Join(Header(), {0x02, 0x00, 0x04, 0x01, 0x03, 0x00, 0x07, 0, 0, 0, 7}));
}

TEST(PacketBufferTest, WritesStopAtTheEdges) {
    // Type 4 is one byte: the packet holds the header and the type, nothing more.
    UDPPacket single(1);
    single.AddMessageHeader(4);
    EXPECT_FALSE(single.HasOverflow());
    single.WriteByte(9);
    EXPECT_TRUE(single.HasOverflow());
    // The refused byte does not move the position: it stays at 13 + 1 = 14.
    EXPECT_EQ(single.GetPosition(), 14);

    UDPPacket largest(kVariableMessageSize);
    // 2035 bytes and the 13-byte header fill 2048 exactly, so one more byte must overflow.
    const std::vector<uint8_t> payload(2035, 0x5a);
    largest.WriteBytes(payload.data(), 2035);
    EXPECT_FALSE(largest.HasOverflow());
    largest.WriteByte(1);
    EXPECT_TRUE(largest.HasOverflow());

    UDPPacket empty(kVariableMessageSize);
    // A string of length 0 is refused and sets the flag.
    empty.WriteString("", 0);
    EXPECT_TRUE(empty.HasOverflow());

    // A variable header needs three free bytes; with two it writes nothing.
    uint8_t buffer[13 + 2] = {};
    UDPPacket tight(buffer, 2);
    tight.AddMessageHeader(2);
    EXPECT_TRUE(tight.HasOverflow());
    EXPECT_EQ(tight.GetPosition(), 13);

    // The flag is sticky: a later write that fits still writes but never clears it.
    tight.WriteByte(1);
    EXPECT_TRUE(tight.HasOverflow());

    UDPPacket finished(MpMessageSizeTable[13]);
    finished.AddMessageHeader(13);
    finished.EndMessage();
    // Nothing can be appended after EndMessage, even though this message had room for two
    // integers, as the ping case above shows.
    finished.WriteInt(1);
    EXPECT_TRUE(finished.HasOverflow());

    uint8_t big[2048] = {};
    EXPECT_TRUE(UDPPacket(big, 2036).HasOverflow());
    EXPECT_FALSE(UDPPacket(big, 2035).HasOverflow());
    EXPECT_TRUE(GamePacket(1025).HasOverflow());
}

TEST(PacketBufferTest, ReadsBackWhatWasWritten) {
    UDPPacket packet(kVariableMessageSize);
    packet.AddMessageHeader(3);
    packet.WriteByte(200);
    // 0xbeef is above 0x7fff, so it reads back equal only if ReadShort does not sign-extend.
    packet.WriteShort(0xbeef);
    packet.WriteInt(-5);
    packet.WriteFloat(-0.15625f);
    packet.WriteString("vesk", 4);
    packet.EndMessage();
    ASSERT_FALSE(packet.HasOverflow());

    GamePacketReader reader(packet.GetBuffer() + 13, packet.GetSize() - 13);
    // For a variable type this also steps over the two length bytes, as the next read already
    // returns the first field.
    EXPECT_EQ(reader.ReadMessageType(), 3);
    EXPECT_EQ(reader.ReadByte(), 200);
    EXPECT_EQ(reader.ReadShort(), 0xbeef);
    EXPECT_EQ(reader.ReadInt(), -5);
    EXPECT_EQ(reader.ReadFloat(), -0.15625f);
    // A string's length is a single byte, so 255 bytes hold the longest one.
    uint8_t text[255] = {};
    int32_t length = 0;
    EXPECT_EQ(reader.ReadString(text, length), 4);
    EXPECT_EQ(std::memcmp(text, "vesk", 4), 0);
    EXPECT_FALSE(reader.HasOverflow());

    // The variable size taken from the message's own first bytes.
    const uint8_t own[] = {0x00, 0x04, 0x11, 0x22};
    GamePacketReader sized(own, kVariableMessageSize);
    EXPECT_EQ(sized.GetSize(), 4);
    EXPECT_FALSE(sized.HasOverflow());
}

TEST(PacketBufferTest, ReadsRefuseWhatIsNotThere) {
    const uint8_t bytes[] = {1, 2, 3};
    GamePacketReader shortInt(bytes, 3);
    // Four bytes are needed and three are there: the read gives 0 and consumes nothing.
    EXPECT_EQ(shortInt.ReadInt(), 0);
    EXPECT_TRUE(shortInt.HasOverflow());
    EXPECT_EQ(shortInt.GetPosition(), 0);

    // A string whose length byte promises more than is there copies nothing.
    const uint8_t cut[] = {5, 'a', 'b'};
    GamePacketReader string(cut, 3);
    uint8_t text[255] = {};
    // Starting at -1 shows that a failed read really sets the length to 0.
    int32_t length = -1;
    EXPECT_EQ(string.ReadString(text, length), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(text[0], 0);
    EXPECT_TRUE(string.HasOverflow());

    std::vector<uint8_t> large(1025, 1);
    GamePacketReader tooLarge(large.data(), 1025);
    EXPECT_TRUE(tooLarge.HasOverflow());
    // The data is all ones, so this 0 shows that a reader with a refused size does not touch it.
    EXPECT_EQ(tooLarge.ReadByte(), 0);

    // A size of 2 covers just the length field itself and is refused.
    const uint8_t tiny[] = {0x00, 0x02, 0x00};
    EXPECT_TRUE(GamePacketReader(tiny, kVariableMessageSize).HasOverflow());
    // 0xfff0 is -16 as a signed 16-bit value and 65520 as an unsigned one; neither is accepted.
    const uint8_t negative[] = {0xff, 0xf0, 0x00};
    EXPECT_TRUE(GamePacketReader(negative, kVariableMessageSize).HasOverflow());
}

TEST(PacketBufferTest, ATruncatedSecondMessageReadsAsOverflowTheFirstKept) {
    UDPPacket packet(kVariableMessageSize);
    packet.AddMessageHeader(13);
    packet.WriteInt(4);
    packet.WriteInt(9);
    packet.AddMessageHeader(13);
    packet.WriteInt(5);
    packet.WriteInt(10);
    packet.EndMessage();
    // The datagram is cut three bytes into the second message's last field.
    const uint8_t* messages = packet.GetBuffer() + 13;
    // Two messages of 9 bytes make 18, so cut is 17 and the second reader gets 8: the type, one
    // whole integer and three bytes of the next.
    const int32_t cut = packet.GetSize() - 13 - 1;
    GamePacketReader first(messages, 9);
    EXPECT_EQ(first.ReadMessageType(), 13);
    EXPECT_EQ(first.ReadInt(), 4);
    EXPECT_EQ(first.ReadInt(), 9);
    EXPECT_FALSE(first.HasOverflow());
    GamePacketReader second(messages + 9, cut - 9);
    EXPECT_EQ(second.ReadMessageType(), 13);
    EXPECT_EQ(second.ReadInt(), 5);
    // A 0 can also be a genuine value; only HasOverflow tells the two apart.
    EXPECT_EQ(second.ReadInt(), 0);
    EXPECT_TRUE(second.HasOverflow());
}

} // namespace

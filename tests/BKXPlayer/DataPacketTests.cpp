/*
 * Checks how packet fields are laid out as bytes and read back, for DataPacketLobby and
 * DefaultDataPacket. Writing tests add fields and compare the raw buffer, while reading tests load
 * bytes with setData and take fields from a cursor that moves forward. A lobby packet starts with
 * two length bytes that do not count themselves, so a buffer is handed to a receiver from offset
 * 2. Success and failure show in return values, which the tests check together with the cursor and
 * the output arguments.
 */
#include "BKXPlayer/src/Online/DataPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the half-open range [from, to) without checking it, so the caller must stay inside the
// written bytes. Reading them as uint8_t keeps a value such as 0x86 positive where char is signed.
std::vector<uint8_t> BytesOf(const DataPacket& packet, int from, int to) {
    const auto* start = reinterpret_cast<const uint8_t*>(packet.getBuffer());
    return std::vector<uint8_t>(start + from, start + to);
}

TEST(DataPacketTest, ALobbyMessageCarriesItsLengthHeaderAndType) {
    DataPacketLobby packet;
    packet.InitMessage(134);
    packet.finalize();
    EXPECT_EQ(packet.getLength(), 8);
    // The length 0x0006 counts what follows it: the header bytes 1 and 2, then the type 134 as a
    // four-byte big-endian 0x00000086. With the two length bytes that makes 8.
    EXPECT_EQ(BytesOf(packet, 0, 8), (std::vector<uint8_t>{0x00, 0x06, 0x01, 0x02, 0x00, 0x00, 0x00, 0x86}));

    // Received without its two length bytes, it reads back from the header bytes.
    DataPacketLobby received;
    received.setData(packet.getBuffer() + 2, 6);
    char header = 0;
    EXPECT_EQ(received.getByte(header), 1);
    EXPECT_EQ(received.getByte(header), 1);
    EXPECT_EQ(received.GetMessageType(), 134);
}

TEST(DataPacketTest, FieldsHaveTheirFixedEncodings) {
    struct Case {
        const char* name;
        void (*write)(DataPacketLobby&);
        std::vector<uint8_t> bytes;
    };
    // Empty input is not treated alike. A null blob succeeds and writes a zero length, whatever
    // size was passed, but an empty short string returns 0 and writes nothing at all.
    const Case cases[] = {
        {"addShort(-1)", [](DataPacketLobby& p) { p.addShort(-1); }, {0xFF, 0xFF}},
        {"addIntLE(1)", [](DataPacketLobby& p) { p.addIntLE(1); }, {0x01, 0x00, 0x00, 0x00}},
        {"addInt(0x01020304)", [](DataPacketLobby& p) { p.addInt(0x01020304); }, {0x01, 0x02, 0x03, 0x04}},
        {"addBlob(null, 5)", [](DataPacketLobby& p) { EXPECT_EQ(p.addBlob(nullptr, 5), 1); }, {0x00, 0x00}},
        {"addBlob(\"ab\", 2)", [](DataPacketLobby& p) { p.addBlob("ab", 2); }, {0x00, 0x02, 'a', 'b'}},
        {"addShortLenString(\"\", 0)", [](DataPacketLobby& p) { EXPECT_EQ(p.addShortLenString("", 0), 0); }, {}},
        {"addShortLenString(\"hey\", 3)", [](DataPacketLobby& p) { p.addShortLenString("hey", 3); },
         {0x00, 0x03, 'h', 'e', 'y'}},
        {"addQueryString(\"q=1\", 3)", [](DataPacketLobby& p) { p.addQueryString("q=1", 3); }, {'q', '=', '1'}},
    };
    for (const Case& c : cases) {
        DataPacketLobby packet;
        c.write(packet);
        // These packets are not finalized, so the comparison skips the two length bytes and ends
        // at the write position.
        EXPECT_EQ(BytesOf(packet, 2, packet.position()), c.bytes) << c.name;
    }
}

TEST(DataPacketTest, ReadsPastTheEndFailWithoutMovingTheCursor) {
    DataPacketLobby packet;
    const char body[] = {0x00, 0x05, 'a', 'b', 0x7F};
    packet.setData(body, sizeof body);
    int number = 99;
    EXPECT_EQ(packet.getInt(number), 1);
    // The shift binds tighter than the OR, giving 0x00056162, which is the first four bytes read
    // big-endian.
    EXPECT_EQ(number, 0x000561 << 8 | 'b');
    // One byte remains, too few for an int. The output is cleared to 0 instead of keeping the
    // earlier value, and the last byte can still be read afterwards.
    EXPECT_EQ(packet.getInt(number), 0);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(packet.position(), 4) << "the failing read left the cursor";
    char last = 0;
    EXPECT_EQ(packet.getByte(last), 1);
    EXPECT_EQ(last, 0x7F);

    // A blob or string longer than what remains fails after its length field.
    DataPacketLobby claims;
    claims.setData(body, sizeof body);
    std::string text;
    short length = 0;
    // The same 00 05 now serves as a length: it claims five bytes where only three follow.
    EXPECT_EQ(claims.getBlob(text, length), 0);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(length, 0);
    EXPECT_EQ(claims.position(), 2);

    const char empty[] = {0x00, 0x00};
    DataPacketLobby zero;
    zero.setData(empty, sizeof empty);
    EXPECT_EQ(zero.getBlob(text, length), 1) << "a blob of length 0 is an empty text";
    EXPECT_EQ(text, "");
    // Loading the bytes again puts the cursor back at the start, so both readers meet the same
    // zero length.
    zero.setData(empty, sizeof empty);
    EXPECT_EQ(zero.getShortLenString(text, length), 0) << "a string of length 0 is none";
}

TEST(DataPacketTest, TheDefaultPacketHoldsAtMost4096Bytes) {
    DefaultDataPacket bytes;
    for (int i = 0; i < 4096; ++i) {
        ASSERT_EQ(bytes.addByte(i), 1) << i;
    }
    EXPECT_EQ(bytes.addByte(0), 0);
    EXPECT_EQ(bytes.getLength(), 4096);

    DefaultDataPacket ints;
    // 1023 ints take 4092 bytes and the extra byte makes 4093. An int would end at 4097 and is
    // refused, while a short ends at 4095 and fits, so a refused write does not block a smaller
    // one.
    for (int i = 0; i < 1023; ++i) {
        ASSERT_EQ(ints.addInt(i), 1);
    }
    ASSERT_EQ(ints.addByte(1), 1);
    EXPECT_EQ(ints.addInt(5), 0) << "4093 bytes written: no room for 4 more";
    EXPECT_EQ(ints.addShort(5), 1);
    EXPECT_EQ(ints.getLength(), 4095);

    // The lobby packet is not held to 4096 bytes: 3000 ints take 12000, and the length field adds
    // 2.
    DataPacketLobby grows;
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(grows.addInt(i), 1);
    }
    grows.finalize();
    EXPECT_EQ(grows.getLength(), 12002);
}

TEST(DataPacketTest, StringsPacketsAndRecordsRoundTrip) {
    DefaultDataPacket plain;
    EXPECT_EQ(plain.addByteLenString("lobby", 5), 1);
    // The length counts wide characters, not bytes.
    EXPECT_EQ(plain.addByteLenWideString(L"\u00e9t\u00e9", 3), 1);
    EXPECT_EQ(plain.addShortLenString("x", 1), 0) << "the plain packet has no 16-bit strings";
    std::string text;
    unsigned char length = 0;
    // The packet is read straight after writing, with no reload, so reading starts at its first
    // string and not where writing stopped.
    ASSERT_EQ(plain.getByteLenString(text, length), 1);
    EXPECT_EQ(text, "lobby");
    std::wstring wide;
    ASSERT_EQ(plain.getByteLenWideString(wide, length), 1);
    EXPECT_EQ(wide, L"\u00e9t\u00e9");

    DataPacketLobby inner;
    inner.InitMessage(9);
    inner.finalize();
    DataPacketLobby outer;
    // The sum covers the outer packet's own two length bytes, two bytes in front of the nested
    // packet, and the eight bytes of the finalized inner one.
    EXPECT_EQ(outer.addPacket(&inner), 2 + 2 + 8);
    outer.finalize();
    DataPacketLobby read;
    read.setData(outer.getBuffer() + 2, outer.getLength() - 2);
    std::unique_ptr<DataPacket> copy;
    ASSERT_EQ(read.getPacket(copy), 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLength(), 8);

    char record[64] = {};
    int recordLength = 0;
    // The record is two bytes longer than the packet, and recordLength carries its size on to
    // deserialize.
    EXPECT_EQ(plain.serialize(record, recordLength), plain.getLength() + 2);
    DefaultDataPacket back;
    EXPECT_EQ(back.deserialize(record, recordLength), recordLength);
    EXPECT_EQ(back.getLength(), plain.getLength());
    EXPECT_EQ(back.deserialize(record, recordLength - 1), -1) << "a cut record is refused";
}

} // namespace

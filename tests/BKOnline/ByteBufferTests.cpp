/*
 * Checks the byte buffer's two positions: a write appends, a read takes all it asked for or fails
 * without moving, and a copy out of another buffer leaves that source's read position alone.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/ByteBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using BKBaseLib::ByteBuffer;

TEST(ByteBufferTest, AReadPastTheStoredBytesFailsAndMovesNothing) {
    ByteBuffer buffer;
    buffer.Write("0123456789", 10);
    EXPECT_EQ(buffer.size(), 10u);
    EXPECT_EQ(buffer.writePosition(), 10u);
    char out[11] = {};
    EXPECT_FALSE(buffer.Read(out, 11));
    EXPECT_EQ(buffer.readPosition(), 0u);
    EXPECT_TRUE(buffer.Read(out, 4));
    EXPECT_EQ(std::string(out, 4), "0123");
    EXPECT_EQ(buffer.readPosition(), 4u);
    buffer.Write(nullptr, 5);
    buffer.Write("x", 0);
    EXPECT_EQ(buffer.size(), 10u) << "null data or length 0 writes nothing";
}

TEST(ByteBufferTest, AppendFromTakesBytesFromAPositionOrTheReadPosition) {
    ByteBuffer source;
    source.Write("abcdefgh", 8);
    char skip[2];
    ASSERT_TRUE(source.Read(skip, 2));
    struct Case {
        int64_t position;
        uint32_t length;
        bool appended;
        const char* bytes;
    };
    // The source holds 8 bytes with its read position at 2. Position -1 starts there: length 3
    // gives cde, and length 7 fails since only 6 bytes remain. Position 8, the end itself, also
    // falls back to the read position and gives cd. Position 6 is within the data, but 6 + 3
    // passes 8, so nothing is appended.
    for (const Case& test : {Case{4, 3, true, "efg"}, Case{-1, 3, true, "cde"}, Case{8, 2, true, "cd"},
                             Case{6, 3, false, ""}, Case{-1, 7, false, ""}}) {
        SCOPED_TRACE(test.position);
        ByteBuffer target;
        EXPECT_EQ(target.AppendFrom(source, test.position, test.length), test.appended);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.data()), target.size()), test.bytes);
    }
    EXPECT_EQ(source.readPosition(), 2u) << "the source is not read";
    // A write of 70,000 bytes in pieces arrives whole.
    ByteBuffer large;
    const std::string piece(7000, 'z');
    for (int i = 0; i < 10; ++i) {
        large.Write(piece.data(), static_cast<uint32_t>(piece.size()));
    }
    EXPECT_EQ(large.size(), 70000u);
}

} // namespace

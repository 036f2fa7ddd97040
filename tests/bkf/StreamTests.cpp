/*
 * Checks how a stream's position and size change together, and what the stream base does when a
 * subclass adds nothing. The position tests take one object through size, advance and seek calls
 * and read both numbers back. The last test derives a class with just the required override and
 * calls the inherited transfers.
 */
#include "bkf/IOStream.h"
#include "bkf/StreamPosition.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamPosition, SeekStartsFromTheOriginThenAddsTheOffset) {
    struct Case {
        int origin;
        int offset;
        int expected; // from position 3 of size 10
    } const cases[] = {
        {0, 4, 4}, {1, 4, 7}, {2, -4, 6}, {2, 5, 15}, {7, 2, 5}, // an unknown origin counts as current
    };
    for (const Case& c : cases) {
        bkf::StreamPosition position;
        position.SetSize(10);
        position.Advance(3);
        // The size is no upper limit for a seek: origin 2 with offset 5 gives 10 + 5 = 15 and
        // still succeeds, and the size stays at 10.
        EXPECT_TRUE(position.Seek(c.offset, c.origin));
        EXPECT_EQ(position.GetPosition(), c.expected) << c.origin << " " << c.offset;
        EXPECT_EQ(position.GetSize(), 10);
    }
}

TEST(StreamPosition, AdvanceAndGrowLetsTheSizeFollow) {
    bkf::StreamPosition position;
    position.SetSize(10);
    position.Advance(8);
    EXPECT_EQ(position.AdvanceAndGrow(5), 13);
    EXPECT_EQ(position.GetSize(), 13);
    // Going back moves the position alone, 13 - 6 = 7, while the size keeps the furthest point
    // reached.
    EXPECT_EQ(position.AdvanceAndGrow(-6), 7);
    EXPECT_EQ(position.GetSize(), 13);
    EXPECT_EQ(position.Advance(0), 7);
}

TEST(Stream, TheRootTransfersNothing) {
    struct Minimal : bkf::Stream {
        void Close() override {}
    } stream;
    char buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(stream.Read(buffer, 4), 0);
    EXPECT_EQ(stream.ReadWithOffset(buffer, 4, 0), 0);
    EXPECT_EQ(stream.Write(buffer, 4), 0);
    EXPECT_FALSE(stream.ReadASync(buffer, 4, 0, nullptr, nullptr));
    EXPECT_EQ(buffer[0], 1);
}

} // namespace

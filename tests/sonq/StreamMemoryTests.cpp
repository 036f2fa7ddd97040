#include "sonq/src/StreamMemory.h"

#include "sonq/src/SonqMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using sonq::StreamCursor;
using sonq::StreamMemory;
using sonq::StreamMemoryParams;

const uint8_t kTenBytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// A cursor on a borrowed ten-byte stream, destroyed through the stream.
class TenByteCursor {
public:
    TenByteCursor() : m_params{kTenBytes, 10, 0, 0}, m_stream(&m_params), m_cursor(m_stream.CreateCursor()) {}
    ~TenByteCursor() { m_stream.DestroyCursor(m_cursor); }
    StreamCursor& operator*() { return *m_cursor; }

private:
    StreamMemoryParams m_params;
    StreamMemory m_stream;
    StreamCursor* m_cursor;
};

TEST(StreamMemory, SeeksLikeFseekAndReadsUpToTheEnd) {
    struct SeekCase {
        int start;
        int offset;
        int origin;
        int result;
        int position;  // after the seek
        int readBytes; // a read of 4 from there
    };
    const SeekCase cases[] = {
        {3, 10, 0, 0, 10, 0},  // the end itself is a position
        {3, 11, 0, -1, 3, 4},  // past the end: refused, the position kept
        {3, 0, 2, 0, 10, 0},   // origin 2 counts from the end
        {3, -1, 2, 0, 9, 1},   // the last byte
        {3, 1, 2, -1, 3, 4},   // past the end from the end
        {3, -11, 2, -1, 3, 4}, // before the start
        {3, 4, 1, 0, 7, 3},    // from the current position
        {3, -4, 1, -1, 3, 4},
        {3, 5, 7, 0, 3, 4}, // an unknown origin stays where it is
    };
    for (const SeekCase& test : cases) {
        SCOPED_TRACE("offset " + std::to_string(test.offset) + " origin " + std::to_string(test.origin));
        TenByteCursor cursor;
        ASSERT_EQ((*cursor).Seek(test.start, 0), 0);
        EXPECT_EQ((*cursor).Seek(test.offset, test.origin), test.result);
        EXPECT_EQ((*cursor).Tell(), test.position);
        uint8_t buffer[4] = {};
        EXPECT_EQ((*cursor).Read(buffer, 4), test.readBytes);
        if (test.readBytes > 0) {
            EXPECT_EQ(buffer[0], kTenBytes[test.position]);
        }
    }
}

TEST(StreamMemory, TheEndIsReachedAtTheSizeAndDirectReadsMoveOnlyAPointer) {
    TenByteCursor cursor;
    EXPECT_TRUE((*cursor).IsDirect());
    uint8_t buffer[10] = {};
    EXPECT_EQ((*cursor).Read(buffer, 9), 9);
    EXPECT_FALSE((*cursor).IsEndOfStream());
    void* direct = nullptr;
    EXPECT_EQ((*cursor).ReadDirect(&direct, 4), 1);
    EXPECT_EQ(direct, kTenBytes + 9); // the stream's own (borrowed) bytes
    EXPECT_TRUE((*cursor).IsEndOfStream());
    EXPECT_EQ((*cursor).Read(buffer, 1), 0);
    EXPECT_EQ((*cursor).Read(nullptr, 1), 0);
    EXPECT_EQ((*cursor).ReadDirect(&direct, 0), 0);
}

TEST(StreamMemory, CopiesAdoptsOrBorrowsTheCallersBytes) {
    // A copy owns bytes of its own.
    StreamMemoryParams copy{kTenBytes, 10, 1, 0};
    StreamMemory copied(&copy);
    ASSERT_NE(copied.GetData(), nullptr);
    EXPECT_NE(copied.GetData(), kTenBytes);
    EXPECT_EQ(copied.GetData()[9], 9);

    // Adopted (with or without the copy flag): the caller's engine block, freed with the stream.
    auto* block = static_cast<uint8_t*>(SonqAlloc(10, vantor::memory::EMH_DEFAULT));
    StreamMemoryParams adopt{block, 10, 1, 1};
    sonq::Stream* adopted = sonq::MemoryStreamFactory(&adopt);
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(static_cast<StreamMemory*>(adopted)->GetData(), block);
    EXPECT_FALSE(adopted->IsFileBacked());
    sonq::Delete(adopted);

    // Nothing to read: no cursor.
    StreamMemory empty(nullptr);
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(empty.CreateCursor(), nullptr);
    StreamMemoryParams none{kTenBytes, 0, 1, 0};
    EXPECT_EQ(StreamMemory(&none).CreateCursor(), nullptr);
    empty.DestroyCursor(nullptr);
}

} // namespace

/*
 * Checks that a cursor over ten known bytes seeks, reads and reports its end alike whether the
 * stream lies in memory or in a file. The shared cases run once per kind through the bool
 * parameter; the file-only tests then cover closing, reopening and files that are missing or
 * disappear. Streams create and destroy their own cursors, so a stream must outlive the cursors
 * made from it. Captured log lines show which failures are reported.
 */
#include "sonq/src/FileSystem.h"
#include "sonq/src/SonqEngine.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/StreamFile.h"
#include "sonq/src/StreamMemory.h"

#include "tests/support/TempSandbox.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using sonq::StreamCursor;
using ::testing::ElementsAre;
using StreamPointer = std::unique_ptr<sonq::Stream, sonq::Deleter>;

// Each byte equals its offset, so the value read tells where the cursor stood.
const uint8_t kCursorBytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// The engine's default file system and its lines, fresh for every test.
class StreamCursorTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        sonq::ResetSonqForTests();
        sonq::SetLogSink([this](const std::string& line) { lines.push_back(line); });
        // The length is passed explicitly because the first byte is 0: read as a C string, the
        // text would be empty.
        tenBytePath = sandbox.Write("ten.raw", std::string(reinterpret_cast<const char*>(kCursorBytes), 10)).string();
    }
    void TearDown() override { sonq::ResetSonqForTests(); }

    // A ten-byte stream: the bytes in memory, or the file of them.
    StreamPointer TenByteStream(bool inFile) {
        if (inFile) {
            return StreamPointer(sonq::New<sonq::StreamFile>(tenBytePath.c_str()));
        }
        return StreamPointer(sonq::New<sonq::StreamMemory>(&memoryParams));
    }

    tests::TempSandbox sandbox;
    std::string tenBytePath;
    sonq::StreamMemoryParams memoryParams{kCursorBytes, 10, 0, 0};
    std::vector<std::string> lines;
};

// A cursor destroyed through its stream.
struct CursorOf {
    // Declare it after the stream, so that it is destroyed first. It must not be copied, since
    // both copies would hand the same cursor to DestroyCursor. The cursor may be null, and the
    // arrow operator does not check for that.
    explicit CursorOf(sonq::Stream& stream) : stream(stream), cursor(stream.CreateCursor()) {}
    ~CursorOf() { stream.DestroyCursor(cursor); }
    StreamCursor* operator->() const { return cursor; }
    sonq::Stream& stream;
    StreamCursor* cursor;
};

TEST_P(StreamCursorTest, SeeksLikeFseekAndReadsUpToTheEnd) {
    struct SeekCase {
        int offset;
        int origin;
        int result;
        int position;  // after the seek, from a cursor at 3
        int readBytes; // a read of 4 from there
    };
    // For example, offset 4 from the current position 3 gives 7 and leaves 3 bytes for a read of
    // 4. Offset -4 would give -1, so it is refused. Starting at 3 separates a refused seek from
    // one that falls back to 0 or stops at the end.
    const SeekCase cases[] = {
        {10, 0, 0, 10, 0},                   // the end itself is a position
        {11, 0, -1, 3, 4},                   // past the end: refused, the position as it was
        {0, 2, 0, 10, 0},                    // origin 2 counts from the end
        {-1, 2, 0, 9, 1},                    // the last byte
        {1, 2, -1, 3, 4},                    // past the end from the end
        {-11, 2, -1, 3, 4},                  // before the start
        {4, 1, 0, 7, 3},                     // from the current position
        {-4, 1, -1, 3, 4},  {5, 7, 0, 3, 4}, // an unknown origin stays where it is
    };
    StreamPointer stream = TenByteStream(GetParam());
    ASSERT_EQ(stream->GetSize(), 10);
    for (const SeekCase& test : cases) {
        SCOPED_TRACE("offset " + std::to_string(test.offset) + " origin " + std::to_string(test.origin));
        CursorOf cursor(*stream);
        ASSERT_NE(cursor.cursor, nullptr);
        ASSERT_EQ(cursor->Seek(3, 0), 0);
        EXPECT_EQ(cursor->Seek(test.offset, test.origin), test.result);
        EXPECT_EQ(cursor->Tell(), test.position);
        uint8_t buffer[4] = {};
        EXPECT_EQ(cursor->Read(buffer, 4), test.readBytes);
        // At the end the position is 10, one past the last byte of the array, so there is nothing
        // to compare.
        if (test.readBytes > 0) {
            EXPECT_EQ(buffer[0], kCursorBytes[test.position]);
        }
    }
    EXPECT_TRUE(lines.empty());
}

TEST_P(StreamCursorTest, TheEndIsReachedAtTheSizeAndOnlyMemoryReadsDirectly) {
    const bool inFile = GetParam();
    StreamPointer stream = TenByteStream(inFile);
    EXPECT_EQ(stream->IsFileBacked(), inFile);
    CursorOf cursor(*stream);
    EXPECT_EQ(cursor->IsDirect(), !inFile);
    EXPECT_TRUE(cursor->CanSeek());
    uint8_t buffer[10] = {};
    EXPECT_EQ(cursor->Read(buffer, 9), 9);
    EXPECT_FALSE(cursor->IsEndOfStream());
    uint8_t callerBytes[4] = {};
    // The pointer goes in as the caller's buffer and may come back changed: a file fills that
    // buffer, memory points it at its own bytes. The one byte left has the value 9, so a 0 in
    // callerBytes proves that nothing was copied.
    void* direct = callerBytes;
    EXPECT_EQ(cursor->ReadDirect(&direct, 4), 1);
    if (inFile) {
        EXPECT_EQ(direct, callerBytes); // copied into the caller's buffer
        EXPECT_EQ(callerBytes[0], 9);
    } else {
        EXPECT_EQ(direct, kCursorBytes + 9); // the stream's own (borrowed) bytes, nothing copied
        EXPECT_EQ(callerBytes[0], 0);
    }
    // Taking the last byte is enough to report the end; no further, failing read is needed.
    EXPECT_TRUE(cursor->IsEndOfStream());
    EXPECT_EQ(cursor->Read(buffer, 1), 0);
    EXPECT_EQ(cursor->Read(buffer, 0), 0);
    EXPECT_EQ(cursor->ReadDirect(&direct, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(MemoryAndFile, StreamCursorTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

using StreamFileTest = StreamCursorTest;

// The fixture is the parameterised one under another name, but these tests run without a
// parameter, so they must not call GetParam.
TEST_F(StreamFileTest, EachCursorHoldsItsOwnFileAndCanGiveItBack) {
    sonq::StreamFile stream(tenBytePath.c_str());
    EXPECT_EQ(stream.GetName(), tenBytePath);
    EXPECT_EQ(stream.GetFileSystem(), sonq::GetFileSystem());
    CursorOf first(stream);
    CursorOf second(stream);
    uint8_t byte = 0;
    ASSERT_EQ(first->Seek(6, 0), 0);
    EXPECT_EQ(second->Read(&byte, 1), 1);
    EXPECT_EQ(byte, 0); // positions are the cursor's own
    // Closing gives up the file but not the cursor: reads then return 0 and Tell returns -1 until
    // Open. The earlier position 6 is not restored.
    first->Close();
    EXPECT_EQ(first->Read(&byte, 1), 0);
    EXPECT_EQ(first->Tell(), -1);
    first->Open();
    EXPECT_EQ(first->Tell(), 0); // reopened at the start
    EXPECT_EQ(first->Read(&byte, 1), 1);
    EXPECT_EQ(first->Tell(), 1);
    EXPECT_TRUE(lines.empty());
}

TEST_F(StreamFileTest, AMissingOrVanishedFileGivesAnEmptyStreamOrACursorWithoutFile) {
    const std::string missing = (sandbox.Root() / "missing.raw").string();
    sonq::StreamFile absent(missing.c_str());
    EXPECT_EQ(absent.GetSize(), 0);
    EXPECT_EQ(absent.CreateCursor(), nullptr);
    // Exactly one line: asking the empty stream for its size and a cursor adds no second message.
    EXPECT_THAT(lines, ElementsAre("[SONQ W1] Init could not access " + missing));

    sonq::StreamFile unnamed(nullptr);
    EXPECT_EQ(unnamed.GetSize(), 0);
    EXPECT_EQ(unnamed.CreateCursor(), nullptr);
    sonq::Stream* made = sonq::FileStreamFactory(nullptr);
    EXPECT_EQ(made->GetSize(), 0);
    sonq::Delete(made);

    lines.clear();
    sonq::StreamFile vanishing(tenBytePath.c_str());
    ASSERT_EQ(vanishing.GetSize(), 10);
    std::filesystem::remove(tenBytePath);
    // The stream found its size while the file was there, so it still makes a cursor, unlike the
    // absent file above. Opening then fails with a message, and the cursor stays without a file:
    // even a seek to 0 is refused, and the end is reported at once, so a loop that reads until the
    // end stops.
    CursorOf cursor(vanishing);
    ASSERT_NE(cursor.cursor, nullptr);
    EXPECT_THAT(lines, ElementsAre("[SONQ W2] Could not load file " + tenBytePath));
    uint8_t buffer[4] = {};
    EXPECT_EQ(cursor->Read(buffer, 4), 0);
    EXPECT_EQ(cursor->Seek(0, 0), -1);
    EXPECT_EQ(cursor->Tell(), -1);
    EXPECT_TRUE(cursor->IsEndOfStream());
}

} // namespace

/*
 * Checks a file whose contents are a block of memory: reading, seeking, access to the block,
 * asynchronous reads and clones. Most tests wrap a constant digit string without handing over
 * ownership, so the results can be compared with known bytes and with the address of the string
 * itself. The last two hand over an allocated block instead and follow its use count as clones
 * come and go, on one thread and then on four.
 */
#include "vantor/io/CMemoryReadFile.h"

#include "vantor/memory/VantorAlloc.h"

#include "tests/vantor/io/ReadAll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using tests::ReadAll;
using vantor::Ptr;
using vantor::io::CMemoryReadFile;
using vantor::io::createMemoryReadFile;
using vantor::io::IReadFile;

// Each digit equals its offset, so the text read also tells where the read began. The size of 10
// passed by the tests leaves out the terminator.
const char kBytes[] = "0123456789";

TEST(CMemoryReadFile, ReadsUpToTheEndAndNoFurther) {
    Ptr<IReadFile> file = createMemoryReadFile(kBytes, 10, "digits", false);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getSize(), 10);
    EXPECT_EQ(ReadAll(*file, 4), "0123");
    EXPECT_EQ(file->getPos(), 4);
    EXPECT_EQ(ReadAll(*file, 100), "456789");
    EXPECT_EQ(ReadAll(*file, 1), "");
    // A negative size reads nothing, and the null buffer shows that no byte may be written.
    EXPECT_EQ(file->read(nullptr, -5), 0);
    EXPECT_STREQ(file->getFileName(), "digits");
    EXPECT_STREQ(file->getFullPath(), "digits");
    EXPECT_TRUE(file->isMemoryFile());
}

// Holds the file size and the position before the seek, then the seek's arguments, its expected
// result and the position afterwards.
struct MemorySeekCase {
    int32_t size;
    int32_t start;
    int32_t position;
    bool relative;
    bool moved;
    int32_t after;
};

class CMemoryReadFileSeek : public ::testing::TestWithParam<MemorySeekCase> {};

// The size itself is a valid position, but nothing beyond it, and a refused seek leaves the
// position alone. Relative moves are not shortened: 5 + 6 = 11 fails in a file of 10. The
// INT32_MAX case would overflow a 32-bit sum and must be refused, not wrap round to a negative
// position.
TEST_P(CMemoryReadFileSeek, MovesWithinZeroToTheSizeOnly) {
    const MemorySeekCase& c = GetParam();
    Ptr<IReadFile> file = createMemoryReadFile(kBytes, c.size, "f", false);
    ASSERT_TRUE(file->seek(c.start));
    EXPECT_EQ(file->seek(c.position, c.relative), c.moved);
    EXPECT_EQ(file->getPos(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, CMemoryReadFileSeek,
    ::testing::Values(MemorySeekCase{0, 0, 0, false, true, 0}, MemorySeekCase{0, 0, 1, false, false, 0},
                      MemorySeekCase{10, 0, 10, false, true, 10}, MemorySeekCase{10, 5, 11, false, false, 5},
                      MemorySeekCase{10, 5, -1, false, false, 5}, MemorySeekCase{10, 5, 3, true, true, 8},
                      MemorySeekCase{10, 5, -5, true, true, 0}, MemorySeekCase{10, 5, -6, true, false, 5},
                      MemorySeekCase{10, 5, 6, true, false, 5}, MemorySeekCase{10, 5, INT32_MAX, true, false, 5}));

TEST(CMemoryReadFile, AnEmptyFileStillAnswersItsBlock) {
    Ptr<IReadFile> file = createMemoryReadFile(kBytes, 0, "empty", false);
    char byte = 'x';
    EXPECT_EQ(file->read(&byte, 1), 0);
    // Starts at -1 so that the expected 0 can only come from the call.
    int32_t position = -1;
    EXPECT_EQ(file->getBuffer(&position), kBytes);
    EXPECT_EQ(position, 0);
}

TEST(CMemoryReadFile, TheBufferIsTheBlockStartWithThePositionBeside) {
    Ptr<IReadFile> file = createMemoryReadFile(kBytes, 10, "f", false);
    file->seek(7);
    int32_t position = 0;
    // The position does not shift the returned pointer; a caller who wants the current byte has to
    // add the two.
    EXPECT_EQ(file->getBuffer(&position), kBytes);
    EXPECT_EQ(position, 7);
    EXPECT_EQ(file->getBuffer(), kBytes);
}

TEST(CMemoryReadFile, ReadingAfterASeekToTheSizeGivesNothing) {
    Ptr<IReadFile> file = createMemoryReadFile(kBytes, 10, "f", false);
    EXPECT_TRUE(file->seek(10));
    EXPECT_EQ(ReadAll(*file, 1), "");
}

TEST(CMemoryReadFile, NullMemoryGivesNoFile) {
    EXPECT_EQ(createMemoryReadFile(nullptr, 10, "f", false), nullptr);
}

// Keeps the arguments of the latest callback and counts the calls. The user pointer leads back to
// the object, since a static function has no object of its own.
struct MemoryReadCompletion {
    int calls = 0;
    int32_t bytes = -1;
    bool failed = false;
    IReadFile* file = nullptr;
    void* user = nullptr;

    static void record(int32_t bytes, bool failed, IReadFile* file, void* user) {
        auto* self = static_cast<MemoryReadCompletion*>(user);
        ++self->calls;
        self->bytes = bytes;
        self->failed = failed;
        self->file = file;
        self->user = user;
    }
};

TEST(CMemoryReadFile, AsynchronousReadsCallBackBeforeTheyReturn) {
    Ptr<IReadFile> file = createMemoryReadFile(kBytes, 10, "f", false);
    char buffer[4] = {};
    MemoryReadCompletion done;
    EXPECT_TRUE(file->readAsync(buffer, 4, &MemoryReadCompletion::record, &done));
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.bytes, 4);
    EXPECT_FALSE(done.failed);
    EXPECT_EQ(done.file, file.get());
    EXPECT_EQ(done.user, &done);
    EXPECT_EQ(std::string(buffer, 4), "0123");

    // Only two bytes follow offset 8, and a short read is still a success. It also leaves the
    // position at 10, which makes the next readAsync find nothing.
    EXPECT_TRUE(file->readAsyncAt(buffer, 4, 8, &MemoryReadCompletion::record, &done));
    EXPECT_EQ(done.bytes, 2);
    EXPECT_FALSE(done.failed);
    EXPECT_EQ(std::string(buffer, 2), "89");

    // Nothing read is a failure, also at an offset past the end.
    EXPECT_TRUE(file->readAsync(buffer, 4, &MemoryReadCompletion::record, &done));
    EXPECT_EQ(done.bytes, 0);
    EXPECT_TRUE(done.failed);
    // Cleared so that the last check cannot pass on the flag left by the third read.
    done.failed = false;
    EXPECT_TRUE(file->readAsyncAt(buffer, 4, 11, &MemoryReadCompletion::record, &done));
    EXPECT_EQ(done.calls, 4);
    EXPECT_EQ(done.bytes, 0);
    EXPECT_TRUE(done.failed);
}

TEST(CMemoryReadFile, ClonesShareTheDataAndChooseTheirPosition) {
    Ptr<IReadFile> file = createMemoryReadFile(kBytes, 10, "f", false);
    file->seek(6);
    Ptr<IReadFile> fromStart = file->clone(false);
    Ptr<IReadFile> kept = file->clone(true);
    EXPECT_EQ(fromStart->getPos(), 0);
    EXPECT_EQ(kept->getPos(), 6);
    EXPECT_EQ(ReadAll(*kept, 2), "67");
    EXPECT_EQ(file->getPos(), 6);
    EXPECT_STREQ(fromStart->getFileName(), "f");
    EXPECT_EQ(fromStart->getBuffer(), kBytes);
    // A count of 0 marks a block that the files do not own, so kBytes stays with the caller.
    EXPECT_EQ(static_cast<CMemoryReadFile&>(*fromStart).getBlockUseCount(), 0); // the caller's block
}

TEST(CMemoryReadFile, AnOwnedBlockLivesUntilTheLastCloneGoes) {
    auto* block = static_cast<char*>(VantorAlloc(10, vantor::memory::EMH_DEFAULT));
    std::memcpy(block, kBytes, 10);
    Ptr<IReadFile> file = createMemoryReadFile(block, 10, "owned", true);
    Ptr<IReadFile> clone = file->clone(false);
    // The file and its clone each count as one user of the block.
    EXPECT_EQ(static_cast<CMemoryReadFile&>(*clone).getBlockUseCount(), 2);
    // Dropping the file that first received the block must leave the bytes readable through the
    // clone.
    file.reset();
    EXPECT_EQ(static_cast<CMemoryReadFile&>(*clone).getBlockUseCount(), 1);
    EXPECT_EQ(ReadAll(*clone, 10), "0123456789");
}

// Clones of one file may be made and dropped on several threads at once: the block's count stays exact.
TEST(CMemoryReadFile, ClonesDroppedOnSeveralThreadsKeepTheBlockCountExact) {
    // The contents are left unset because this test looks only at the count.
    auto* block = static_cast<char*>(VantorAlloc(10, vantor::memory::EMH_DEFAULT));
    Ptr<IReadFile> file = createMemoryReadFile(block, 10, "owned", true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&file] {
            for (int i = 0; i < 2000; ++i) {
                // The clone goes at the end of each pass, so the four threads raise and lower the
                // count 8000 times in all.
                Ptr<IReadFile> clone = file->clone(false);
            }
        });
    }
    // The threads hold the file by reference, so all must finish before the count is read and the
    // file goes.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(static_cast<CMemoryReadFile&>(*file).getBlockUseCount(), 1);
}

} // namespace

/*
 * Checks a view of a fixed stretch of another file, the way a member lies inside an archive. The
 * fixture moves the archive to offset 4 and then creates the window, because a window begins where
 * the underlying file stands at that moment. The tests read, seek, clone and read asynchronously
 * through the window and compare the result with the known archive text. Two further tests let a
 * pair of windows share one archive, first in turns and then on two threads, to show that neither
 * relies on the archive's own position.
 */
#include "vantor/io/CLimitReadFile.h"

#include "vantor/io/CMemoryReadFile.h"

#include "tests/vantor/io/ReadAll.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using tests::ReadAll;
using vantor::Ptr;
using vantor::io::CLimitReadFile;
using vantor::io::createLimitReadFile;
using vantor::io::createMemoryReadFile;
using vantor::io::IReadFile;

// Offsets 0 to 9 hold the digits and 10 to 19 the letters, so a wrong offset shows in the bytes
// read: offset 12 is 'C'.
const char kArchive[] = "0123456789ABCDEFGHIJ";

// A window of 6 bytes over "456789" of the archive.
class CLimitReadFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        archive = createMemoryReadFile(kArchive, 20, "pack.zip", false);
        // This seek must come before the window is created, since it ties window position 0 to
        // archive offset 4.
        archive->seek(4);
        window = createLimitReadFile("member.txt", archive.get(), 6);
        ASSERT_NE(window, nullptr);
    }

    // Declared before the window, so it is destroyed after it.
    Ptr<IReadFile> archive;
    Ptr<IReadFile> window;
};

TEST_F(CLimitReadFileTest, ReadsOnlyItsOwnBytes) {
    EXPECT_EQ(window->getSize(), 6);
    EXPECT_EQ(window->getPos(), 0);
    EXPECT_EQ(ReadAll(*window, 4), "4567");
    EXPECT_EQ(ReadAll(*window, 100), "89");
    EXPECT_EQ(ReadAll(*window, 1), "");
    EXPECT_EQ(window->getPos(), 6);
    EXPECT_STREQ(window->getFileName(), "member.txt");
    EXPECT_STREQ(window->getFullPath(), "pack.zip/member.txt");
    window->setFileName("renamed");
    EXPECT_STREQ(window->getFileName(), "renamed");
}

struct SeekCase {
    int32_t position;
    bool relative;
    bool moved;
    int32_t after; // window position
};

class CLimitReadFileSeek : public CLimitReadFileTest, public ::testing::WithParamInterface<SeekCase> {};

// Each case starts at 2. A relative 10 aims at 12 and stops at 6, while a relative -3 aims at -1
// and is refused, leaving the position at 2.
TEST_P(CLimitReadFileSeek, StaysInsideTheWindow) {
    const SeekCase& c = GetParam();
    ASSERT_TRUE(window->seek(2));
    EXPECT_EQ(window->seek(c.position, c.relative), c.moved);
    EXPECT_EQ(window->getPos(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Positions, CLimitReadFileSeek,
                         ::testing::Values(SeekCase{5, false, true, 5}, SeekCase{6, false, true, 6},
                                           // An absolute move past the end is refused; a relative one stops at the end.
                                           SeekCase{7, false, false, 2}, SeekCase{10, true, true, 6},
                                           SeekCase{3, true, true, 5}, SeekCase{-2, true, true, 0},
                                           // Nothing before the start: it belongs to the neighbouring members.
                                           SeekCase{-1, false, false, 2}, SeekCase{-3, true, false, 2},
                                           SeekCase{INT32_MIN, true, false, 2}));

// Four bytes back from the start would be archive offset 0, so a leaking seek would read "01"
// here.
TEST_F(CLimitReadFileTest, ARefusedSeekBeforeTheStartReadsNoNeighbour) {
    EXPECT_FALSE(window->seek(-4, true));
    EXPECT_EQ(ReadAll(*window, 2), "45");
}

TEST_F(CLimitReadFileTest, WindowsSharingOneFileEachReadTheirOwnBytes) {
    archive->seek(12);
    Ptr<IReadFile> other(new CLimitReadFile(archive.get(), 4, "other", nullptr, false));
    archive->seek(0);
    Ptr<IReadFile> first(new CLimitReadFile(archive.get(), 4, "first", "custom/path", false));
    EXPECT_STREQ(first->getFullPath(), "custom/path");
    EXPECT_EQ(static_cast<CLimitReadFile&>(*first).getUnderlyingFile(), archive.get());

    std::string a;
    std::string b;
    // The single-byte turns move the shared archive between two reads of the same window, so each
    // read has to go by the window's own offset.
    for (int i = 0; i < 4; ++i) {
        a += ReadAll(*first, 1);
        b += ReadAll(*other, 1);
    }
    EXPECT_EQ(a, "0123");
    EXPECT_EQ(b, "CDEF");
}

TEST(CLimitReadFile, WindowsSharingOneFileReadTheirOwnBytesOnSeveralThreads) {
    std::string bytes;
    for (int i = 0; i < 8192; ++i) {
        // Different letter cases reveal bytes from the other window. The periods 13 and 11 do not
        // divide 64, so a neighbouring block of the same window differs too.
        bytes += static_cast<char>(i < 4096 ? 'a' + i % 13 : 'A' + i % 11);
    }
    Ptr<IReadFile> archive = createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "pack", false);
    Ptr<IReadFile> windows[2];
    for (int32_t i = 0; i < 2; ++i) {
        archive->seek(i * 4096);
        windows[i] = Ptr<IReadFile>(new CLimitReadFile(archive.get(), 4096, "member", nullptr, false));
    }
    std::atomic<int> wrong{0};
    std::atomic<int> ready{0};
    // The start is 0 or 4096 and selects window 0 or 1, so the threads share the archive but no
    // window position.
    const auto readRepeatedly = [&](int32_t start) {
        IReadFile* window = windows[start / 4096].get();
        // Both threads start reading together.
        ++ready;
        while (ready.load() < 2) {
        }
        for (int round = 0; round < 500; ++round) {
            window->seek(0);
            for (int32_t at = 0; at < 4096; at += 64) {
                if (ReadAll(*window, 64) != bytes.substr(static_cast<std::size_t>(start + at), 64)) {
                    ++wrong;
                }
            }
        }
    };
    std::thread other(readRepeatedly, 4096);
    readRepeatedly(0);
    // The join must precede the check of the counter and the end of the locals that the lambda
    // holds by reference.
    other.join();
    EXPECT_EQ(wrong.load(), 0);
}

struct Completion {
    int calls = 0;
    int32_t bytes = -1;
    IReadFile* file = nullptr;
    static void record(int32_t bytes, bool, IReadFile* file, void* user) {
        auto* self = static_cast<Completion*>(user);
        ++self->calls;
        self->bytes = bytes;
        self->file = file;
    }
};

TEST_F(CLimitReadFileTest, AsynchronousReadsAreClippedAndServedByTheUnderlyingFile) {
    char buffer[8] = {};
    Completion done;
    // From position 3 only 6 - 3 = 3 of the 8 requested bytes remain, and the read leaves the
    // window at its end.
    EXPECT_TRUE(window->readAsyncAt(buffer, 8, 3, &Completion::record, &done));
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.bytes, 3);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_NE(done.file, window.get()); // the underlying file completed the read
    EXPECT_EQ(window->getPos(), 6);

    window->seek(1);
    EXPECT_TRUE(window->readAsync(buffer, 2, &Completion::record, &done));
    EXPECT_EQ(std::string(buffer, 2), "56");
    EXPECT_EQ(window->getPos(), 3);
}

// Offset 6 equals the size, so it already counts as outside. The return value is the only sign of
// refusal.
TEST_F(CLimitReadFileTest, AsynchronousReadsOutsideTheWindowAreRefusedWithoutCallback) {
    char buffer[8] = {};
    Completion done;
    EXPECT_FALSE(window->readAsyncAt(buffer, 1, 6, &Completion::record, &done));
    EXPECT_FALSE(window->readAsyncAt(buffer, 1, -1, &Completion::record, &done));
    EXPECT_EQ(done.calls, 0);
}

TEST_F(CLimitReadFileTest, ClonesAreIndependentWindowsOnTheSameBytes) {
    window->seek(3);
    Ptr<IReadFile> kept = window->clone(true);
    Ptr<IReadFile> fresh = window->clone(false);
    EXPECT_EQ(kept->getPos(), 3);
    EXPECT_EQ(fresh->getPos(), 0);
    EXPECT_EQ(fresh->getSize(), 6);
    EXPECT_STREQ(fresh->getFullPath(), "pack.zip/member.txt");
    // The three reads start at 3, 0 and 3; "7" from the original shows that the clone's read did
    // not move it.
    EXPECT_EQ(ReadAll(*kept, 10), "789");
    EXPECT_EQ(ReadAll(*fresh, 2), "45");
    EXPECT_EQ(ReadAll(*window, 1), "7");
}

TEST(CLimitReadFile, ANegativeSizeGivesAnEmptyWindow) {
    Ptr<IReadFile> archive = createMemoryReadFile(kArchive, 20, "pack", false);
    Ptr<IReadFile> window = createLimitReadFile("m", archive.get(), -5);
    EXPECT_EQ(window->getSize(), 0);
    EXPECT_EQ(ReadAll(*window, 4), "");
    EXPECT_EQ(createLimitReadFile("m", nullptr, 5), nullptr);
}

} // namespace

/*
 * Runs file streams against real files in a sandbox and checks both what the calls return and what
 * is left on disk. Flags pick the directory and the open mode together: 0x400 is the save
 * directory, 0x800 the bundle and 0xC00 the temporary one, with the mode in the low bits. Open
 * streams register with one global manager, which caps the open files by suspending streams and
 * resuming them on use. The last tests cover the checksum check made on opening, which depends on
 * a list loaded beforehand.
 */
#include "FileStreamFixture.h"

#include "bkf/FileStreamMgr.h"
#include "bkf/HeaderScramble.h"
#include "tools/bkf/ScrambledHeaderWriter.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using bkf::FileStream;
using tests::FileStreamTest;

// The low bits add up: 1 reads, 2 writes, 4 stays at the end, 8 truncates and 0x10 creates a
// missing file. So 0x412 is the save directory with write and create.
TEST_F(FileStreamTest, OpenFlagsChooseTheMode) {
    sandbox.Write("Documents/there.dat", "0123456789");
    struct Case {
        const char* name;
        uint32_t flags;
        bool opens;
        int size;
        int position;
    } const cases[] = {
        {"there.dat", 0x400, false, 0, 0},   // neither read nor write
        {"missing.dat", 0x401, false, 0, 0}, // read of a missing file
        {"missing.dat", 0x402, false, 0, 0}, // update of a missing file
        {"there.dat", 0x401, true, 10, 0},   // read
        {"there.dat", 0x405, true, 10, 10},  // read, staying at the end
        {"there.dat", 0x403, true, 10, 0},   // update in place
        {"created.dat", 0x412, true, 0, 0},  // update, created when missing
    };
    // A new stream for each case, closed at the end of its round. A failed open must leave size
    // and position at 0.
    for (const auto& c : cases) {
        FileStream stream;
        EXPECT_EQ(stream.Open(c.name, c.flags), c.opens) << c.name << " " << std::hex << c.flags;
        EXPECT_EQ(stream.IsOpen(), c.opens);
        EXPECT_EQ(stream.GetSize(), c.size);
        EXPECT_EQ(stream.Tell(), c.position);
    }
    EXPECT_TRUE(std::filesystem::exists(sandbox.Documents() / "created.dat"));
    // Two failed opens named this file; neither may leave an empty one behind.
    EXPECT_FALSE(std::filesystem::exists(sandbox.Documents() / "missing.dat"));

    // Write with truncate empties the file.
    FileStream truncating("there.dat", 0x40A);
    EXPECT_TRUE(truncating.IsOpen());
    EXPECT_EQ(truncating.GetSize(), 0);
    truncating.Close();
    EXPECT_EQ(sandbox.Read("Documents/there.dat"), "");
}

// From position 40 of 50 a request for 100 bytes gives 10. At the end the answer is 0, not an
// error, and the position stays at 50.
TEST_F(FileStreamTest, AReadNearTheEndReturnsTheShortCount) {
    const std::string content = Pattern(50);
    sandbox.Write("Vesk3.app/f.bin", content);
    FileStream stream("f.bin", 0x801);
    ASSERT_TRUE(stream.IsOpen());
    ASSERT_TRUE(stream.Seek(40, 0));
    char buffer[100];
    EXPECT_EQ(stream.Read(buffer, 100), 10);
    EXPECT_EQ(std::string(buffer, 10), content.substr(40));
    EXPECT_EQ(stream.Read(buffer, 100), 0);
    EXPECT_EQ(stream.Tell(), 50);
}

TEST_F(FileStreamTest, PeekAndPositionalReadsLeaveThePositionAlone) {
    const std::string content = Pattern(64);
    sandbox.Write("Vesk3.app/f.bin", content);
    FileStream stream("f.bin", 0x801);
    // Origin 2 counts from the end: 64 - 20 = 44. Origin 0 counts from the start.
    ASSERT_TRUE(stream.Seek(-20, 2));
    char peeked[8];
    char read[8];
    EXPECT_EQ(stream.Peek(peeked, 8), 8);
    EXPECT_EQ(stream.Tell(), 44);
    EXPECT_EQ(stream.Read(read, 8), 8);
    EXPECT_EQ(std::string(peeked, 8), std::string(read, 8));

    char at[100];
    // Four bytes are left from offset 60. An offset at the end, or far behind it, gives 0.
    EXPECT_EQ(stream.ReadWithOffset(at, 100, 60), 4);
    EXPECT_EQ(std::string(at, 4), content.substr(60));
    EXPECT_EQ(stream.ReadWithOffset(at, 10, 64), 0);
    EXPECT_EQ(stream.ReadWithOffset(at, 10, 1000), 0);
    // 44 plus the 8 bytes of the one plain read; the peek and the positional reads added nothing.
    EXPECT_EQ(stream.Tell(), 52);
    // A target before the start of the file is refused.
    EXPECT_FALSE(stream.Seek(-100, 0));
}

TEST_F(FileStreamTest, WritingPastTheEndKeepsTheOpeningSizeButReadsReachTheNewEnd) {
    sandbox.Write("Documents/grow.dat", "0123456789");
    FileStream stream("grow.dat", 0x403);
    ASSERT_TRUE(stream.Seek(0, 2));
    EXPECT_EQ(stream.Write("abcde", 5), 5);
    // The size is the one noted on opening, so it stays 10 though the file now has 15 bytes. Code
    // that needs the grown length cannot take it from here.
    EXPECT_EQ(stream.GetSize(), 10);
    ASSERT_TRUE(stream.Seek(0, 0));
    char buffer[100];
    // Reads are bounded by the file itself and not by the noted size, or this one would stop at
    // 10.
    EXPECT_EQ(stream.Read(buffer, 100), 15);
    EXPECT_EQ(std::string(buffer, 15), "0123456789abcde");
    EXPECT_TRUE(stream.CanRead());
    EXPECT_TRUE(stream.CanWrite());
}

TEST_F(FileStreamTest, TheScrambledHeaderIsCorrectedOnEveryRead) {
    const std::string content = "HEADER-and-the-rest";
    const std::string path = (sandbox.Bundle() / "s.bin").string();
    ASSERT_TRUE(tools::WriteScrambledHeaderFile(path, content.data(), content.size()));
    // On disk the first four bytes differ and the rest is plain, so a stream opened without the
    // flag would hand out a wrong header.
    EXPECT_NE(sandbox.Read("Vesk3.app/s.bin").substr(0, 4), "HEAD");
    EXPECT_EQ(sandbox.Read("Vesk3.app/s.bin").substr(4), content.substr(4));

    FileStream stream("s.bin", 0x801 | FileStream::kScrambledHeader);
    char buffer[32] = {};
    // The reads cut the four header bytes at 1 and 3. The third one begins with the last header
    // byte and runs on into plain data, so the correction has to go by file position and not by
    // the start of the buffer.
    EXPECT_EQ(stream.Read(buffer, 1), 1);
    EXPECT_EQ(stream.Read(buffer + 1, 2), 2);
    EXPECT_EQ(stream.Read(buffer + 3, 20), static_cast<int>(content.size()) - 3);
    EXPECT_EQ(std::string(buffer, content.size()), content);

    char at[8] = {};
    // Bytes 2 and 3 belong to the header and 4 to 6 do not: the result is "ADER-".
    EXPECT_EQ(stream.ReadWithOffset(at, 5, 2), 5);
    EXPECT_EQ(std::string(at, 5), content.substr(2, 5));
    ASSERT_TRUE(stream.Seek(0, 0));
    EXPECT_EQ(stream.Peek(at, 4), 4);
    EXPECT_EQ(std::string(at, 4), "HEAD");
}

TEST_F(FileStreamTest, TheLocationIsTheResolvedPathAndItsBits) {
    sandbox.Write("temp/t.dat", "t");
    FileStream stream("t.dat", 0xC01);
    ASSERT_TRUE(stream.IsOpen());
    uint32_t location = 0;
    EXPECT_EQ(std::string(stream.GetLocation(&location)), sandbox.Temp().string() + "/t.dat");
    // The read bit of 0xC01 is gone; what comes back is the directory part alone.
    EXPECT_EQ(location, 0xC00u);
    EXPECT_EQ(stream.GetPath(), "t.dat");
}

TEST_F(FileStreamTest, ReopeningAnOpenStreamClosesItFirst) {
    sandbox.Write("Documents/a.dat", "aaaa");
    sandbox.Write("Documents/b.dat", "bb");
    FileStream stream("a.dat", 0x401);
    ASSERT_TRUE(stream.Open("b.dat", 0x401));
    EXPECT_EQ(stream.GetSize(), 2);
    // One and not two: the first file was given up before the second was opened.
    EXPECT_EQ(bkf::GetGlobals()->fileStreamMgr.GetOpenCount(), 1u);
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetState(), FileStream::kStateClosed);
}

// Files of the sandbox that this process holds open.
int OpenFilesBelow(const std::filesystem::path& root) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // An rfind limited to position 0 is a prefix test. A link that cannot be read is skipped,
        // not counted.
        if (!error && target.rfind(root.string(), 0) == 0) {
            ++count;
        }
    }
    return count;
}

TEST_F(FileStreamTest, TheOpenFileLimitSuspendsTheLeastRecentlyUsedStreamAndResumesItOnUse) {
    constexpr int kLimit = static_cast<int>(bkf::FileStreamMgr::kMaxOpenFiles);
    bkf::FileStreamMgr& manager = bkf::GetGlobals()->fileStreamMgr;
    // One file more than the limit. The seed differs per file, so bytes from the wrong file would
    // show.
    for (int i = 0; i <= kLimit; ++i) {
        sandbox.Write("Documents/f" + std::to_string(i), Pattern(16, i));
    }
    // Held through pointers, so the streams keep their addresses while the vector grows.
    std::vector<std::unique_ptr<FileStream>> streams;
    const auto open = [&](int i) {
        streams.push_back(std::make_unique<FileStream>(("f" + std::to_string(i)).c_str(), 0x401));
        ASSERT_TRUE(streams.back()->IsOpen());
    };
    char buffer[16];
    open(0);
    // Leaves stream 0 at position 5, which the resume further down has to restore. Opening the
    // others afterwards makes it the one used longest ago.
    ASSERT_EQ(streams[0]->Read(buffer, 5), 5);
    for (int i = 1; i < kLimit; ++i) {
        open(i);
    }
    EXPECT_EQ(manager.GetOpenCount(), static_cast<std::size_t>(kLimit));
    EXPECT_EQ(OpenFilesBelow(sandbox.Root()), kLimit);

    // One more: stream 0, used longest ago, gives its file up.
    open(kLimit);
    // Suspension does not show to the user: the stream still counts as open and knows its size,
    // though it holds no descriptor.
    EXPECT_EQ(streams[0]->GetState(), FileStream::kStateSuspended);
    EXPECT_TRUE(streams[0]->IsOpen());
    EXPECT_EQ(streams[0]->GetSize(), 16);
    EXPECT_EQ(manager.GetOpenCount(), static_cast<std::size_t>(kLimit));
    EXPECT_EQ(manager.GetSuspendedCount(), 1u);
    EXPECT_EQ(OpenFilesBelow(sandbox.Root()), kLimit);

    // Using it reopens it where it was and suspends stream 1 in its place.
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(streams[0]->Read(buffer, 3), 3);
    // The resume prints exactly this line, so a change to its wording or to the limit has to be
    // made here too.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "A: 224, I: 1\n");
    // Bytes 5 to 7 of file 0: the read went on where the first one had stopped.
    EXPECT_EQ(std::string(buffer, 3), Pattern(16, 0).substr(5, 3));
    EXPECT_EQ(streams[0]->GetState(), FileStream::kStateOpen);
    EXPECT_EQ(streams[1]->GetState(), FileStream::kStateSuspended);
    EXPECT_EQ(OpenFilesBelow(sandbox.Root()), kLimit);

    // Closing a suspended stream takes it off the manager's lists.
    streams[1]->Close();
    EXPECT_EQ(streams[1]->GetState(), FileStream::kStateClosed);
    EXPECT_EQ(manager.GetSuspendedCount(), 0u);
    EXPECT_EQ(manager.GetOpenCount(), static_cast<std::size_t>(kLimit));
    streams.clear();
    EXPECT_EQ(OpenFilesBelow(sandbox.Root()), 0);
}

TEST_F(FileStreamTest, AStreamWhoseFileCannotBeReopenedEndsClosed) {
    constexpr int kLimit = static_cast<int>(bkf::FileStreamMgr::kMaxOpenFiles);
    sandbox.Write("Documents/gone", "soon gone");
    FileStream first("gone", 0x401);
    sandbox.Write("Documents/other", "other");
    std::vector<std::unique_ptr<FileStream>> others;
    // Every stream counts, even on the same file. The last of these goes over the limit and
    // suspends the first stream.
    for (int i = 0; i < kLimit; ++i) {
        others.push_back(std::make_unique<FileStream>("other", 0x401));
    }
    ASSERT_EQ(first.GetState(), FileStream::kStateSuspended);
    // Possible without effect on an open descriptor, so the removal has to come after the
    // suspension; the next use must find the path gone.
    std::filesystem::remove(sandbox.Documents() / "gone");
    ::testing::internal::CaptureStdout();
    char buffer[8];
    // The answer is 0, just as at the end of a file; the state checked below is what tells the two
    // apart.
    EXPECT_EQ(first.Read(buffer, 8), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(first.GetState(), FileStream::kStateClosed);
}

TEST_F(FileStreamTest, ACorruptedFileIsRefusedWhenItsChecksumIsChecked) {
    const std::string content = Pattern(300);
    sandbox.Write("Vesk3.app/level.bin", content);
    sandbox.Write("Vesk3.app/good.bin", content);
    // Both files have the same content, so the entry in the list alone decides which one is
    // refused. One more than the right value is certain to differ.
    const uint32_t right = bkf::CrcRegistry::Checksum(content.data(), content.size());
    sandbox.Write("Vesk3.app/list.dyn.crc",
                  "level.bin " + std::to_string(right + 1) + "\ngood.bin " + std::to_string(right) + "\n");
    ASSERT_TRUE(bkf::CrcRegistry::Load("list.dyn.crc", true));

    ::testing::internal::CaptureStdout();
    FileStream corrupted("level.bin", 0x801 | FileStream::kVerifyChecksum);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Corrupted file : level.bin\n");
    EXPECT_FALSE(corrupted.IsOpen());
    EXPECT_EQ(corrupted.GetState(), FileStream::kStateClosed);
    EXPECT_EQ(corrupted.GetLastError(), 1);
    EXPECT_EQ(corrupted.GetImpl().GetLastError(), 1);

    // The same file opens without the flag: having an entry in the list does not trigger the
    // check.
    FileStream unchecked("level.bin", 0x801);
    EXPECT_TRUE(unchecked.IsOpen());
    FileStream good("good.bin", 0x801 | FileStream::kVerifyChecksum);
    EXPECT_TRUE(good.IsOpen());
    // The check leaves the stream at the start, ready for the first read.
    EXPECT_EQ(good.Tell(), 0);
}

TEST_F(FileStreamTest, RewritingARegisteredFileWithTheChecksumFlagIsNotRefused) {
    const std::string content = Pattern(64);
    sandbox.Write("Documents/save.bin", content);
    const uint32_t right = bkf::CrcRegistry::Checksum(content.data(), content.size());
    sandbox.Write("Vesk3.app/saves.dyn.crc", "save.bin " + std::to_string(right) + "\n");
    ASSERT_TRUE(bkf::CrcRegistry::Load("saves.dyn.crc", true));
    // Without an entry there would be nothing to check, and the open below would succeed for the
    // wrong reason.
    ASSERT_TRUE(bkf::CrcRegistry::IsRegistered("save.bin"));

    // 0x40A writes and truncates, so the old checksum cannot fit the content any more. Refusing
    // the open would make a registered file impossible to rewrite.
    FileStream rewriting("save.bin", 0x40A | FileStream::kVerifyChecksum);
    EXPECT_TRUE(rewriting.IsOpen());
    EXPECT_EQ(rewriting.Write("new", 3), 3);
}

} // namespace

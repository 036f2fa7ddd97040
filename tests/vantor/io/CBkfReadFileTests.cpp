/*
 * These tests write files into the sandbox's bundle folder, open them by relative name through
 * createReadFile or a CBkfReadFile built directly, and compare what comes back with the bytes
 * written. Asynchronous reads report to a Completions object from another thread, and the test
 * thread blocks on it until enough reports have arrived. The target buffer and the Completions
 * object belong to the test and must stay alive until the read has reported. Dropping the file is
 * the other way to wait, since its end holds until reads in flight are done. The last test covers
 * the engine's allocator, which is in place only between startup and shutdown.
 */
#include "vantor/io/CBkfReadFile.h"

#include "bkf/FileStreamAllocator.h"
#include "vantor/core/startup.h"
#include "vantor/io/CAsyncReadDescPool.h"
#include "vantor/io/CUnzipReadFile.h"
#include "vantor/memory/SmallBlockPools.h"
#include "vantor/memory/VantorAlloc.h"

#include "tests/bkf/FileStreamFixture.h"
#include "tests/vantor/io/ReadAll.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

using tests::FileStreamTest;
using tests::ReadAll;
using vantor::Ptr;
using vantor::io::CBkfReadFile;
using vantor::io::createReadFile;
using vantor::io::IReadFile;

// An upper limit, not a delay: a completion that never comes fails the test after this time
// instead of hanging the run.
constexpr auto kPatience = std::chrono::seconds(10);

// What the completions saw, and a way to wait for them.
struct Completions {
    // One report as the callback received it. A report can be failed and still carry a positive
    // byte count, as a read cut short by the end of the file does.
    struct Call {
        int32_t bytes;
        bool failed;
        IReadFile* file;
        bool onReader;
    };

    // The callback handed to the reads; the user pointer must be a Completions, because it is used
    // without a null check. Notifying with the lock held means a waiter cannot leave waitFor
    // before notify_all has returned.
    static void record(int32_t bytes, bool failed, IReadFile* file, void* user) {
        auto* self = static_cast<Completions*>(user);
        std::lock_guard<std::mutex> hold(self->mutex);
        self->calls.push_back({bytes, failed, file, !pthread_equal(pthread_self(), self->caller)});
        self->changed.notify_all();
    }
    // The predicate is tested before the first wait, so a completion that came earlier is not
    // missed. False means the time ran out with fewer than count reports.
    bool waitFor(std::size_t count) {
        std::unique_lock<std::mutex> hold(mutex);
        return changed.wait_for(hold, kPatience, [&] { return calls.size() >= count; });
    }
    std::size_t count() {
        std::lock_guard<std::mutex> hold(mutex);
        return calls.size();
    }

    // Taken at construction, so the object has to be built on the thread that issues the reads for
    // onReader to mean anything.
    pthread_t caller = pthread_self();
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by the mutex while reports may still arrive. The tests index it without the lock
    // only after waitFor has seen every read they issued.
    std::vector<Call> calls;
};

TEST_F(FileStreamTest, AReadFileOpensTheNameInTheDataLocation) {
    const std::string content = Pattern(300);
    sandbox.Write("Vesk3.app/data/level.bin", content);
    Ptr<IReadFile> file = createReadFile("data/level.bin");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getSize(), 300);
    EXPECT_STREQ(file->getFileName(), "data/level.bin");
    EXPECT_EQ(std::string(file->getFullPath()), (sandbox.Bundle() / "data/level.bin").string());
    EXPECT_EQ(ReadAll(*file, 100), content.substr(0, 100));
    EXPECT_EQ(file->getPos(), 100);
    // The read above left the position at 100, so a relative move of -50 lands on 50, where the
    // next ten bytes are taken.
    EXPECT_TRUE(file->seek(-50, true));
    EXPECT_EQ(ReadAll(*file, 10), content.substr(50, 10));
    EXPECT_FALSE(file->seek(-1));
    EXPECT_EQ(file->getBuffer(), nullptr);
    EXPECT_FALSE(file->isMemoryFile());
}

TEST_F(FileStreamTest, MissingEmptyAndRefusedFilesGiveNoReadFile) {
    sandbox.Write("Vesk3.app/empty.bin", "");
    sandbox.Write("Vesk3.app/tampered.bin", "changed");
    // The list gives tampered.bin a checksum that does not fit its content, so the file is there
    // and not empty and is still refused.
    sandbox.Write("Vesk3.app/sums.crc", "tampered.bin 12345\n");
    ASSERT_TRUE(bkf::CrcRegistry::Load("sums.crc", true));

    EXPECT_EQ(createReadFile("missing.bin"), nullptr);
    EXPECT_EQ(createReadFile("empty.bin"), nullptr);
    EXPECT_EQ(createReadFile("tampered.bin"), nullptr);
    EXPECT_EQ(createReadFile(""), nullptr);

    // Building the object directly yields an instance even when nothing opened, where
    // createReadFile gives null. Its calls must then answer with zero or false.
    CBkfReadFile closed("missing.bin");
    char byte = 0;
    EXPECT_FALSE(closed.isOpen());
    EXPECT_EQ(closed.read(&byte, 1), 0);
    EXPECT_FALSE(closed.seek(0));
    EXPECT_EQ(closed.getSize(), 0);
    EXPECT_EQ(closed.getPos(), 0);
    // The user pointer is null, so a refused request must not call the completion at all; record
    // would dereference it.
    EXPECT_FALSE(closed.readAsyncAt(&byte, 1, 0, &Completions::record, nullptr));
}

TEST_F(FileStreamTest, AnAsynchronousReadPastTheEndReportsTheShortCountAsAFailure) {
    const std::string content = Pattern(500);
    sandbox.Write("Vesk3.app/stream.bin", content);
    Ptr<IReadFile> file = createReadFile("stream.bin");
    ASSERT_NE(file, nullptr);
    std::vector<char> buffer(100);
    Completions done;
    // Only 500 - 460 = 40 of the 100 bytes exist. The request is accepted, and the shortage shows
    // up in the completion.
    ASSERT_TRUE(file->readAsyncAt(buffer.data(), 100, 460, &Completions::record, &done));
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_EQ(done.calls[0].bytes, 40);
    EXPECT_TRUE(done.calls[0].failed);
    EXPECT_EQ(done.calls[0].file, file.get());
    EXPECT_TRUE(done.calls[0].onReader);
    EXPECT_EQ(std::string(buffer.data(), 40), content.substr(460));
    file.reset(); // waits for the completion to finish with the file
}

TEST_F(FileStreamTest, AnAsynchronousReadAtThePositionReadsWholeAndClearsThePendingFlag) {
    const std::string content = Pattern(500);
    sandbox.Write("Vesk3.app/stream.bin", content);
    Ptr<CBkfReadFile> file(new CBkfReadFile("stream.bin"));
    // readAsync takes no offset, so this position decides that bytes 200 to 249 are read.
    file->seek(200);
    std::vector<char> buffer(50);
    Completions done;
    ASSERT_TRUE(file->readAsync(buffer.data(), 50, &Completions::record, &done));
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_EQ(done.calls[0].bytes, 50);
    EXPECT_FALSE(done.calls[0].failed);
    EXPECT_EQ(std::string(buffer.data(), 50), content.substr(200, 50));
    // Asked as soon as the completion is recorded, so the flag has to be down before the callback
    // runs.
    EXPECT_FALSE(file->isReadPending());
}

TEST_F(FileStreamTest, ManyReadsInFlightAllCompleteThroughTheDescriptorPool) {
    const std::string content = Pattern(4000);
    sandbox.Write("Vesk3.app/stream.bin", content);
    Ptr<IReadFile> file = createReadFile("stream.bin");
    constexpr int kReads = 40;
    std::vector<std::vector<char>> buffers(kReads, std::vector<char>(100));
    Completions done;
    // Forty reads of 100 bytes cover the 4000 bytes exactly, each into its own buffer. Completions
    // may arrive in whatever order; just their number and the buffers' contents are compared.
    for (int i = 0; i < kReads; ++i) {
        ASSERT_TRUE(file->readAsyncAt(buffers[i].data(), 100, i * 100, &Completions::record, &done));
    }
    ASSERT_TRUE(done.waitFor(kReads));
    for (int i = 0; i < kReads; ++i) {
        EXPECT_EQ(std::string(buffers[i].data(), 100), content.substr(static_cast<std::size_t>(i) * 100, 100));
    }
    EXPECT_GE(vantor::io::CAsyncReadDescPool::getInstance().getCapacity(), 32u);
}

TEST_F(FileStreamTest, DroppingAFileWaitsForItsReadsInFlight) {
    const std::string content = Pattern(200000);
    sandbox.Write("Vesk3.app/big.bin", content);
    Ptr<IReadFile> file = createReadFile("big.bin");
    std::vector<char> buffer(200000);
    Completions done;
    ASSERT_TRUE(file->readAsyncAt(buffer.data(), 200000, 0, &Completions::record, &done));
    // No waitFor here on purpose: the completion must have run, and the whole buffer must be
    // filled, by the time reset returns.
    file.reset();
    EXPECT_EQ(done.count(), 1u);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), content);
}

TEST_F(FileStreamTest, AClonedReadFileHasItsOwnStreamAtTheKeptPosition) {
    const std::string content = Pattern(100);
    sandbox.Write("Vesk3.app/clone.bin", content);
    Ptr<IReadFile> file = createReadFile("clone.bin");
    file->seek(10);
    Ptr<IReadFile> kept = file->clone(true);
    Ptr<IReadFile> fresh = file->clone(false);
    EXPECT_EQ(kept->getPos(), 10);
    EXPECT_EQ(fresh->getPos(), 0);
    // Reading from the clone moves the clone alone to 15; the original stays at 10 and reads from
    // there.
    EXPECT_EQ(ReadAll(*kept, 5), content.substr(10, 5));
    EXPECT_EQ(file->getPos(), 10);
    EXPECT_EQ(ReadAll(*file, 2), content.substr(10, 2));
    EXPECT_STREQ(kept->getFullPath(), file->getFullPath());

    // A clone of a file that has gone meanwhile is handed out without a stream.
    std::filesystem::remove(sandbox.Bundle() / "clone.bin");
    Ptr<IReadFile> orphan = file->clone(true);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->getSize(), 0);
}

TEST_F(FileStreamTest, AnUnzippedArchiveFileReportsItsMemberName) {
    sandbox.Write("Vesk3.app/unpacked/textures/wall.png", "png bytes");
    // The first name is the path that is opened, the second the one getFileName reports;
    // getFullPath still follows the first.
    vantor::io::CUnzipReadFile file("unpacked/textures/wall.png", "textures/wall.png");
    ASSERT_TRUE(file.isOpen());
    EXPECT_STREQ(file.getFileName(), "textures/wall.png");
    EXPECT_EQ(std::string(file.getFullPath()), (sandbox.Bundle() / "unpacked/textures/wall.png").string());
    EXPECT_EQ(ReadAll(file, 3), "png");
}

// While the engine runs, the file streams' scratch buffers come from the engine's pools.
TEST(CBkfReadFileStartup, TheEngineStartInstallsItsAllocatorForFileStreams) {
    // Without pools there is nothing to compare against, and fromPools would dereference a null
    // pointer.
    if (!vantor::memory::usesMemoryPools() || vantor::memory::getSmallBlockPools() == nullptr) {
        GTEST_SKIP() << "the engine's pools are not in use in this build";
    }
    // Allocates a new block on each call, so the answer reflects the allocator installed at that
    // moment.
    const auto fromPools = [] {
        bkf::FileStreamAllocator::Block block(16);
        return vantor::memory::getSmallBlockPools()->contains(block.Get());
    };
    EXPECT_FALSE(fromPools());
    ASSERT_TRUE(vantor::core::startup());
    EXPECT_TRUE(fromPools());
    ASSERT_TRUE(vantor::core::shutdown());
    EXPECT_FALSE(fromPools());
}

} // namespace

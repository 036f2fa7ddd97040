/*
 * Checks asynchronous file reads from request to callback: ReadASync queues a read, a reader
 * thread carries it out in positional pieces, and one completion reports the byte count or -1.
 * Completions collects those reports under a mutex and lets the test wait for them, while Gate
 * stalls the reader thread to keep later reads queued. Buffers and recorders belong to the test
 * and must outlive the reads that use them. Closing a stream waits for its outstanding reads.
 */
#include "FileStreamFixture.h"

#include "bkf/ReadASyncThread.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using bkf::FileStream;
using tests::FileStreamTest;

// Bounds every wait, so a completion that never arrives fails the test instead of hanging it.
constexpr auto kPatience = std::chrono::seconds(10);

// Records the positional reads the reader thread makes on it.
class RecordingStream : public FileStream {
public:
    using FileStream::FileStream;
    ~RecordingStream() override { Close(); } // the reads use this class's part: wait for them here

    // Notes the size and offset asked for, then forwards to the real read with the mutex already
    // released.
    int ReadWithOffset(void* buffer, int count, int offset) override {
        {
            std::lock_guard<std::mutex> hold(mutex);
            pieces.emplace_back(count, offset);
        }
        return FileStream::ReadWithOffset(buffer, count, offset);
    }

    std::mutex mutex;
    std::vector<std::pair<int, int>> pieces;
};

// What the completion callbacks saw, and a way to wait for them.
struct Completions {
    // The user pointer must be a Completions. One index in the three vectors describes one
    // callback. notify_all runs with the mutex held, so a waiter cannot return and destroy the
    // object before that call is done.
    static void Record(int result, bkf::Stream* stream, void* user) {
        auto* self = static_cast<Completions*>(user);
        std::lock_guard<std::mutex> hold(self->mutex);
        self->results.push_back(result);
        self->streams.push_back(stream);
        self->onReader.push_back(!pthread_equal(pthread_self(), self->caller));
        self->changed.notify_all();
    }
    // Returns at once if enough results are already there, and false if they do not arrive in
    // time.
    bool WaitFor(std::size_t count) {
        std::unique_lock<std::mutex> hold(mutex);
        return changed.wait_for(hold, kPatience, [&] { return results.size() >= count; });
    }

    // The thread that creates the object; onReader is true for a callback that ran on a different
    // one.
    pthread_t caller = pthread_self();
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> results;
    std::vector<bkf::Stream*> streams;
    std::vector<bool> onReader;
};

TEST_F(FileStreamTest, AnAsynchronousReadIsServedInPiecesWithOneCompletion) {
    const std::string content = Pattern(50000);
    sandbox.Write("Vesk3.app/big.bin", content);
    RecordingStream stream("big.bin", 0x801);
    ASSERT_TRUE(stream.IsOpen());
    std::vector<char> buffer(40000);
    Completions done;
    ASSERT_TRUE(stream.ReadASync(buffer.data(), 40000, 100, &Completions::Record, &done));
    ASSERT_TRUE(done.WaitFor(1));
    // Once no read of the stream is outstanding, the results and pieces can be read below without
    // their mutexes.
    EXPECT_TRUE(stream.GetImpl().WaitForAsyncReads(-1));

    EXPECT_EQ(done.results, std::vector<int>{40000});
    EXPECT_EQ(done.streams[0], &stream);
    EXPECT_TRUE(done.onReader[0]);
    // Pieces hold at most 16384 bytes, each starting where the last ended: 100 + 16384 = 16484,
    // then 32868, and the remaining 7232 make up 40000.
    const std::vector<std::pair<int, int>> expected = {{16384, 100}, {16384, 16484}, {7232, 32868}};
    EXPECT_EQ(stream.pieces, expected);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), content.substr(100, 40000));
    EXPECT_EQ(stream.GetImpl().GetPendingCount(), 0);
    // Positional reads leave the stream's own position alone.
    EXPECT_EQ(stream.Tell(), 0);
}

TEST_F(FileStreamTest, AnAsynchronousReadPastTheEndFailsAndOneAcrossItIsShort) {
    sandbox.Write("Vesk3.app/small.bin", Pattern(1000));
    FileStream stream("small.bin", 0x801);
    std::vector<char> buffer(100);
    Completions done;
    ASSERT_TRUE(stream.ReadASync(buffer.data(), 100, 1000, &Completions::Record, &done));
    ASSERT_TRUE(stream.ReadASync(buffer.data(), 100, 5000, &Completions::Record, &done));
    ASSERT_TRUE(stream.ReadASync(buffer.data(), 100, 960, &Completions::Record, &done));
    ASSERT_TRUE(done.WaitFor(3));
    // The file has 1000 bytes: offsets 1000 and 5000 have nothing to read and give -1, while 960
    // leaves 40 of the 100 asked for. Results come in the order the reads were queued.
    EXPECT_EQ(done.results, (std::vector<int>{-1, -1, 40}));
    EXPECT_EQ(std::string(buffer.data(), 40), Pattern(1000).substr(960));
}

// The first callback holds the reader thread until the test lets it go, so that the reads behind
// it are certainly still queued when the stream closes.
struct Gate {
    static void Hold(int result, bkf::Stream* stream, void* user) {
        auto* self = static_cast<Gate*>(user);
        std::unique_lock<std::mutex> hold(self->mutex);
        self->entered = true;
        self->changed.notify_all();
        // The wait releases the mutex, which is what lets Open() get in and set the flag.
        self->changed.wait_for(hold, kPatience, [&] { return self->open; });
        hold.unlock();
        Completions::Record(result, stream, self->completions);
    }
    void WaitUntilEntered() {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait_for(hold, kPatience, [&] { return entered; });
    }
    void Open() {
        std::lock_guard<std::mutex> hold(mutex);
        open = true;
        changed.notify_all();
    }

    Completions* completions = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
};

TEST_F(FileStreamTest, ClosingWaitsForEveryQueuedReadOfTheStream) {
    sandbox.Write("Vesk3.app/big.bin", Pattern(40000));
    FileStream stream("big.bin", 0x801);
    std::vector<char> first(100);
    std::vector<std::vector<char>> rest(6, std::vector<char>(40000));
    Completions done;
    Gate gate;
    gate.completions = &done;
    ASSERT_TRUE(stream.ReadASync(first.data(), 100, 0, &Gate::Hold, &gate));
    for (auto& buffer : rest) {
        ASSERT_TRUE(stream.ReadASync(buffer.data(), 40000, 0, &Completions::Record, &done));
    }
    gate.WaitUntilEntered();
    // A read counts as outstanding until its callback has returned, so both the immediate and the
    // 5 ms wait fail while the gate is shut.
    EXPECT_FALSE(stream.GetImpl().WaitForAsyncReads(0));
    EXPECT_FALSE(stream.GetImpl().WaitForAsyncReads(5));

    gate.Open();
    // Close() must return only after all seven callbacks have run, which is why the results are
    // checked without WaitFor.
    stream.Close();
    {
        std::lock_guard<std::mutex> hold(done.mutex);
        EXPECT_EQ(done.results, (std::vector<int>{100, 40000, 40000, 40000, 40000, 40000, 40000}));
    }
    EXPECT_TRUE(stream.GetImpl().WaitForAsyncReads(0));
    EXPECT_FALSE(stream.IsOpen());
}

TEST_F(FileStreamTest, ACallbackMayCloseItsOwnStream) {
    sandbox.Write("Vesk3.app/f.bin", Pattern(64));
    auto* stream = new FileStream("f.bin", 0x801);
    struct Closer {
        static void Close(int result, bkf::Stream* closing, void* user) {
            // Runs on the reader thread, inside the callback of the stream's only read. A close
            // that waited for that read here would never return. Record then gets a null stream
            // because the object is gone.
            delete static_cast<FileStream*>(closing);
            Completions::Record(result, nullptr, user);
        }
    };
    char buffer[64];
    Completions done;
    ASSERT_TRUE(stream->ReadASync(buffer, 64, 0, &Closer::Close, &done));
    ASSERT_TRUE(done.WaitFor(1));
    EXPECT_EQ(done.results, std::vector<int>{64});
}

} // namespace

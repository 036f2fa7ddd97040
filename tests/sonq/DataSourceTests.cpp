/*
 * Loads sounds into the engine and follows each source from its load to its destruction, which
 * shows in the count of streams still alive. A load makes a stream and a decoder over it and
 * returns a handle; copies of the handle raise the source's reference count, but a source that
 * nobody holds goes only in an update pass, run here by PassAfter. A destruction raises the
 * generation of the source's bucket, which sends that bucket's handles through the table once. The
 * last tests load files, one of them from a file system whose file keeps growing.
 */
#include "SonqTestDecoder.h"
#include "SonqTestSupport.h"

#include "sonq/src/DataSource.h"
#include "sonq/src/FileSystem.h"
#include "sonq/src/StreamMemory.h"

#include "tests/support/TempSandbox.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using sonq::DataHandle;
using sonq::DataSource;
using sonq::DecoderFormat;
using sonq_test::CountingStream;
using sonq_test::HeaderSound;
using ::testing::ElementsAre;

// Mono, 44100 Hz, 16 bits and 88200 samples: 88200 / 44100 = 2 seconds.
constexpr DecoderFormat kTwoSeconds{1, 44100, 16, 88200};

// An initialised engine with two test types registered: the counting memory stream and the header decoder.
class DataSourceTest : public sonq_test::SonqEngineTest {
protected:
    // The order matters: the internal engine can be found only once the engine exists, and the
    // type numbers used by Load come from registering with it.
    void SetUp() override {
        SonqEngineTest::SetUp();
        CountingStream::ResetCounts();
        engine = &InitializedEngine();
        internal = sonq::FindSonqEngineInternal();
        countingStream = internal->RegisterStreamType(&CountingStream::Make);
        headerDecoder = internal->RegisterDecoderType(&sonq_test::HeaderDecoder::Make);
    }

    // A source of the test format over a counting stream (a private copy of the bytes).
    DataHandle Load(const DecoderFormat& format, int decoderType = -1) {
        const std::string bytes = HeaderSound(format);
        // The bytes are a local string that is gone when Load returns, so the stream has to work
        // on its own copy.
        sonq::StreamMemoryParams params{bytes.data(), static_cast<int32_t>(bytes.size()), 1, 0};
        // The final 3 is the group number that the first test reads back from the source.
        return engine->LoadDataSource(countingStream, &params, decoderType < 0 ? headerDecoder : decoderType, nullptr,
                                      3);
    }
    static DataSource* SourceOf(const DataHandle& handle) { return static_cast<DataSource*>(handle.GetObject()); }
    // The bucket generation the handle saw at its last lookup. While it equals the bucket's
    // current one, the handle can skip the table.
    static uint32_t CachedGeneration(const sonq::Handle& handle) {
        uint32_t generation = 0;
        int32_t bucket = 0;
        handle.GetCacheInfo(&generation, &bucket);
        return generation;
    }

    sonq::SonqEngine* engine = nullptr;
    sonq::SonqEngineInternal* internal = nullptr;
    int countingStream = -1;
    int headerDecoder = -1;
};

TEST_F(DataSourceTest, ASourceLivesWhileHandlesHoldItAndGoesAtTheNextPassAfterTheLast) {
    // A bare pointer kept outside the block, so that the count can be read after the handles are
    // gone. It holds no reference and dangles after the pass below.
    DataSource* source = nullptr;
    {
        const DataHandle loaded = Load(kTwoSeconds);
        ASSERT_FALSE(loaded.IsInvalid());
        source = SourceOf(loaded);
        ASSERT_NE(source, nullptr);
        // One handle, one reference: the engine's own listing of the source does not count.
        EXPECT_EQ(source->GetRefCount(), 1);
        EXPECT_EQ(source->groupId, 3);
        EXPECT_TRUE(engine->IsReady(loaded));
        EXPECT_FLOAT_EQ(engine->GetDuration(loaded), 2.0f);
        engine->SetPriorityBankId(loaded, 7);
        EXPECT_EQ(source->priorityBankId, 7);

        const DataHandle copy(loaded);
        DataHandle other;
        other = copy;
        EXPECT_EQ(source->GetRefCount(), 3);
        EXPECT_TRUE(other == loaded);
        other = loaded; // the same source: nothing changes
        EXPECT_EQ(source->GetRefCount(), 3);
    }
    // All three let go: nothing holds the source, but only the update pass destroys it.
    EXPECT_EQ(source->GetRefCount(), 0);
    EXPECT_EQ(CountingStream::Alive(), 1);
    EXPECT_EQ(internal->GetDataSourceCount(), 1);
    PassAfter(*engine, 0.033);
    EXPECT_EQ(CountingStream::Alive(), 0);
    EXPECT_EQ(internal->GetDataSourceCount(), 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(DataSourceTest, AHeldSourceStaysThroughPassesAndAGoneOneAnswersNothingSilently) {
    DataHandle held = Load(kTwoSeconds);
    PassAfter(*engine, 0.033);
    PassAfter(*engine, 0.033);
    EXPECT_TRUE(engine->IsReady(held));
    EXPECT_EQ(CountingStream::Alive(), 1);

    // A source that is not ready refuses its duration.
    DataSource* source = SourceOf(held);
    // The state is guarded by the source's own mutex, so the test takes it like any other writer.
    // The lambda keeps the bare pointer and must not be called once the source is destroyed.
    const auto setState = [source](int32_t state) {
        sonq::MutexLock lock(source->stateMutex);
        source->state = state;
    };
    setState(3);
    EXPECT_FALSE(engine->IsReady(held));
    EXPECT_EQ(engine->GetDuration(held), 0.0f);
    EXPECT_THAT(lines, ElementsAre("[SONQ W4] Current data source state doesn't allow GetDuration calls"));

    // A failed source goes at the next pass even while held; its handle then finds nothing.
    setState(DataSource::kStateFailed);
    { const DataHandle queueing(held); }
    // The failed source is destroyed here although held still refers to it, so a reference keeps a
    // source alive only as long as it has not failed.
    PassAfter(*engine, 0.033);
    EXPECT_EQ(CountingStream::Alive(), 0);
    lines.clear();
    EXPECT_FALSE(engine->IsReady(held));
    EXPECT_EQ(engine->GetDuration(held), 0.0f);
    engine->SetPriorityBankId(held, 2);
    // Copying a handle whose source is gone copies the id and touches nothing else.
    const DataHandle copyOfGone(held);
    EXPECT_EQ(copyOfGone.GetId(), held.GetId());
    EXPECT_TRUE(lines.empty());
}

TEST_F(DataSourceTest, LoadsThatCannotMakeASourceDestroyWhatTheyMade) {
    struct LoadCase {
        const char* what;
        int streamType;  // -1: the counting stream
        int decoderType; // -1: the header decoder
        DecoderFormat format;
        bool made;
        bool logged;
    };
    // Unknown types end the load silently; the message comes only when a decoder was made but its
    // format is refused. The last two cases mark the limit: 192000 Hz passes, 192001 does not. The
    // case that succeeds stands last, so no source of an earlier case is alive when the counts are
    // reset.
    const LoadCase cases[] = {
        {"unknown stream type", 9, -1, kTwoSeconds, false, false},
        {"negative stream type", -2, -1, kTwoSeconds, false, false},
        {"decoder type without factory", -1, sonq::kDecoderNone, kTwoSeconds, false, false},
        {"unknown decoder type", -1, 31, kTwoSeconds, false, false},
        {"no channels", -1, -1, {0, 44100, 16, 10}, false, true},
        {"no sample rate", -1, -1, {1, 0, 16, 10}, false, true},
        {"no sample width", -1, -1, {1, 44100, 0, 10}, false, true},
        {"rate above 192000", -1, -1, {1, 192001, 16, 10}, false, true},
        {"rate of 192000", -1, -1, {2, 192000, 8, 10}, true, false},
    };
    for (const LoadCase& test : cases) {
        SCOPED_TRACE(test.what);
        CountingStream::ResetCounts();
        lines.clear();
        const std::string bytes = HeaderSound(test.format);
        sonq::StreamMemoryParams params{bytes.data(), static_cast<int32_t>(bytes.size()), 1, 0};
        const DataHandle handle =
            engine->LoadDataSource(test.streamType == -1 ? countingStream : test.streamType, &params,
                                   test.decoderType == -1 ? headerDecoder : test.decoderType, nullptr, 0);
        EXPECT_EQ(handle.IsInvalid(), !test.made);
        EXPECT_EQ(handle.GetObject() != nullptr, test.made);
        // For a refused decoder type the stream may already exist; zero alive shows that the
        // failed load destroyed it again.
        EXPECT_EQ(CountingStream::Alive(), test.made ? 1 : 0);
        if (test.logged) {
            EXPECT_THAT(lines, ElementsAre("[SONQ W2] Could not create DataSource"));
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

TEST_F(DataSourceTest, ADestructionSendsOnlyTheHandlesOfItsBucketThroughTheTableOnce) {
    std::vector<DataHandle> handles;
    for (int source = 0; source < 17; ++source) {
        handles.push_back(Load(kTwoSeconds));
        // New sources take the 16 buckets in turn, so number 16 shares bucket 0 with number 0.
        // That gives one bucket with a survivor after a destruction.
        EXPECT_EQ(SourceOf(handles.back())->bucket, source % 16);
    }
    PassAfter(*engine, 0.033);
    handles[16] = DataHandle(); // the second source of bucket 0 let go
    PassAfter(*engine, 0.033);
    EXPECT_EQ(internal->GetDataSourceCount(), 16);
    EXPECT_EQ(internal->GetBucketGeneration(0), 1u);
    EXPECT_EQ(internal->GetBucketGeneration(5), 0u);

    // The destruction raised bucket 0 to generation 1, but the handle still remembers 0. Its next
    // use notices the difference; bucket 5 lost nothing, so its handle stays at 0 throughout.
    EXPECT_EQ(CachedGeneration(handles[0]), 0u);
    EXPECT_TRUE(engine->IsReady(handles[0])); // through the table, which refreshes the cache
    EXPECT_EQ(CachedGeneration(handles[0]), 1u);
    EXPECT_TRUE(engine->IsReady(handles[0])); // and the quick way from then on
    EXPECT_EQ(CachedGeneration(handles[0]), 1u);
    EXPECT_TRUE(engine->IsReady(handles[5]));
    EXPECT_EQ(CachedGeneration(handles[5]), 0u);
}

TEST_F(DataSourceTest, TearDownReleasesEverySourceAndLeftHandlesDoNothing) {
    DataHandle listed = Load(kTwoSeconds);
    PassAfter(*engine, 0.033);
    // No pass has run since this load, unlike the first one, so the engine is torn down with one
    // source from before a pass and one from after it.
    DataHandle fresh = Load(kTwoSeconds);
    EXPECT_EQ(CountingStream::Alive(), 2);
    sonq::DestroySonqEngine();
    EXPECT_EQ(CountingStream::Alive(), 0);
    EXPECT_TRUE(lines.empty());
    // The engine is gone: the handles let go of nothing.
    listed = fresh;
    EXPECT_EQ(listed, fresh);
}

// A file system over one file that grows by 4096 bytes after every read: byte i is the i-th byte of the test
// sound, and the sound goes on for ever.
class GrowingFileSystem : public sonq::FileSystem {
public:
    // More than two requests of 65536 bytes: 150000 = 2 × 65536 + 18928, so the loader has to join
    // several pieces and end with a partial one.
    static constexpr int kFirstSize = 150000;

    // Behind the header the bytes repeat every 251 positions. That does not divide 65536, so a
    // piece copied to the place of its neighbour would show as a mismatch.
    static uint8_t ByteAt(int64_t position) {
        static const std::string header = HeaderSound({1, 8000, 8, kFirstSize - sonq_test::kHeaderBytes});
        return position < sonq_test::kHeaderBytes ? static_cast<uint8_t>(header[position])
                                                  : static_cast<uint8_t>(position * 7 % 251);
    }

    class GrowingFile : public sonq::FileInterface {
    public:
        explicit GrowingFile(GrowingFileSystem& owner) : FileInterface("growing.snd", nullptr), m_owner(owner) {}
        int Read(void* buffer, int elementSize, int count) override {
            if (elementSize != 1 || count < 1) {
                return 0;
            }
            // Records what was asked for, not what was delivered, so an oversized request shows
            // even when the file is shorter.
            m_owner.largestRequest = std::max(m_owner.largestRequest, count);
            const int bytes = static_cast<int>(std::min<int64_t>(count, m_length - m_position));
            for (int byte = 0; byte < bytes; ++byte) {
                static_cast<uint8_t*>(buffer)[byte] = ByteAt(m_position + byte);
            }
            m_position += bytes;
            m_owner.delivered += bytes;
            // Grows even after a read that returned nothing, so a loader that read until the end
            // of the file would never finish. It has to stop at the size it measured before its
            // first read.
            m_length += 4096;
            return bytes;
        }
        int Seek(int offset, int origin) override {
            // Origin 2 counts from the present end, 1 from the position, and the rest from the
            // start. The length measured this way is kFirstSize only until the first read.
            m_position = (origin == 2 ? m_length : origin == 1 ? m_position : 0) + offset;
            return 0;
        }
        int Tell() override { return static_cast<int>(m_position); }

    private:
        GrowingFileSystem& m_owner;
        int64_t m_length = kFirstSize;
        int64_t m_position = 0;
    };

    sonq::FileInterface* OpenFileUnlocked(const char* name, int mode) override {
        if (std::string(name) != "growing.snd" || mode != sonq::kOpenRead) {
            return nullptr;
        }
        ++openFiles;
        return sonq::New<GrowingFile>(*this);
    }
    int CloseFileUnlocked(sonq::FileInterface* file) override {
        if (file == nullptr) {
            return -1;
        }
        --openFiles;
        sonq::Delete(file);
        return 0;
    }

    // The counters live in the file system and not in the file, so they can be read after the file
    // is closed.
    int openFiles = 0;
    int largestRequest = 0;
    int64_t delivered = 0;
};

TEST_F(DataSourceTest, ALoadIntoMemoryReadsExactlyTheSizeMeasuredOfAFileThatGrows) {
    sonq::DestroyFileSystem(); // the engine's default one, made at Initialize
    auto* fileSystem = sonq::New<GrowingFileSystem>();
    ASSERT_TRUE(sonq::InstallFileSystem(fileSystem));
    const DataHandle handle = engine->LoadDataSourceFromFileToRAM("growing.snd", headerDecoder, 1);
    ASSERT_FALSE(handle.IsInvalid());
    EXPECT_EQ(fileSystem->openFiles, 0);
    // Each byte was read once and none beyond the measured size, although every read made the file
    // 4096 bytes longer.
    EXPECT_EQ(fileSystem->delivered, GrowingFileSystem::kFirstSize);
    EXPECT_LE(fileSystem->largestRequest, 65536);

    const auto* stream = dynamic_cast<const sonq::StreamMemory*>(SourceOf(handle)->stream);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(const_cast<sonq::StreamMemory*>(stream)->GetSize(), GrowingFileSystem::kFirstSize);
    // Counted in one sum, so that a misplaced piece gives one failure instead of thousands.
    int mismatches = 0;
    for (int position = 0; position < GrowingFileSystem::kFirstSize; ++position) {
        mismatches += stream->GetData()[position] != GrowingFileSystem::ByteAt(position) ? 1 : 0;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(engine->LoadDataSourceFromFileToRAM("missing.snd", headerDecoder, 1).IsInvalid(), true);
    EXPECT_TRUE(lines.empty());
}

TEST_F(DataSourceTest, SoundsLoadFromFilesStreamedOrWholeThroughTheDefaultFileSystem) {
    tests::TempSandbox sandbox;
    // The header's 16 bytes and 64 of sound make the 80 expected below. The duration comes from
    // the header's 88200 samples, not from the 64 bytes that are really there.
    const std::string sound = sandbox.Write("two.snd", HeaderSound(kTwoSeconds, std::string(64, '\5'))).string();
    const std::string empty = sandbox.Write("empty.snd", "").string();

    const DataHandle streamed = engine->LoadDataSourceFromFile(sound.c_str(), headerDecoder, 2);
    ASSERT_FALSE(streamed.IsInvalid());
    EXPECT_TRUE(SourceOf(streamed)->stream->IsFileBacked());
    EXPECT_EQ(SourceOf(streamed)->stream->GetSize(), 80);
    EXPECT_FLOAT_EQ(engine->GetDuration(streamed), 2.0f);

    const DataHandle whole = engine->LoadDataSourceFromFileToRAM(sound.c_str(), headerDecoder, 2);
    ASSERT_FALSE(whole.IsInvalid());
    EXPECT_FALSE(SourceOf(whole)->stream->IsFileBacked());
    EXPECT_EQ(SourceOf(whole)->stream->GetSize(), 80);
    // Each load makes a source of its own, even from the same file.
    EXPECT_FALSE(streamed == whole);
    EXPECT_TRUE(lines.empty());

    EXPECT_TRUE(engine->LoadDataSourceFromFileToRAM(empty.c_str(), headerDecoder, 2).IsInvalid());
    EXPECT_TRUE(engine->LoadDataSourceFromFile(empty.c_str(), headerDecoder, 2).IsInvalid());
}

} // namespace

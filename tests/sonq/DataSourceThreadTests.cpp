/*
 * Pits handle churn on the engine's calls against a thousand UpdateSources passes on a second
 * thread, then checks that no source or stream outlives its handles. Two atomics tie the threads
 * together: gameStarted holds the passes back until a source has been loaded, and passes ends the
 * game loop at 1000. The final counts are read only after the updater has been joined.
 */
#include "SonqTestDecoder.h"
#include "SonqTestSupport.h"

#include "sonq/src/StreamMemory.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>

namespace {

using sonq_test::CountingStream;

using DataSourceThreadTest = sonq_test::SonqEngineTest;

// The game thread makes, copies, queries and drops handles while another thread runs the update passes.
TEST_F(DataSourceThreadTest, HandlesComeAndGoWhileTheUpdatePassesRun) {
    CountingStream::ResetCounts();
    sonq::SonqEngine& engine = InitializedEngine();
    sonq::SonqEngineInternal& internal = *sonq::FindSonqEngineInternal();
    const int streamType = internal.RegisterStreamType(&CountingStream::Make);
    const int decoderType = internal.RegisterDecoderType(&sonq_test::HeaderDecoder::Make);
    const std::string bytes = sonq_test::HeaderSound({2, 22050, 16, 22050});

    std::atomic<int> passes{0};
    std::atomic<bool> gameStarted{false};
    std::thread updater([&] {
        while (!gameStarted.load()) {
            std::this_thread::yield();
        }
        // Counted after the pass, so a value of 1000 means that 1000 passes have finished.
        for (; passes.load() < 1000; passes.fetch_add(1)) {
            internal.UpdateSources();
            std::this_thread::yield();
        }
    });
    {
        std::array<sonq::DataHandle, 8> kept;
        int notReady = 0;
        for (int round = 0; passes.load() < 1000; ++round) {
            sonq::StreamMemoryParams params{bytes.data(), static_cast<int32_t>(bytes.size()), 1, 0};
            sonq::DataHandle loaded = engine.LoadDataSource(streamType, &params, decoderType, nullptr, 0);
            sonq::DataHandle& slot = kept[static_cast<size_t>(round) % kept.size()];
            slot = loaded; // lets the slot's earlier source go
            const sonq::DataHandle copy(slot);
            gameStarted.store(true);
            notReady += engine.IsReady(copy) ? 0 : 1;
            // In rounds 0 to 4 this picks slots 3 to 7, which have not been filled yet, so empty
            // handles are passed too; round 5 is the first to reach a filled slot.
            engine.SetPriorityBankId(kept[(static_cast<size_t>(round) + 3) % kept.size()], round % 4);
        }
        EXPECT_EQ(notReady, 0);
        EXPECT_GT(CountingStream::Made(), 0);
    }
    // Joined first, so that the last pass below never overlaps one on the updater.
    updater.join();
    // Every handle is gone: the next pass destroys what the last ones let go.
    internal.UpdateSources();
    EXPECT_EQ(internal.GetDataSourceCount(), 0);
    EXPECT_EQ(CountingStream::Alive(), 0);
    EXPECT_TRUE(lines.empty());
}

} // namespace

#include "vantor/memory/ProcessBuffer.h"
#include "vantor/memory/ProcessBufferHeap.h"
#include "vantor/memory/SProcessBufferAllocator.h"
#include "vantor/memory/SThreadContext.h"

#include "bkf/Globals.h"
#include "bkf/Thread.h"
#include "tests/vantor/CapturingLogSink.h"
#include "vantor/core/startup.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace vantor::core;

// The framework makes the thread-local keys when its main thread is initialised; the engine then runs
// on this thread, as on the game thread.
class ProcessBuffers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bkf::GetGlobals()->threadRegistry.InitMainThread(); }
    void SetUp() override { ASSERT_TRUE(startup()); }
    void TearDown() override { EXPECT_TRUE(shutdown()); }
};

TEST_F(ProcessBuffers, TheEngineStartGivesTheStartingThreadAnArenaAndTheStopTakesItBack) {
    ProcessBufferHeap* heap = getProcessBufferHeap();
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->getArenaSize(), kEngineProcessBufferSize);
    EXPECT_TRUE(getProcessBufferFallback());

    EXPECT_FALSE(startup()); // nested: nothing runs again
    EXPECT_FALSE(shutdown());
    EXPECT_EQ(heap->getArenaSize(), kEngineProcessBufferSize);

    void* block = allocProcessBuffer(64);
    EXPECT_TRUE(heap->owns(block));
    releaseProcessBuffer(block);
    EXPECT_EQ(setProcessBufferSize(266240), 0);
    EXPECT_EQ(heap->getArenaSize(), 266240u);
}

TEST_F(ProcessBuffers, TheFallbackFlagDecidesWhatATooLargeRequestGets) {
    setProcessBufferFallback(false);
    EXPECT_FALSE(getProcessBufferFallback());
    EXPECT_EQ(allocProcessBuffer(kEngineProcessBufferSize), nullptr);
    setProcessBufferFallback(true);
    void* large = allocProcessBuffer(kEngineProcessBufferSize);
    ASSERT_NE(large, nullptr);
    releaseProcessBuffer(large);
}

TEST_F(ProcessBuffers, ContainersOnTheAllocatorGrowPastTheArena) {
    setProcessBufferFallback(false); // the allocator never hands a container null
    {
        std::vector<int, SProcessBufferAllocator<int>> values;
        for (int i = 0; i < 40000; ++i) {
            values.push_back(i);
        }
        EXPECT_EQ(values[39999], 39999);
    }
    setProcessBufferFallback(true);
    EXPECT_FALSE(getProcessBufferHeap()->hasBlocksInUse());
}

// A framework thread gets its own heap from the start hook (no arena until it sets a size) and loses
// it at its end, where blocks it left taken are reported.
TEST_F(ProcessBuffers, FrameworkThreadsHaveTheirOwnHeap) {
    struct Worker : bkf::Thread {
        void Run() override {
            heap = getProcessBufferHeap();
            if (heap == nullptr) {
                return;
            }
            void* block = allocProcessBuffer(16);
            fromHeapBeforeSize = !heap->owns(block);
            releaseProcessBuffer(block);
            sizeResult = setProcessBufferSize(4096);
            leftTaken = allocProcessBuffer(40);
            inArenaAfterSize = heap->owns(leftTaken);
        }
        ~Worker() override { Join(); }
        ProcessBufferHeap* heap = nullptr;
        bool fromHeapBeforeSize = false;
        int sizeResult = -1;
        void* leftTaken = nullptr;
        bool inArenaAfterSize = false;
    };

    vantor::testing::ScopedCapturingLogSink sink;
    Worker worker;
    ASSERT_TRUE(worker.Start());
    worker.Join();
    ASSERT_NE(worker.heap, nullptr);
    EXPECT_NE(worker.heap, getProcessBufferHeap());
    EXPECT_TRUE(worker.fromHeapBeforeSize);
    EXPECT_EQ(worker.sizeResult, 0);
    EXPECT_TRUE(worker.inArenaAfterSize);
    ASSERT_EQ(sink->messages.size(), 2u);
    EXPECT_EQ(sink->messages[0].text, "Destroying process buffer heap with allocated blocks:");
    EXPECT_NE(sink->messages[1].text.find(":       40"), std::string::npos);
}

TEST(ProcessBuffersWithoutContext, AThreadWithoutAHeapUsesTheGeneralHeap) {
    // A platform thread that never ran the framework's start work has no engine context.
    std::thread([] {
        EXPECT_EQ(getProcessBufferHeap(), nullptr);
        EXPECT_EQ(setProcessBufferSize(1024), 2);
        void* block = allocProcessBuffer(24);
        EXPECT_NE(block, nullptr);
        releaseProcessBuffer(block);
    }).join();
}

} // namespace

#include "vantor/memory/ProcessBufferHeap.h"

#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using vantor::core::ProcessBufferHeap;
constexpr std::size_t kGranule = ProcessBufferHeap::kGranule;

std::uintptr_t address(const void* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

TEST(ProcessBufferHeap, BlocksAreTakenAtTheTopWithAHeaderAndATrailer) {
    ProcessBufferHeap heap(65536);
    EXPECT_FALSE(heap.hasArena()); // made by the first request
    void* a = heap.allocate(10);
    ASSERT_TRUE(heap.owns(a));
    EXPECT_EQ(heap.getArenaSize(), 65536u);
    EXPECT_EQ(heap.getUsedBytes(), 3 * kGranule); // header, one granule of data, trailer
    EXPECT_EQ(address(a) % kGranule, 0u);
    void* b = heap.allocate(0);
    void* c = heap.allocate(0);
    EXPECT_EQ(address(b), address(a) + 3 * kGranule);
    EXPECT_EQ(address(c), address(b) + 2 * kGranule); // an empty request still gets its own address
    heap.release(c);
    heap.release(b);
    heap.release(a);
    EXPECT_EQ(heap.getUsedBytes(), 0u);
    EXPECT_FALSE(heap.hasBlocksInUse());
}

// Every order of releasing four blocks: the top always sits at the end of the highest block still in
// use, so free space below it is merged and skipped at once.
TEST(ProcessBufferHeap, TheTopFollowsTheHighestBlockInUseForEveryReleaseOrder) {
    std::array<int, 4> order{0, 1, 2, 3};
    const std::size_t sizes[4] = {10, 40, 1, 100};
    do {
        ProcessBufferHeap heap(4096);
        void* blocks[4];
        std::size_t ends[4];
        for (int i = 0; i < 4; ++i) {
            blocks[i] = heap.allocate(sizes[i]);
            ends[i] = heap.getUsedBytes();
        }
        bool inUse[4] = {true, true, true, true};
        for (int index : order) {
            heap.release(blocks[index]);
            inUse[index] = false;
            std::size_t expected = 0;
            for (int i = 0; i < 4; ++i) {
                if (inUse[i]) {
                    expected = ends[i];
                }
            }
            ASSERT_EQ(heap.getUsedBytes(), expected)
                << "order " << order[0] << order[1] << order[2] << order[3] << " after " << index;
        }
        // The arena is whole again: one request can take all of it.
        void* all = heap.allocate(4096 - 2 * kGranule);
        EXPECT_TRUE(heap.owns(all));
        heap.release(all);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(ProcessBufferHeap, OnlyTheLastBlockTakenIsLastWhateverWasReleasedBelowIt) {
    ProcessBufferHeap heap(65536);
    void* a = heap.allocate(10);
    void* b = heap.allocate(40);
    void* c = heap.allocate(0);
    EXPECT_TRUE(heap.isLastBlock(c));
    EXPECT_FALSE(heap.isLastBlock(b));
    EXPECT_FALSE(heap.isLastBlock(a));
    EXPECT_FALSE(heap.isLastBlock(static_cast<char*>(c) + kGranule)); // inside the arena, not a block
    heap.release(b);                                                  // out of order: b stays inside the arena, freed
    EXPECT_FALSE(heap.isLastBlock(b));
    heap.release(c);
    EXPECT_TRUE(heap.isLastBlock(a)); // the top came down past b as well
    heap.release(a);
    EXPECT_FALSE(heap.isLastBlock(a));
    // Blocks outside the arena, and none at all, have no order to keep.
    EXPECT_TRUE(heap.isLastBlock(nullptr));
    int outside = 0;
    EXPECT_TRUE(heap.isLastBlock(&outside));
}

TEST(ProcessBufferHeap, ARequestThatDoesNotFitFallsBackOnlyWhenAllowed) {
    ProcessBufferHeap heap(256);
    void* inArena = heap.allocate(200);
    ASSERT_TRUE(heap.owns(inArena));

    void* fallback = heap.allocate(100);
    ASSERT_NE(fallback, nullptr);
    EXPECT_FALSE(heap.owns(fallback));
    heap.release(fallback); // goes to operator delete[]

    heap.setFallback(false);
    EXPECT_EQ(heap.allocate(100), nullptr);
    EXPECT_EQ(heap.allocate(SIZE_MAX), nullptr); // no wrap-around in the size computation
    heap.release(nullptr);
    heap.release(inArena);
    EXPECT_EQ(heap.getUsedBytes(), 0u);
}

TEST(ProcessBufferHeap, WithoutAConfiguredSizeEveryRequestGoesToTheHeap) {
    ProcessBufferHeap heap;
    void* block = heap.allocate(32);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(heap.hasArena());
    heap.release(block);
}

TEST(ProcessBufferHeap, SetSizeKeepsAnArenaInUse) {
    ProcessBufferHeap heap;
    EXPECT_EQ(heap.setSize(1000), 0);
    EXPECT_EQ(heap.getArenaSize(), 1008u); // rounded up to whole granules
    void* block = heap.allocate(16);
    EXPECT_EQ(heap.setSize(1000), 0); // same size: nothing changes
    EXPECT_EQ(heap.setSize(1001), 0); // same number of granules
    EXPECT_TRUE(heap.owns(block));
    EXPECT_EQ(heap.setSize(2000), 1);
    EXPECT_EQ(heap.getArenaSize(), 1008u);
    heap.release(block);
    EXPECT_EQ(heap.setSize(2000), 0);
    EXPECT_EQ(heap.getArenaSize(), 2000u);
    EXPECT_EQ(heap.setSize(0), 0);
    EXPECT_FALSE(heap.hasArena());
    void* fromHeap = heap.allocate(16); // size 0 configured: no arena is made again
    EXPECT_FALSE(heap.hasArena());
    heap.release(fromHeap);
}

TEST(ProcessBufferHeap, FreeingAtEngineStopListsTheBlocksInUse) {
    vantor::testing::ScopedCapturingLogSink sink;
    ProcessBufferHeap heap(65536);
    void* kept = heap.allocate(100);
    heap.freeArenaAtEngineStop();
    EXPECT_FALSE(heap.hasArena());
    ASSERT_EQ(sink->messages.size(), 3u);
    EXPECT_EQ(sink->messages[0].text, "Freeing process buffer heap would fail due to the following allocated blocks:");
    char line[64];
    std::snprintf(line, sizeof line, "0x%08lx: %8d", static_cast<unsigned long>(address(kept)), 100);
    EXPECT_EQ(sink->messages[1].text, line);
    EXPECT_EQ(sink->messages[1].text.substr(sink->messages[1].text.size() - 10), ":      100");
    EXPECT_EQ(sink->messages[2].text, "Freeing anyways (at Vantor exit)");
    for (const auto& message : sink->messages) {
        EXPECT_EQ(message.level, vantor::ELL_ERROR);
    }
}

TEST(ProcessBufferHeap, DestroyingAHeapWithBlocksInUseSaysSo) {
    vantor::testing::ScopedCapturingLogSink sink;
    {
        ProcessBufferHeap heap(1024);
        heap.allocate(8);
        heap.release(heap.allocate(8)); // released: not listed
        heap.allocate(24);
    }
    ASSERT_EQ(sink->messages.size(), 3u);
    EXPECT_EQ(sink->messages[0].text, "Destroying process buffer heap with allocated blocks:");
    EXPECT_NE(sink->messages[1].text.find(":        8"), std::string::npos);
    EXPECT_NE(sink->messages[2].text.find(":       24"), std::string::npos);
}

// A block released twice is refused with a log line and the arena stays as it was: the top and the
// blocks in use are untouched, and a later request never overlaps a block in use.
TEST(ProcessBufferHeap, ASecondReleaseIsLoggedAndIgnored) {
    struct Case {
        const char* name;
        std::vector<int> firstReleases; // indices into the blocks a, b, c, d
        int releasedAgain;
    };
    const Case cases[] = {
        {"the top block: the top came down past it", {3}, 3},
        {"a block below the top, free inside the arena", {1}, 1},
        {"the lower part of a merged free block", {0, 1}, 0},
        {"the upper part of a merged free block", {0, 1}, 1},
        {"a block the top came down past with the block above it", {2, 3}, 2},
    };
    const std::size_t sizes[4] = {24, 40, 8, 16};
    for (const Case& c : cases) {
        vantor::testing::ScopedCapturingLogSink sink;
        ProcessBufferHeap heap(4096);
        void* blocks[4];
        for (int i = 0; i < 4; ++i) {
            blocks[i] = heap.allocate(sizes[i]);
        }
        bool inUse[4] = {true, true, true, true};
        for (int index : c.firstReleases) {
            heap.release(blocks[index]);
            inUse[index] = false;
        }
        const std::size_t usedBefore = heap.getUsedBytes();
        const int inUseBefore = heap.listBlocksInUse();
        sink->messages.clear();

        heap.release(blocks[c.releasedAgain]);

        ASSERT_EQ(sink->messages.size(), 1u) << c.name;
        EXPECT_EQ(sink->messages[0].level, vantor::ELL_ERROR) << c.name;
        EXPECT_NE(sink->messages[0].text.find("released twice"), std::string::npos) << c.name;
        EXPECT_EQ(heap.getUsedBytes(), usedBefore) << c.name;
        EXPECT_EQ(heap.listBlocksInUse(), inUseBefore) << c.name;
        const std::uintptr_t fresh = address(heap.allocate(64));
        for (int i = 0; i < 4; ++i) {
            const std::uintptr_t kept = address(blocks[i]);
            EXPECT_TRUE(!inUse[i] || fresh + 64 <= kept || kept + sizes[i] <= fresh)
                << c.name << ": the new block overlaps block " << i;
        }
    }
}

// A pointer into the arena that is no block's start is refused the same way.
TEST(ProcessBufferHeap, AReleaseOfAnAddressInsideABlockIsLoggedAndIgnored) {
    vantor::testing::ScopedCapturingLogSink sink;
    ProcessBufferHeap heap(1024);
    auto* block = static_cast<uint8_t*>(heap.allocate(64));
    void* above = heap.allocate(8);
    sink->messages.clear();
    heap.release(block + 16);
    ASSERT_EQ(sink->messages.size(), 1u);
    EXPECT_EQ(heap.listBlocksInUse(), 2);
    sink->messages.clear();
    heap.release(above);
    heap.release(block);
    EXPECT_EQ(heap.getUsedBytes(), 0u);
    EXPECT_TRUE(sink->messages.empty());
}

} // namespace

/*
 * Checks the global allocation calls against the shared audio pools, then pool shuffling and the
 * Lua allocator on their own. The fixture's tests all reach the same pools, which outlive each
 * test, so every test gives back what it took and the next can expect exact used counts. A request
 * goes through an allocation function first; the pools are then asked whether they own the
 * address.
 */
#include "vantor/memory/LargeBlockPools.h"
#include "vantor/memory/LibraryAllocators.h"
#include "vantor/memory/PoolAlloc.h"
#include "vantor/memory/VantorAlloc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

using vantor::memory::LargeBlockPools;

class AudioPools : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, so pools() is not dereferenced in a build
    // without pools.
    void SetUp() override {
        if (!vantor::memory::usesMemoryPools()) {
            GTEST_SKIP() << "this build sends every allocation to the system heap";
        }
    }
    // Call it only after an audio request: the first one builds the pools, and the pointer is not
    // checked here.
    static const LargeBlockPools& pools() { return *vantor::memory::getLargeBlockPools(); }
};

// Runs first in its own process under ctest: two threads race to make the first audio request.
TEST_F(AudioPools, TwoThreadsMakingTheFirstRequestBuildThePoolsOnce) {
    // Each thread writes only its own element, and the joins come before the reads, so no lock is
    // needed.
    void* blocks[2] = {};
    std::thread first([&] { blocks[0] = PoolAlloc(16000); });
    std::thread second([&] { blocks[1] = PoolAlloc(16000); });
    first.join();
    second.join();
    EXPECT_TRUE(pools().getSmallBufferPool().contains(blocks[0]));
    EXPECT_TRUE(pools().getSmallBufferPool().contains(blocks[1]));
    EXPECT_NE(blocks[0], blocks[1]);
    EXPECT_EQ(pools().getSmallBufferPool().getUsedCount(), 2);
    PoolFree(blocks[0]);
    PoolFree(blocks[1]);
}

TEST_F(AudioPools, OnlyTheTwoBufferSizesUseThePools) {
    void* small = PoolAlloc(16000);
    void* large = SonqAlloc(32000, vantor::memory::EMH_DEFAULT);
    // One byte over the small size: it is not rounded up into the 32000-byte pool, as sizes must
    // match exactly.
    void* other = SonqAllocDebug(16001, __FILE__, __func__, __LINE__);
    void* tiny = PoolAlloc(12);
    EXPECT_TRUE(pools().getSmallBufferPool().contains(small));
    EXPECT_TRUE(pools().getLargeBufferPool().contains(large));
    EXPECT_FALSE(pools().contains(other));
    EXPECT_FALSE(pools().contains(tiny));
    for (void* block : {small, large, other, tiny}) {
        PoolFree(block);
    }
    EXPECT_EQ(pools().getSmallBufferPool().getUsedCount(), 0);
    EXPECT_EQ(pools().getLargeBufferPool().getUsedCount(), 0);
}

TEST_F(AudioPools, BuffersAreNotCleared) {
    auto* buffer = static_cast<unsigned char*>(PoolAlloc(32000));
    std::memset(buffer, 0x5A, 32000);
    PoolFree(buffer);
    auto* again = static_cast<unsigned char*>(PoolAlloc(32000));
    // The bytes below prove something only if the same buffer came back, so a different address
    // ends the test here.
    ASSERT_EQ(again, buffer);
    EXPECT_EQ(again[0], 0x5A);
    EXPECT_EQ(again[31999], 0x5A);
    PoolFree(again);
}

TEST_F(AudioPools, AFullPoolSendsRequestsToTheGeneralAllocator) {
    std::vector<void*> buffers;
    for (int i = 0; i < LargeBlockPools::kSmallBufferCount; ++i) {
        buffers.push_back(PoolAlloc(16000));
    }
    // A set drops duplicates, so equal sizes mean no buffer was handed out twice.
    EXPECT_EQ(std::set<void*>(buffers.begin(), buffers.end()).size(), buffers.size());
    void* overflow = PoolAlloc(16000);
    EXPECT_FALSE(pools().contains(overflow));
    std::memset(overflow, 1, 16000);
    PoolFree(overflow);
    for (void* buffer : buffers) {
        EXPECT_TRUE(pools().getSmallBufferPool().contains(buffer));
        PoolFree(buffer);
    }
    EXPECT_EQ(pools().getSmallBufferPool().getUsedCount(), 0);
}

// Under the pools' test shuffle (VESK_POOL_SHUFFLE) the audio pools hand their buffers out from other places too.
TEST(AudioPoolShuffle, BothAudioPoolsHandOutOtherBlocksFirst) {
    LargeBlockPools plain;
    LargeBlockPools shuffled;
    // Shuffle before the first allocate: a pool that has handed out a block keeps its order.
    shuffled.shuffleHandOut(1);
    for (const std::size_t size : {std::size_t{LargeBlockPools::kSmallBufferSize},
                                   std::size_t{LargeBlockPools::kLargeBufferSize}}) {
        SCOPED_TRACE(size);
        const vantor::memory::MemoryPool& plainPool =
            size == LargeBlockPools::kSmallBufferSize ? plain.getSmallBufferPool() : plain.getLargeBufferPool();
        const vantor::memory::MemoryPool& shuffledPool =
            size == LargeBlockPools::kSmallBufferSize ? shuffled.getSmallBufferPool() : shuffled.getLargeBufferPool();
        void* first = plain.allocate(size);
        void* other = shuffled.allocate(size);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(other, nullptr);
        // Offsets from each pool's base are compared, since the two objects own different memory
        // and raw addresses would differ even without a shuffle.
        EXPECT_NE(static_cast<const char*>(first) - static_cast<const char*>(plainPool.getBase()),
                  static_cast<const char*>(other) - static_cast<const char*>(shuffledPool.getBase()));
        plain.release(first);
        shuffled.release(other);
    }
}

TEST(LuaAlloc, FreesAtSizeZeroAndOtherwiseResizesOnTheHeap) {
    auto* block = static_cast<char*>(LuaAlloc(nullptr, nullptr, 0, 16));
    ASSERT_NE(block, nullptr);
    // Fifteen characters and the terminator fill all 16 bytes, so the grown block can be compared
    // as a string.
    std::memcpy(block, "fifteen chars!!", 16);
    block = static_cast<char*>(LuaAlloc(nullptr, block, 16, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "fifteen chars!!");
    block = static_cast<char*>(LuaAlloc(nullptr, block, 4096, 8));
    // Shrinking to 8 cuts off the terminator, so exactly 8 bytes are compared.
    EXPECT_EQ(std::memcmp(block, "fifteen ", 8), 0);
    EXPECT_EQ(LuaAlloc(nullptr, block, 8, 0), nullptr);
    EXPECT_EQ(LuaAlloc(nullptr, nullptr, 0, 0), nullptr);
}

} // namespace

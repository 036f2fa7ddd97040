/*
 * Exercises the program-wide allocation functions and the small-block pools behind them. A request
 * of up to 80 bytes is served from the pool of the smallest fitting block size, and a larger one,
 * or one that finds its pool full, goes to the system heap; the release functions tell the two
 * apart by address. Released blocks first wait in a cache of the releasing thread, so tests that
 * compare addresses or used counts depend on the order of their calls. Tests on the GlobalPools
 * fixture are skipped in builds without pools, while the GlobalAllocation tests run in both kinds
 * of build.
 */
#include "vantor/memory/LibraryAllocators.h"
#include "vantor/memory/SmallBlockPools.h"
#include "vantor/memory/VantorAlloc.h"

#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using vantor::memory::SmallBlockPools;

// The program's pools exist once the runtime allocated anything (the test runner already has).
class GlobalPools : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip or a failed ASSERT inside SetUp keeps the test body from running, so the tests
        // can use m_pools without checking it again.
        if (!vantor::memory::usesMemoryPools()) {
            GTEST_SKIP() << "this build sends every allocation to the system heap";
        }
        // Taking and releasing one byte makes sure the pools have been created before their
        // pointer is fetched.
        VantorFree(VantorAlloc(1, vantor::memory::EMH_DEFAULT));
        m_pools = vantor::memory::getSmallBlockPools();
        ASSERT_NE(m_pools, nullptr);
    }

    bool inPool(const void* block, int pool) const { return m_pools->getPool(pool).contains(block); }

    const SmallBlockPools* m_pools = nullptr;
};

// A size of 0 is all zero by definition, so for empty requests the callers learn only that a block
// came back.
bool isAllZero(const void* block, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

TEST_F(GlobalPools, ZeroBytesGetADistinctFourByteBlock) {
    // Both blocks are held at once, since a block released in between could rightly be handed out
    // again at the same address.
    void* first = VantorAlloc(0, vantor::memory::EMH_DEFAULT);
    void* second = VantorAlloc(0, vantor::memory::EMH_DEFAULT);
    EXPECT_NE(first, second);
    EXPECT_TRUE(inPool(first, 0));
    EXPECT_TRUE(inPool(second, 0));
    VantorFree(first);
    VantorFree(second);
}

// new answers blocks aligned for any type that fits: an empty array of any type for zero bytes, otherwise
// the largest power of two dividing the size, up to the default new alignment.
TEST_F(GlobalPools, OperatorNewAlignsEveryBlockForTheTypesItMayHold) {
    struct alignas(16) Vector4 {
        float lanes[4];
    };
    constexpr size_t kDefaultAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    // Keeping the blocks until the end forces fresh addresses in each round, so alignment is
    // checked on many different blocks and not on one that is reused over and over.
    std::vector<void*> blocks;
    for (int round = 0; round < 3; ++round) {
        for (size_t size = 0; size <= 96; ++size) {
            // size & (~size + 1) keeps the lowest set bit, the largest power of two that divides
            // the size: 24 gives 8, and 96 gives 32, which is then capped at the default
            // alignment. Size 0 would give 0 and a division by zero in the checks below, hence its
            // own case.
            const size_t alignment = size == 0 ? kDefaultAlignment : std::min(kDefaultAlignment, size & (~size + 1));
            void* plain = ::operator new(size);
            void* array = ::operator new[](size);
            void* nothrow = ::operator new(size, std::nothrow);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(plain) % alignment, 0u) << size << " bytes";
            EXPECT_EQ(reinterpret_cast<uintptr_t>(array) % alignment, 0u) << size << " bytes";
            EXPECT_EQ(reinterpret_cast<uintptr_t>(nothrow) % alignment, 0u) << size << " bytes";
            blocks.insert(blocks.end(), {plain, array, nothrow});
        }
        auto empty = std::make_unique<Vector4[]>(0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(empty.get()) % alignof(Vector4), 0u);
    }
    for (void* block : blocks) {
        ::operator delete(block);
    }
}

TEST_F(GlobalPools, EightyBytesComeFromThePoolsAndEightyOneFromTheHeap) {
    void* eighty = ::operator new(80);
    void* eightyOne = ::operator new(81);
    void* array = ::operator new[](80);
    // Pool 6 holds the largest blocks, so 80 bytes is the last size the pools accept.
    EXPECT_TRUE(inPool(eighty, 6));
    EXPECT_TRUE(inPool(array, 6));
    EXPECT_FALSE(m_pools->contains(eightyOne));
    ::operator delete(eighty);
    ::operator delete(eightyOne);
    ::operator delete[](array);
}

// Every general entry point clears the memory, also when the block is a reused pool block.
TEST_F(GlobalPools, EveryGeneralEntryPointAnswersZeroedMemoryAlsoWhenReused) {
    // Each allocation function is paired with its own release function, so that blocks go back the
    // way they came.
    struct Entry {
        const char* name;
        std::function<void*(size_t)> allocate;
        std::function<void(void*)> release;
    };
    const std::vector<Entry> entries = {
        {"operator new", [](size_t n) { return ::operator new(n); }, [](void* p) { ::operator delete(p); }},
        {"operator new[]", [](size_t n) { return ::operator new[](n); }, [](void* p) { ::operator delete[](p); }},
        {"nothrow new", [](size_t n) { return ::operator new(n, std::nothrow); },
         [](void* p) { ::operator delete(p); }},
        {"VantorAlloc", [](size_t n) { return VantorAlloc(n, vantor::memory::EMH_SHADER); }, VantorFree},
        {"PugiAlloc", PugiAlloc, PugiFree},
        {"BulletAlloc", BulletAlloc, BulletFree},
        {"VantorAllocDebug", [](size_t n) { return VantorAllocDebug(n, vantor::memory::EMH_HTTP, __FILE__, __func__, __LINE__); },
         VantorFreeDebug},
        {"BkfAlloc", BkfAlloc, BkfFree},
    };
    for (const Entry& entry : entries) {
        // The sizes cover the empty request, several pools, both sides of the 80-byte limit and a
        // plainly larger heap block.
        for (size_t size : {0u, 3u, 24u, 48u, 80u, 81u, 1000u}) {
            void* block = entry.allocate(size);
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(isAllZero(block, size)) << entry.name << " " << size;
            // Dirtying the block before its release gives the second check its meaning, since a
            // block that was never written could be zero by chance.
            std::memset(block, 0xAB, size);
            entry.release(block);
            void* reused = entry.allocate(size);
            // Only pooled blocks promise to come back at the same address; the system heap may
            // answer with any block, which must be zeroed all the same.
            if (size <= SmallBlockPools::kLargestBlock) {
                EXPECT_EQ(reused, block) << entry.name << " " << size << ": a released block is taken first";
            }
            EXPECT_TRUE(isAllZero(reused, size)) << entry.name << " " << size;
            entry.release(reused);
        }
    }
}

// Small blocks are cleared with a few overlapping stores: every size up to the largest block is cleared
// whole when its block comes back dirty (and, in a sanitized build, not a byte past the size).
TEST_F(GlobalPools, EverySmallSizeIsClearedWholeWhenItsBlockIsReused) {
    for (size_t size = 0; size <= SmallBlockPools::kLargestBlock; ++size) {
        void* block = VantorAlloc(size, vantor::memory::EMH_DEFAULT);
        std::memset(block, 0xAB, size);
        VantorFree(block);
        void* reused = VantorAlloc(size, vantor::memory::EMH_DEFAULT);
        // The same address proves that the dirty block itself came back; otherwise the zero check
        // could pass on a block that was never written.
        EXPECT_EQ(reused, block) << size << " bytes";
        EXPECT_TRUE(isAllZero(reused, size)) << size << " bytes";
        VantorFree(reused);
    }
}

TEST_F(GlobalPools, AFullPoolSendsRequestsToTheHeapAndTheirReleaseToFree) {
    std::vector<void*> blocks;
    // AllocFromMemoryPool answers null once the pool is full and does not turn to the heap, which
    // ends the loop. Three bytes belong to pool 0, the same pool that the requests for 2 and 4
    // bytes below would use.
    while (void* block = AllocFromMemoryPool(3)) {
        blocks.push_back(block);
    }
    EXPECT_EQ(m_pools->getPool(0).getUsedCount(), SmallBlockPools::kStandardCapacities[0]);
    void* fromHeap = CustomAlloc(3, vantor::memory::EMH_DEFAULT);
    void* zeroed = VantorAlloc(2, vantor::memory::EMH_DEFAULT);
    EXPECT_FALSE(m_pools->contains(fromHeap));
    EXPECT_FALSE(m_pools->contains(zeroed));
    // False means the block is not from a pool and has not been released, so the caller still owns
    // it and hands it to std::free. VantorFree below makes that choice itself.
    EXPECT_FALSE(FreeFromMemoryPool(fromHeap));
    std::free(fromHeap);
    VantorFree(zeroed);
    for (void* block : blocks) {
        EXPECT_TRUE(FreeFromMemoryPool(block));
    }
    // With the blocks given back, a small request has to return to the pool; having been full once
    // must not send later requests to the heap for good.
    void* again = VantorAlloc(4, vantor::memory::EMH_DEFAULT);
    EXPECT_TRUE(inPool(again, 0));
    VantorFree(again);
}

TEST_F(GlobalPools, ASecondReleaseIsLoggedAndTheBlockIsNotHandedOutTwice) {
    vantor::testing::ScopedCapturingLogSink log;
    void* block = VantorAlloc(40, vantor::memory::EMH_DEFAULT);
    VantorFree(block);
    VantorFree(block);
    ASSERT_EQ(log->messages.size(), 1u);
    EXPECT_EQ(log->messages[0].level, vantor::ELL_ERROR);
    EXPECT_NE(log->messages[0].text.find("released twice"), std::string::npos);
    // Had the second release put the block on a free list again, these two requests would both
    // receive it and two owners would share the same memory.
    void* first = VantorAlloc(40, vantor::memory::EMH_DEFAULT);
    void* second = VantorAlloc(40, vantor::memory::EMH_DEFAULT);
    EXPECT_NE(first, second);
    VantorFree(first);
    VantorFree(second);
}

// Each thread keeps a stock of blocks in front of the pools; its exit gives the stock back, so blocks
// of finished threads are not lost to the others.
TEST_F(GlobalPools, AThreadsCachedBlocksGoBackToThePoolsWhenItExits) {
    const int pool = SmallBlockPools::poolIndexForSize(40);
    // Blocks waiting in a thread's cache count as used in the pool, so the test compares with this
    // starting count and not with zero.
    const int32_t usedBefore = m_pools->getPool(pool).getUsedCount();
    int32_t usedWhileRunning = 0;
    std::thread([&] {
        std::vector<void*> blocks;
        for (int i = 0; i < 300; ++i) {
            blocks.push_back(VantorAlloc(40, vantor::memory::EMH_DEFAULT));
            EXPECT_TRUE(inPool(blocks.back(), pool));
        }
        for (void* block : blocks) {
            VantorFree(block);
        }
        // The count is read while the thread is still alive, after its releases but before its
        // exit empties the cache. join returns only after the thread's exit work is done, so the
        // check after it sees the final count.
        usedWhileRunning = m_pools->getPool(pool).getUsedCount();
    }).join();
    EXPECT_GT(usedWhileRunning, usedBefore) << "released blocks wait in the thread's cache";
    EXPECT_EQ(m_pools->getPool(pool).getUsedCount(), usedBefore);
}

// A block taken on one thread and released on another is released once; a second release on a third
// thread is caught and logged like any other.
TEST_F(GlobalPools, ABlockReleasedOnAnotherThreadIsStillReleasedOnlyOnce) {
    vantor::testing::ScopedCapturingLogSink log;
    void* block = VantorAlloc(24, vantor::memory::EMH_DEFAULT);
    // Joining each thread before going on fixes the order of the two releases and makes it safe to
    // read the log from this thread.
    std::thread([block] { VantorFree(block); }).join();
    EXPECT_TRUE(log->messages.empty());
    std::thread([block] { VantorFree(block); }).join();
    ASSERT_EQ(log->messages.size(), 1u);
    EXPECT_NE(log->messages[0].text.find("released twice"), std::string::npos);
}

TEST(GlobalAllocation, NullReleasesDoNothing) {
    VantorFree(nullptr);
    ::operator delete(nullptr);
    ::operator delete[](nullptr);
    // Null belongs to no pool, so the answer is false, as for a heap block.
    EXPECT_FALSE(FreeFromMemoryPool(nullptr));
}

TEST(GlobalAllocation, OverAlignedObjectsAreAlignedAndZeroed) {
    // With the system allocator the standard (or sanitizer's) operators are in place and fill as they like.
    const bool zeroed = vantor::memory::usesMemoryPools();
    // An alignment of 128 exceeds the default of operator new, so the compiler calls the aligned
    // forms. The size is rounded up from 200 to 256 bytes, which keeps the elements of an array
    // aligned too.
    struct alignas(128) Wide {
        uint8_t bytes[200];
    };
    for (int i = 0; i < 4; ++i) {
        // Without parentheses new initialises nothing here, so any zeros have to come from the
        // allocator.
        auto* wide = new Wide;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 128, 0u);
        EXPECT_TRUE(!zeroed || isAllZero(wide->bytes, sizeof wide->bytes));
        std::memset(wide->bytes, 0xCD, sizeof wide->bytes);
        delete wide;
        auto* many = new Wide[3];
        EXPECT_EQ(reinterpret_cast<uintptr_t>(many) % 128, 0u);
        delete[] many;
    }
}

TEST(GlobalAllocation, NothrowFormsAnswerNullWhenTheHeapRefuses) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer's allocator reports huge requests itself";
#endif
    // No heap can provide this much, yet it lies far enough below SIZE_MAX that adding a header or
    // rounding up for alignment does not wrap around to a small size.
    const size_t huge = SIZE_MAX / 4;
    EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](huge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new (huge, std::align_val_t{64}, std::nothrow), nullptr);
}

TEST(GlobalAllocationDeathTest, HeapRefusalEndsTheProgramWithAMessage) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer's allocator reports huge requests itself";
#endif
    // The threadsafe style runs the test program afresh for each death check instead of continuing
    // in a forked copy, which matters once other threads may exist and hold locks.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(VantorAlloc(SIZE_MAX / 4, vantor::memory::EMH_DEFAULT), "out of memory");
    // The inner call is evaluated first and has to end the program there, so the delete is not
    // reached. The plain form must not return null, unlike the nothrow forms above.
    EXPECT_DEATH(::operator delete(::operator new(SIZE_MAX / 4)), "out of memory");
}

} // namespace

/*
 * Checks that the engine's allocators and the sanitizers work together, so that misuse of a block
 * inside a pool or an arena is caught like misuse of a heap block. The first two tests ask
 * directly which bytes are poisoned while a block is held and after it is given back. The death
 * tests then commit real faults in a child process and look for the sanitizer's report in its
 * output. Each test skips itself when the build lacks the sanitizer or the pools it depends on.
 */
#include "vantor/core/SMatrixBlockPool.h"
#include "vantor/memory/LargeBlockPools.h"
#include "vantor/memory/MemoryPoisoning.h"
#include "vantor/memory/ProcessBufferHeap.h"
#include "vantor/memory/SmallBlockPools.h"
#include "vantor/memory/ThreadBlockCache.h"
#include "vantor/memory/VantorAlloc.h"
#include "vantor/scene/SRenderTree.h"
#include "vantor/task/CTaskFreeList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

namespace {

using vantor::memory::isMemoryPoisoned;

// One capacity for each of the seven block sizes, small because the test holds one block at a
// time.
constexpr vantor::memory::SmallBlockPools::Capacities kPoisoningTestCapacities = {64, 64, 64, 64, 64, 64, 64};

// One of the engine's allocators, seen through taking and giving back one block.
struct PoisoningAllocator {
    const char* name;
    std::size_t requested;
    std::size_t blockSize;   // what the allocator reserves for the request (its pool's block size)
    std::size_t keptAtStart; // bytes of a free block the allocator keeps addressable (a free list's link)
    std::function<void*()> take;
    std::function<void(void*)> giveBack;
};

// Each allocator tells AddressSanitizer what it hands out: the bytes asked for are addressable while the
// caller holds the block, the rest of the block is not, and a block given back is poisoned until it is
// handed out again (the allocators below all hand the block given back last out first).
TEST(MemoryPoisoning, HeldBytesAreAddressableAndTheRestIsPoisoned) {
    if (!vantor::memory::kPoisonsMemory) {
        GTEST_SKIP() << "built without AddressSanitizer";
    }
    // The lambdas below hold shared pointers to these objects, since std::function needs callables
    // that can be copied. The cache is built on the pools and declared after them, so it is
    // destroyed first.
    auto pools = std::make_shared<vantor::memory::SmallBlockPools>(kPoisoningTestCapacities);
    auto cache = std::make_shared<vantor::memory::ThreadBlockCache>(*pools);
    auto pool = std::make_shared<vantor::memory::MemoryPool>();
    ASSERT_TRUE(pool->build(32, 16, 16));
    auto audio = std::make_shared<vantor::memory::LargeBlockPools>();
    auto arena = std::make_shared<vantor::core::ProcessBufferHeap>(4096, false);
    // Three of the allocators chain their free blocks through a pointer stored in the block
    // itself. Those first bytes have to stay addressable, so the check on a released block starts
    // just after them.
    constexpr std::size_t kLink = sizeof(void*);
    constexpr std::size_t kEntry = sizeof(vantor::scene::SRenderTree);
    constexpr std::size_t kTask = vantor::task::CTaskFreeList::kBlockSize;
    constexpr std::size_t kMatrix = vantor::core::SMatrixBlockPool::kBlockSize;
    // A request of 20 bytes in a 32-byte block ends in the middle of one of AddressSanitizer's
    // 8-byte granules: bytes 16 to 19 stay open while 20 to 23 are closed. Where the request fills
    // the block, as with 16000 bytes, there is no rest to check.
    const PoisoningAllocator allocators[] = {
        {"one pool", 20, 32, 0, [pool] { return pool->take(20); }, [pool](void* b) { pool->release(b); }},
        {"the small-block pools", 20, 32, 0, [pools] { return pools->allocate(20); },
         [pools](void* b) { pools->release(b); }},
        {"a thread's block cache", 20, 32, 0, [cache] { return cache->allocate(20); },
         [cache](void* b) { cache->release(b); }},
        {"the audio pools", 16000, 16000, 0, [audio] { return audio->allocate(16000); },
         [audio](void* b) { audio->release(b); }},
        {"a process-buffer arena", 20, 32, 0, [arena] { return arena->allocate(20); },
         [arena](void* b) { arena->release(b); }},
        {"the program's allocator", 20, 32, 0, [] { return VantorAlloc(20, vantor::memory::EMH_DEFAULT); },
         [](void* b) { VantorFree(b); }},
        {"the matrix blocks", kMatrix, kMatrix, kLink, [] { return vantor::core::SMatrixBlockPool::take(); },
         [](void* b) { vantor::core::SMatrixBlockPool::give(static_cast<float*>(b)); }},
        {"the task blocks", kTask, kTask, kLink, [] { return vantor::task::CTaskFreeList::take(); },
         [](void* b) { vantor::task::CTaskFreeList::give(b); }},
        {"the render tree entries", kEntry, kEntry, kLink, [] { return vantor::scene::SRenderTree::take(); },
         [](void* b) { vantor::scene::SRenderTree::giveBack(static_cast<vantor::scene::SRenderTree*>(b)); }},
    };
    for (const PoisoningAllocator& allocator : allocators) {
        SCOPED_TRACE(allocator.name);
        auto* block = static_cast<uint8_t*>(allocator.take());
        ASSERT_NE(block, nullptr);
        EXPECT_FALSE(isMemoryPoisoned(block, allocator.requested));
        if (allocator.blockSize > allocator.requested) {
            // For 20 bytes out of 32 these are bytes 20 and 31, the two ends of the unused rest.
            EXPECT_TRUE(isMemoryPoisoned(block + allocator.requested, 1)) << "the byte past the request";
            EXPECT_TRUE(isMemoryPoisoned(block + allocator.blockSize - 1, 1)) << "the block's last byte";
        }
        allocator.giveBack(block);
        EXPECT_TRUE(isMemoryPoisoned(block + allocator.keptAtStart, 1));
        EXPECT_TRUE(isMemoryPoisoned(block + allocator.requested - 1, 1));
        // The same address shows that the block poisoned a moment ago is the one made addressable
        // again, not a fresh one.
        auto* again = static_cast<uint8_t*>(allocator.take());
        EXPECT_EQ(again, block);
        EXPECT_FALSE(isMemoryPoisoned(again, allocator.requested));
        allocator.giveBack(again);
    }
}

// The arena's headers and trailers, and the space above its top, belong to the arena alone.
TEST(MemoryPoisoning, ProcessBufferArenaKeepsItsOwnGranulesPoisoned) {
    if (!vantor::memory::kPoisonsMemory) {
        GTEST_SKIP() << "built without AddressSanitizer";
    }
    constexpr std::size_t kGranule = vantor::core::ProcessBufferHeap::kGranule;
    vantor::core::ProcessBufferHeap arena(4096, false);
    auto* first = static_cast<uint8_t*>(arena.allocate(32));
    auto* second = static_cast<uint8_t*>(arena.allocate(16));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(isMemoryPoisoned(first - kGranule, kGranule)) << "header";
    EXPECT_TRUE(isMemoryPoisoned(first + 32, 1)) << "trailer";
    // The offset steps over the 16 bytes of the second block and over its trailer, to the first
    // byte that belongs to no block.
    EXPECT_TRUE(isMemoryPoisoned(second + 16 + kGranule, 1)) << "free space above the top";
    arena.release(first); // below the top: stays inside the arena, poisoned
    EXPECT_TRUE(isMemoryPoisoned(first, 1));
    EXPECT_FALSE(isMemoryPoisoned(second, 16));
    arena.release(second);
    // The blocks were released in the order they were taken, so the first was not on top when it
    // went. Once the second has gone too, neither may still be counted as used.
    EXPECT_EQ(arena.getUsedBytes(), 0u);
}

// The sanitized build is live: each fault below ends the program with the sanitizer's report, on the
// system heap and inside blocks of the engine's own allocators alike.
enum class Needs { AddressSanitizer, EnginePools, UndefinedSanitizer };

struct SanitizerFault {
    // It becomes the last part of the test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char* name;
    Needs needs;
    // A pattern that the error output of the dying process must contain; dying for another reason
    // fails the test.
    const char* report;
    // A plain function pointer accepts only lambdas without captures, so each fault has to set up
    // everything it needs itself.
    void (*fault)();
};

// GoogleTest finds this function by the argument's type and uses it to print the parameter, which
// would otherwise appear as raw bytes.
void PrintTo(const SanitizerFault& fault, std::ostream* out) {
    *out << fault.name;
}

// Accesses the compiler cannot drop or prove out of bounds.
void writeByteAt(void* block, std::size_t offset) {
    static_cast<volatile uint8_t*>(block)[offset] = 1;
}
uint8_t readByteAt(const void* block, std::size_t offset) {
    return static_cast<const volatile uint8_t*>(block)[offset];
}

void* allocate(std::size_t size) {
    return VantorAlloc(size, vantor::memory::EMH_DEFAULT);
}

// The sizes decide which report is due: 200 bytes exceed the pools' 80-byte limit and reach the
// system heap, where AddressSanitizer itself names the fault, while 20 and 24 bytes lie in pool
// blocks poisoned by the engine, which are reported as use-after-poison. Writing byte 20 of a
// 20-byte request still hits the 32-byte pool block, so only the poisoning can reveal it.
const SanitizerFault kSanitizerFaults[] = {
    {"HeapOverflow", Needs::AddressSanitizer, "heap-buffer-overflow", [] { writeByteAt(allocate(200), 200); }},
    {"HeapUseAfterFree", Needs::AddressSanitizer, "heap-use-after-free",
     [] {
         void* block = allocate(200);
         VantorFree(block);
         readByteAt(block, 0);
     }},
    {"PooledBlockOverflow", Needs::EnginePools, "use-after-poison", [] { writeByteAt(allocate(20), 20); }},
    {"PooledBlockUseAfterFree", Needs::EnginePools, "use-after-poison",
     [] {
         void* block = allocate(24);
         VantorFree(block);
         readByteAt(block, 0);
     }},
    {"ProcessBufferUseAfterRelease", Needs::AddressSanitizer, "use-after-poison",
     [] {
         vantor::core::ProcessBufferHeap arena(4096, false);
         void* block = arena.allocate(64);
         arena.release(block);
         readByteAt(block, 0);
     }},
    {"SignedOverflow", Needs::UndefinedSanitizer, "signed integer overflow",
     [] {
         // volatile keeps the compiler from working out the sum in advance or dropping it, so the
         // overflow happens while the program runs.
         volatile int largest = INT_MAX;
         volatile int sum = largest + 1;
         (void)sum;
     }},
};

class SanitizerDeathTest : public ::testing::TestWithParam<SanitizerFault> {};

TEST_P(SanitizerDeathTest, FaultEndsTheProgramWithTheSanitizersReport) {
    const SanitizerFault& fault = GetParam();
    switch (fault.needs) {
    case Needs::UndefinedSanitizer:
#if !defined(VESK_UNDEFINED_SANITIZER)
        GTEST_SKIP() << "built without UndefinedBehaviorSanitizer";
#endif
        break;
    case Needs::EnginePools: {
        if (!vantor::memory::usesMemoryPools()) {
            GTEST_SKIP() << "this build sends every allocation to the system heap";
        }
        // If the pool were full, the request would go to the heap and the fault would bring a
        // different report. The probe makes that show up as a failed precondition instead of a
        // puzzling mismatch.
        void* probe = allocate(20);
        const bool pooled = vantor::memory::getSmallBlockPools()->contains(probe);
        VantorFree(probe);
        ASSERT_TRUE(pooled) << "a 20-byte request must take a pool block";
        // Faults inside pool blocks need the pools and AddressSanitizer as well, so the next check
        // applies to them too.
        [[fallthrough]];
    }
    case Needs::AddressSanitizer:
        if (!vantor::memory::kPoisonsMemory) {
            GTEST_SKIP() << "built without AddressSanitizer";
        }
        break;
    }
    // The fault runs in a child process, so this one survives it. UndefinedBehaviorSanitizer by
    // default reports an error and carries on, so the overflow case passes only where its errors
    // are made fatal.
    EXPECT_DEATH(fault.fault(), fault.report);
}

// The generator turns each table entry into a test of its own, such as
// Faults/SanitizerDeathTest.FaultEndsTheProgramWithTheSanitizersReport/HeapOverflow, so a new
// entry needs no further code.
INSTANTIATE_TEST_SUITE_P(Faults, SanitizerDeathTest, ::testing::ValuesIn(kSanitizerFaults),
                         [](const ::testing::TestParamInfo<SanitizerFault>& info) { return info.param.name; });

} // namespace

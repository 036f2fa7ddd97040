// The tests' allocation counter sees every way the program takes memory, each request once: the engine's
// entry points behind every operator new, the nothrow and aligned forms, the process buffers' fallback to the
// heap, and the C heap called from the program's own code. What is no allocation (a block of a process
// buffer's arena) is not counted.
#include "tests/support/AllocationCounter.h"

#include "bkf/Globals.h"
#include "vantor/core/startup.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/memory/VantorAlloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <thread>
#include <vector>

namespace {

struct alignas(64) WideRecord {
    char bytes[64];
};

// An optimiser removes an allocation whose block nothing uses (a malloc freed at once): each block passes
// through this volatile slot, so every path allocates in every build, -O0 or -O2.
void* volatile gKeptBlock = nullptr;

void* Kept(void* block) {
    gKeptBlock = block;
    return gKeptBlock;
}

class AllocationCounterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bkf::GetGlobals()->threadRegistry.InitMainThread(); }
    void SetUp() override { vantor::core::startup(); }
    void TearDown() override { vantor::core::shutdown(); }

    // The allocations the work makes on this thread.
    static std::uint64_t Count(const std::function<void()>& work) {
        const std::uint64_t before = tests::CountedAllocationsOnThisThread();
        work();
        return tests::CountedAllocationsOnThisThread() - before;
    }
};

TEST_F(AllocationCounterTest, EveryAllocationPathIsCountedOnce) {
    // The operators reach the counted entries only in builds whose operators are the program's own.
    const std::uint64_t byOperator = tests::SeesOperatorNew() ? 1 : 0;
    const struct {
        const char* path;
        std::function<void()> work;
        std::uint64_t expected;
    } cases[] = {
        {"new", [] { delete static_cast<int*>(Kept(new int(1))); }, byOperator},
        {"new of a large block (a heap block inside the pools' entry)", [] { delete[] static_cast<char*>(Kept(new char[4096])); }, byOperator},
        {"new[]", [] { delete[] static_cast<int*>(Kept(new int[3])); }, byOperator},
        {"nothrow new", [] { ::operator delete(Kept(::operator new(24, std::nothrow))); }, byOperator},
        {"aligned new", [] { delete static_cast<WideRecord*>(Kept(new WideRecord)); }, byOperator},
        {"aligned nothrow new",
         [] {
             const std::align_val_t alignment{64};
             ::operator delete(Kept(::operator new(64, alignment, std::nothrow)), alignment);
         },
         byOperator},
        {"VantorAlloc", [] { VantorFree(Kept(VantorAlloc(40, vantor::memory::EMH_DEFAULT))); }, 1},
        {"CustomAlloc", [] { VantorFree(Kept(CustomAlloc(200, vantor::memory::EMH_DEFAULT))); }, 1},
        {"tryCustomAlloc", [] { VantorFree(Kept(vantor::memory::tryCustomAlloc(200))); }, 1},
        {"malloc", [] { std::free(Kept(std::malloc(32))); }, 1},
        {"calloc", [] { std::free(Kept(std::calloc(4, 8))); }, 1},
        {"realloc", [] { std::free(Kept(std::realloc(nullptr, 32))); }, 1},
        {"posix_memalign",
         [] {
             void* block = nullptr;
             ASSERT_EQ(posix_memalign(&block, 64, 64), 0);
             std::free(Kept(block));
         },
         1},
        {"aligned_alloc", [] { std::free(Kept(std::aligned_alloc(64, 64))); }, 1},
        {"a process buffer larger than the arena (the heap fallback)",
         [] { vantor::core::releaseProcessBuffer(vantor::core::allocProcessBuffer(1u << 20)); }, byOperator},
        {"a process buffer inside the arena",
         [] { vantor::core::releaseProcessBuffer(vantor::core::allocProcessBuffer(256)); }, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Count(c.work), c.expected) << c.path;
    }
}

// The table above can fail: a path the counter does not wrap counts nothing. The C library's own malloc,
// reached under the name the link-time wrap leaves it, stands for such a path (a new entry left out of the
// wraps): its case would read 0 where the table expects 1.
extern "C" void* __real_malloc(std::size_t size);

TEST_F(AllocationCounterTest, APathLeftUnwrappedCountsNothing) {
    EXPECT_EQ(Count([] { std::free(Kept(__real_malloc(32))); }), 0u);
    EXPECT_EQ(Count([] { std::free(Kept(std::malloc(32))); }), 1u);
}

// std::stable_sort takes its buffer with nothrow new: a counter blind to that form would call it free.
TEST_F(AllocationCounterTest, AStableSortsBufferIsSeen) {
    std::vector<int> values(64);
    for (int i = 0; i < 64; ++i) {
        values[static_cast<size_t>(i)] = (i * 37) % 64;
    }
    const std::uint64_t allocations = Count([&values] { std::stable_sort(values.begin(), values.end()); });
    EXPECT_EQ(allocations, tests::SeesOperatorNew() ? 1u : 0u);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

// Another thread's allocations count for the program, not for this thread.
TEST_F(AllocationCounterTest, EachThreadHasItsOwnCount) {
    const std::uint64_t programBefore = tests::CountedAllocations();
    const std::uint64_t threadBefore = tests::CountedAllocationsOnThisThread();
    std::uint64_t otherThread = 0;
    std::thread other([&otherThread] {
        const std::uint64_t before = tests::CountedAllocationsOnThisThread();
        std::free(Kept(std::malloc(16)));
        std::free(Kept(std::malloc(16)));
        otherThread = tests::CountedAllocationsOnThisThread() - before;
    });
    other.join();
    EXPECT_EQ(otherThread, 2u);
    // This thread made only the other thread's start record.
    EXPECT_LE(tests::CountedAllocationsOnThisThread() - threadBefore, 1u);
    EXPECT_GE(tests::CountedAllocations() - programBefore, 2u);
}

} // namespace

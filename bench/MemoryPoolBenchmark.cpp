// Small-object allocation: the engine's pools (through the global entry points) against glibc's heap in
// the same run. Each iteration allocates a batch of blocks of one size, touches each block as a
// constructor would, and releases the batch in LIFO, FIFO or random order. With several threads every
// thread allocates the same size, so they contend for one pool.
//
// The cleared form (VantorAlloc, which operator new uses) compares with calloc; the uncleared form
// (CustomAlloc) with malloc. The game always runs several threads, so glibc is measured in its
// multi-threaded mode: a thread is started before these benchmarks run (glibc takes lock-free shortcuts only
// while a process has never had a second thread).

#include "vantor/memory/VantorAlloc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>
#include <random>
#include <thread>

namespace vesk::bench::memory_pool {
namespace {

constexpr int kBatch = 256;

enum class Order { Lifo, Fifo, Random };

struct Pools {
    static void* allocate(size_t size) { return CustomAlloc(size, vantor::memory::EMH_DEFAULT); }
    static void release(void* block) { VantorFree(block); }
};

struct PoolsCleared {
    static void* allocate(size_t size) { return VantorAlloc(size, vantor::memory::EMH_DEFAULT); }
    static void release(void* block) { VantorFree(block); }
};

struct GlibcMalloc {
    static void* allocate(size_t size) { return std::malloc(size); }
    static void release(void* block) { std::free(block); }
};

struct GlibcCalloc {
    static void* allocate(size_t size) { return std::calloc(1, size); }
    static void release(void* block) { std::free(block); }
};

std::array<int, kBatch> releaseOrder(Order order) {
    std::array<int, kBatch> indices{};
    std::iota(indices.begin(), indices.end(), 0);
    if (order == Order::Lifo) {
        std::reverse(indices.begin(), indices.end());
    } else if (order == Order::Random) {
        std::mt19937 generator(12345);
        std::shuffle(indices.begin(), indices.end(), generator);
    }
    return indices;
}

template <class Allocator, Order order> void allocateAndRelease(benchmark::State& state) {
    const auto size = static_cast<size_t>(state.range(0));
    const std::array<int, kBatch> orderOfRelease = releaseOrder(order);
    std::array<void*, kBatch> blocks{};
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            auto* block = static_cast<char*>(Allocator::allocate(size));
            block[0] = static_cast<char>(i);
            blocks[i] = block;
        }
        benchmark::DoNotOptimize(blocks.data());
        benchmark::ClobberMemory();
        for (int index : orderOfRelease) {
            Allocator::release(blocks[index]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void startSecondThread(const benchmark::State&) {
    static const bool started = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)started;
}

void sizesAndThreads(benchmark::internal::Benchmark* benchmark) {
    for (int size : {4, 8, 16, 24, 32, 48, 64, 80, 81, 256}) {
        benchmark->Arg(size);
    }
    benchmark->ThreadRange(1, 4)->UseRealTime()->Setup(startSecondThread);
}

#define VESK_ALLOCATION_BENCHMARKS(Allocator)                                                                          \
    BENCHMARK_TEMPLATE(allocateAndRelease, Allocator, Order::Lifo)->Apply(sizesAndThreads);                            \
    BENCHMARK_TEMPLATE(allocateAndRelease, Allocator, Order::Fifo)->Apply(sizesAndThreads);                            \
    BENCHMARK_TEMPLATE(allocateAndRelease, Allocator, Order::Random)->Apply(sizesAndThreads)

VESK_ALLOCATION_BENCHMARKS(Pools);
VESK_ALLOCATION_BENCHMARKS(GlibcMalloc);
VESK_ALLOCATION_BENCHMARKS(PoolsCleared);
VESK_ALLOCATION_BENCHMARKS(GlibcCalloc);

} // namespace
} // namespace vesk::bench::memory_pool

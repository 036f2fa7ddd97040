// Small-object allocation: the engine's pools (through the global entry points) against glibc's heap and
// mimalloc in the same run. Each iteration allocates a batch of blocks of one size, touches each block as a
// constructor would, and releases the batch in LIFO, FIFO or random order. With several threads every
// thread allocates the same size, so they contend for one pool.
//
// The cleared form (VantorAlloc, which operator new uses) compares with calloc; the uncleared form
// (CustomAlloc) with malloc. The game always runs several threads, so glibc is measured in its
// multi-threaded mode: a thread is started before these benchmarks run (glibc takes lock-free shortcuts only
// while a process has never had a second thread).
//
// The anchors are tuned as their users would tune them for this load. The pools keep up to 512 blocks per
// thread; glibc's per-thread cache keeps 7 of a size unless its tunable raises it, so the program starts
// itself again with GLIBC_TUNABLES=glibc.malloc.tcache_count=512 (an explicit GLIBC_TUNABLES, even an empty
// one, is kept: "GLIBC_TUNABLES= memory_pool_benchmark" compares with glibc's defaults). mimalloc (Debian's
// libmimalloc2.0) is loaded apart, without replacing malloc, and called through its own entry points; it
// needs no tuning. Its rows are skipped where it is not installed.
//
// The machine may be shared: compare pairs from one run with interleaved repetitions, e.g.
//   memory_pool_benchmark --benchmark_filter='/(32|64)/' --benchmark_repetitions=9
//       --benchmark_enable_random_interleaving=true

#include "vantor/memory/VantorAlloc.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <mimalloc.h>
#include <unistd.h>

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

// mimalloc's entry points, from the library loaded with its symbols kept to itself.
struct MimallocEntries {
    decltype(&mi_malloc) malloc = nullptr;
    decltype(&mi_calloc) calloc = nullptr;
    decltype(&mi_free) free = nullptr;

    MimallocEntries() {
        void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr) {
            malloc = reinterpret_cast<decltype(&mi_malloc)>(dlsym(library, "mi_malloc"));
            calloc = reinterpret_cast<decltype(&mi_calloc)>(dlsym(library, "mi_calloc"));
            free = reinterpret_cast<decltype(&mi_free)>(dlsym(library, "mi_free"));
        }
    }
    bool loaded() const { return malloc != nullptr && calloc != nullptr && free != nullptr; }
};

const MimallocEntries& mimalloc() {
    static const MimallocEntries entries;
    return entries;
}

// The entry points are copied into the benchmark's own object before the timed loop, so that each call is
// one indirect call, as through a shared library's table, and not a call to mimalloc() with its guard too.
struct Mimalloc {
    static bool available() { return mimalloc().loaded(); }
    decltype(&mi_malloc) malloc = mimalloc().malloc;
    decltype(&mi_free) free = mimalloc().free;
    void* allocate(size_t size) const { return malloc(size); }
    void release(void* block) const { free(block); }
};

struct MimallocCalloc {
    static bool available() { return mimalloc().loaded(); }
    decltype(&mi_calloc) calloc = mimalloc().calloc;
    decltype(&mi_free) free = mimalloc().free;
    void* allocate(size_t size) const { return calloc(1, size); }
    void release(void* block) const { free(block); }
};

template <class Allocator> bool isAvailable() {
    if constexpr (requires { Allocator::available(); }) {
        return Allocator::available();
    } else {
        return true;
    }
}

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
    if (!isAvailable<Allocator>()) {
        state.SkipWithError("mimalloc (libmimalloc2.0) is not installed");
        return;
    }
    const auto size = static_cast<size_t>(state.range(0));
    const std::array<int, kBatch> orderOfRelease = releaseOrder(order);
    std::array<void*, kBatch> blocks{};
    const Allocator allocator;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            auto* block = static_cast<char*>(allocator.allocate(size));
            block[0] = static_cast<char>(i);
            blocks[i] = block;
        }
        benchmark::DoNotOptimize(blocks.data());
        benchmark::ClobberMemory();
        for (int index : orderOfRelease) {
            allocator.release(blocks[index]);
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
    // Loaded before the timed part.
    (void)mimalloc();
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
VESK_ALLOCATION_BENCHMARKS(Mimalloc);
VESK_ALLOCATION_BENCHMARKS(PoolsCleared);
VESK_ALLOCATION_BENCHMARKS(GlibcCalloc);
VESK_ALLOCATION_BENCHMARKS(MimallocCalloc);

} // namespace
} // namespace vesk::bench::memory_pool

int main(int argc, char** argv) {
    // glibc reads its tunables when the process starts: set them, then start again.
    if (std::getenv("GLIBC_TUNABLES") == nullptr) {
        setenv("GLIBC_TUNABLES", "glibc.malloc.tcache_count=512", 1);
        execv("/proc/self/exe", argv);
        // Where that fails the run goes on with glibc's defaults.
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

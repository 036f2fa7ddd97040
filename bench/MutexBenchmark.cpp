// The framework's mutex against std::mutex (glibc's plain pthread mutex) under contention: every thread
// takes the lock for a short critical section, as the engine's queues and caches do.

#include "bkf/Mutex.h"

#include <benchmark/benchmark.h>

#include <mutex>

namespace vesk::bench::locks {
namespace {

// Each lock with the data it guards, on cache lines of its own, so no lock profits from another's layout.
template <class Lock> struct alignas(64) Guarded {
    Lock lock;
    long counter = 0;
};

template <class Lock> void criticalSections(benchmark::State& state, Guarded<Lock>& guarded) {
    for (auto _ : state) {
        guarded.lock.lock();
        for (int i = 0; i < 8; ++i) {
            benchmark::DoNotOptimize(++guarded.counter);
        }
        guarded.lock.unlock();
    }
    state.SetItemsProcessed(state.iterations());
}

// Gives bkf::Mutex the lock()/unlock() spelling of the standard lockables.
template <int Recursive> struct FrameworkLock {
    bkf::Mutex mutex{Recursive};
    void lock() { mutex.Lock(); }
    void unlock() { mutex.Unlock(); }
};

Guarded<FrameworkLock<0>> g_framework;
Guarded<FrameworkLock<1>> g_frameworkRecursive;
Guarded<std::mutex> g_standard;

void frameworkMutex(benchmark::State& state) {
    criticalSections(state, g_framework);
}
void frameworkRecursiveMutex(benchmark::State& state) {
    criticalSections(state, g_frameworkRecursive);
}
void standardMutex(benchmark::State& state) {
    criticalSections(state, g_standard);
}

BENCHMARK(frameworkMutex)->ThreadRange(1, 4)->UseRealTime();
BENCHMARK(frameworkRecursiveMutex)->ThreadRange(1, 4)->UseRealTime();
BENCHMARK(standardMutex)->ThreadRange(1, 4)->UseRealTime();

} // namespace
} // namespace vesk::bench::locks

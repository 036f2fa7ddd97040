// The benchmark programs' main: the thread the benchmarks run on is set up as the game thread is (a
// framework thread with the engine's context and a scratch-heap arena of the game thread's size), so that
// work takes its scratch memory where it does in the game and the allocation counts show what the game's
// frames allocate. Then Google Benchmark's own main.
#include "tests/support/GameThreadSetup.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    const tests::GameThreadSetup gameThread;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Twelve players' {player id, score} records ranked by GameMpManager::SortPlayerStats (the insertion sort
// whose order among equal scores the results rely on: the lower player id first) against std::sort of the
// same records by descending score, then ascending player id, which gives the same order. Both rank the same
// list (checked once before timing).
// Compare with interleaved repetitions:
//   player_stats_sort_benchmark --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include "Multiplayer/GameMpManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace vesk::bench::player_stats_sort {
namespace {

constexpr int kPlayers = 12;

// Scores with ties, in player order as the session builds the list.
std::vector<TPlayerStat> Players() {
    std::vector<TPlayerStat> stats;
    for (int32_t id = 0; id < kPlayers; ++id) {
        stats.push_back({id, (id * 7) % 5 * 10});
    }
    return stats;
}

void StdSort(std::vector<TPlayerStat>& stats) {
    std::sort(stats.begin(), stats.end(), [](const TPlayerStat& a, const TPlayerStat& b) {
        return a.key != b.key ? a.key > b.key : a.playerId < b.playerId;
    });
}

bool SameWork() {
    std::vector<TPlayerStat> ours = Players();
    std::vector<TPlayerStat> theirs = Players();
    GameMpManager::SortPlayerStats(ours);
    StdSort(theirs);
    return ours == theirs;
}

void BM_PlayerStats_SortPlayerStats(benchmark::State& state) {
    if (!SameWork()) {
        state.SkipWithError("the two sides differ");
        return;
    }
    const std::vector<TPlayerStat> players = Players();
    for (auto _ : state) {
        std::vector<TPlayerStat> stats = players;
        GameMpManager::SortPlayerStats(stats);
        benchmark::DoNotOptimize(stats.data());
    }
}
BENCHMARK(BM_PlayerStats_SortPlayerStats);

void BM_PlayerStats_StdSort(benchmark::State& state) {
    if (!SameWork()) {
        state.SkipWithError("the two sides differ");
        return;
    }
    const std::vector<TPlayerStat> players = Players();
    for (auto _ : state) {
        std::vector<TPlayerStat> stats = players;
        StdSort(stats);
        benchmark::DoNotOptimize(stats.data());
    }
}
BENCHMARK(BM_PlayerStats_StdSort);

} // namespace
} // namespace vesk::bench::player_stats_sort

BENCHMARK_MAIN();

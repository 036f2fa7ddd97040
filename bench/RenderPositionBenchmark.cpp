// A frame's render positions of 12 avatars: GameMpManager::GetNextRender over each avatar's received samples
// (search back from the newest, interpolate, the respawn checks and the counters), against a plain lerp
// between the same two samples found by the same backward search.
//   vesk_benchmarks --benchmark_filter='^BM_RenderPositions_' --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/PlayerPositionHistory.h"
#include "Objects/CGameObject.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace vesk::bench::render {
namespace {

using vantor::core::vector3df;

constexpr int kAvatars = 12;
constexpr int32_t kSampleMs = 67;
// Reaches back to 9810, between the samples at 9799 and 9866, so a search from the newest sample
// at 10000 steps back three times before it stops.
constexpr int32_t kRenderDelayMs = 190;
constexpr int32_t kNow = 10000;

// A device whose clock stands at kNow.
class FixedClockSession : public GameMpManager {
public:
    int32_t CurrentTimeMs() const override { return kNow; }
};

// 40 samples every 67 ms up to the present, each avatar on its own line.
PlayerPositionHistory Samples(int avatar) {
    PlayerPositionHistory samples;
    for (int i = 0; i < 40; ++i) {
        // The last sample, i = 39, falls exactly on kNow and the first, i = 0, on 10000 - 39 * 67
        // = 7387.
        const int32_t time = kNow - (39 - i) * kSampleMs;
        const auto t = static_cast<float>(time) * 0.01f;
        // Position is linear in time, so a lerp at 9810 gives x = 98.1 plus the avatar's number,
        // whichever two samples it falls between.
        samples.AddReceived({t + static_cast<float>(avatar), 1.0f, t * 0.5f, time});
    }
    return samples;
}

void BM_RenderPositions_GetNextRender(benchmark::State& state) {
    FixedClockSession session;
    std::array<std::unique_ptr<CGameObject>, kAvatars> avatars;
    for (int i = 0; i < kAvatars; ++i) {
        MpPlayer& player = session.GetPlayer(i);
        player.renderDelayMs = kRenderDelayMs;
        player.receivedPositions = Samples(i);
        avatars[static_cast<size_t>(i)] = std::make_unique<CGameObject>(i + 1);
        // The player gets a bare pointer; the avatars array owns the objects and has to keep them
        // through the timed loop.
        player.gameObject = avatars[static_cast<size_t>(i)].get();
    }
    std::array<vector3df, kAvatars> drawn{};
    for (auto _ : state) {
        for (int i = 0; i < kAvatars; ++i) {
            MpPlayer& player = session.GetPlayer(i);
            bool snapped = false;
            // Each result goes back in as the avatar's previous position on the next pass; the
            // first pass starts from the value-initialised array.
            drawn[static_cast<size_t>(i)] = session.GetNextRender(i, drawn[static_cast<size_t>(i)],
                                                                  player.receivedPositions, player.positionHistory,
                                                                  snapped);
        }
        benchmark::DoNotOptimize(drawn.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAvatars);
}

void BM_RenderPositions_PlainLerp(benchmark::State& state) {
    std::array<PlayerPositionHistory, kAvatars> samples;
    for (int i = 0; i < kAvatars; ++i) {
        samples[static_cast<size_t>(i)] = Samples(i);
    }
    std::array<vector3df, kAvatars> drawn{};
    // Fixed before the loop, as the clock stands still, so every iteration finds the same pair of
    // samples.
    const int32_t t = kNow - kRenderDelayMs;
    for (auto _ : state) {
        for (size_t i = 0; i < kAvatars; ++i) {
            const PlayerPositionHistory& list = samples[i];
            int k = list.GetCount() - 1;
            while (k > 0 && list.GetRecord(k).time > t) {
                --k;
            }
            const PlayerPosition& a = list.GetRecord(k);
            // k + 1 exists because the newest sample, at 10000, is later than t, so the search has
            // stepped back at least once. A render delay of 0 would break this.
            const PlayerPosition& b = list.GetRecord(k + 1);
            // With t = 9810 between 9799 and 9866, f is 11 / 67, about 0.16. The samples are 67 ms
            // apart, so the divisor is not zero.
            const float f = static_cast<float>(t - a.time) / static_cast<float>(b.time - a.time);
            drawn[i] = vector3df(a.x, a.y, a.z) + (vector3df(b.x, b.y, b.z) - vector3df(a.x, a.y, a.z)) * f;
        }
        benchmark::DoNotOptimize(drawn.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kAvatars);
}

BENCHMARK(BM_RenderPositions_GetNextRender);
BENCHMARK(BM_RenderPositions_PlainLerp);

} // namespace
} // namespace vesk::bench::render

// A frame's quantisation of 12 players: each position as three 16-bit steps over the world box and two
// angles as bytes, through GameMpManager, against a plain float-to-int conversion of the same values (scale,
// truncate, no clamping or angle wrapping).
//   vesk_benchmarks --benchmark_filter='^BM_QuantizeFrame_' --benchmark_repetitions=10
//       --benchmark_enable_random_interleaving=true
#include "Multiplayer/GameMpManager.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace vesk::bench::quantize {
namespace {

using vantor::core::aabbox3df;
using vantor::core::vector3df;

constexpr int kPlayers = 12;

// Angles are in degrees: the plain cast below scales them by 0.7111111, which is 256/360, so a
// full turn spans one byte.
struct SPose {
    vector3df position;
    float yaw;
    float pitch;
};

// Every position lies inside the world box that both benchmarks use: x runs from -200 to 212.5, y
// from 0 to 35.75 and z from 150 down to -81. Yaw runs from -90 to 427, so it leaves the 0 to 360
// range at both ends.
std::array<SPose, kPlayers> Poses() {
    std::array<SPose, kPlayers> poses{};
    for (int i = 0; i < kPlayers; ++i) {
        const auto f = static_cast<float>(i);
        poses[static_cast<size_t>(i)] = {
            {f * 37.5f - 200.0f, f * 3.25f, 150.0f - f * 21.0f}, f * 47.0f - 90.0f, f * 5.0f - 30.0f};
    }
    return poses;
}

void BM_QuantizeFrame_GameMpManager(benchmark::State& state) {
    GameMpManager session;
    session.SetWorldBox(aabbox3df(vector3df(-500.0f, -50.0f, -500.0f), vector3df(500.0f, 200.0f, 500.0f)));
    const std::array<SPose, kPlayers> poses = Poses();
    // Flat arrays, three steps and two angles per player: player 2 starts at steps[6] and
    // angles[4].
    std::array<uint16_t, kPlayers * 3> steps{};
    std::array<uint8_t, kPlayers * 2> angles{};
    for (auto _ : state) {
        for (size_t i = 0; i < kPlayers; ++i) {
            session.QuantizePosition(poses[i].position, steps.data() + i * 3);
            angles[i * 2] = GameMpManager::AngleToByte(poses[i].yaw);
            angles[i * 2 + 1] = GameMpManager::AngleToByte(poses[i].pitch);
        }
        // Letting the pointers escape and then clobbering memory makes the compiler keep the
        // stores, since nothing else reads the arrays.
        benchmark::DoNotOptimize(steps.data());
        benchmark::DoNotOptimize(angles.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPlayers);
}

void BM_QuantizeFrame_PlainCast(benchmark::State& state) {
    const vector3df minimum(-500.0f, -50.0f, -500.0f);
    // Steps per unit over extents of 1000, 250 and 1000; this and the minimum must match the box
    // given to SetWorldBox.
    const vector3df scale(65535.0f / 1000.0f, 65535.0f / 250.0f, 65535.0f / 1000.0f);
    const std::array<SPose, kPlayers> poses = Poses();
    std::array<uint16_t, kPlayers * 3> steps{};
    std::array<uint8_t, kPlayers * 2> angles{};
    for (auto _ : state) {
        for (size_t i = 0; i < kPlayers; ++i) {
            const vector3df& p = poses[i].position;
            // Player 0 has x = -200, so 300 * 65.535 truncates to 19660. With no clamp, a position
            // outside the box could overflow the 16-bit conversion, which is undefined.
            steps[i * 3] = static_cast<uint16_t>((p.X - minimum.X) * scale.X);
            steps[i * 3 + 1] = static_cast<uint16_t>((p.Y - minimum.Y) * scale.Y);
            steps[i * 3 + 2] = static_cast<uint16_t>((p.Z - minimum.Z) * scale.Z);
            // Going through int32_t keeps negative angles defined, as the byte then takes the low
            // eight bits: pitch -30 gives -21, stored as 235, and yaw 427 gives 303, stored as 47.
            angles[i * 2] = static_cast<uint8_t>(static_cast<int32_t>(poses[i].yaw * 0.7111111f));
            angles[i * 2 + 1] = static_cast<uint8_t>(static_cast<int32_t>(poses[i].pitch * 0.7111111f));
        }
        benchmark::DoNotOptimize(steps.data());
        benchmark::DoNotOptimize(angles.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPlayers);
}

BENCHMARK(BM_QuantizeFrame_GameMpManager);
BENCHMARK(BM_QuantizeFrame_PlainCast);

} // namespace
} // namespace vesk::bench::quantize

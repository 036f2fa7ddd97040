// Baking and ordering particles for drawing, against the plainest work with the same output size.
//
// Billboards: 10,000 visible GNPS particles baked into interleaved quads (position, texture coordinate,
// colour: 24 bytes a vertex, four vertices a particle). The anchor copies the same number of vertex bytes with
// memcpy.
// Sort: the same particles measured against the camera, bounded and sorted far to near. The anchor
// std::stable_sorts a copy of the same distance keys.
//
// Figures from an optimised build, one comparison at a time:
//   vesk_benchmarks --benchmark_filter='^BM_ParticleBake_'

#include "vantor/ps/GNPSParticle.h"
#include "vantor/ps/PBillboardBake.h"
#include "vantor/ps/PRandom.h"
#include "vantor/ps/PRenderFades.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace vesk::bench::particle_bake {
namespace {

using vantor::core::matrix4;
using vantor::core::vector3df;
using vantor::ps::GNPSParticle;

constexpr int kParticles = 10000;
constexpr vantor::ps::SBakeLayout kLayout{24, 0, -1, 12, 20};

std::vector<GNPSParticle> scatteredParticles() {
    std::vector<GNPSParticle> particles(kParticles);
    int32_t seed = vantor::ps::kRandomSeed;
    for (GNPSParticle& particle : particles) {
        const float x = vantor::ps::drawRandom(&seed);
        const float y = vantor::ps::drawRandom(&seed);
        const float z = vantor::ps::drawRandom(&seed);
        particle.position.set(x * 100.0f - 50.0f, y * 100.0f - 50.0f, z * 100.0f - 50.0f);
        particle.size.set(1.0f, 1.0f, 1.0f);
        particle.cameraDistanceSq = particle.position.getLengthSQ();
    }
    return particles;
}

void BM_ParticleBake_Billboards(benchmark::State& state) {
    const std::vector<GNPSParticle> particles = scatteredParticles();
    const std::vector<uint8_t> templateVertices(kLayout.stride * 4u, 0);
    std::vector<uint8_t> out(static_cast<std::size_t>(kParticles) * kLayout.stride * 4u);
    const vantor::ps::SBillboardFrame frame = vantor::ps::makeBillboardFrame(
        matrix4(), matrix4(), {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0.5f, 0}, false, false);
    const vantor::ps::SRenderFades fades{1.0f, 3.0f, 40.0f, 80.0f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(vantor::ps::bakeBillboards(particles.data(), kParticles, frame, fades, false,
                                                            kLayout, templateVertices.data(), out.data(),
                                                            static_cast<uint32_t>(out.size())));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ParticleBake_Billboards);

void BM_ParticleBake_Memcpy(benchmark::State& state) {
    const std::vector<uint8_t> source(static_cast<std::size_t>(kParticles) * kLayout.stride * 4u, 1);
    std::vector<uint8_t> out(source.size());
    for (auto _ : state) {
        std::memcpy(out.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ParticleBake_Memcpy);

void BM_ParticleBake_Sort(benchmark::State& state) {
    const std::vector<GNPSParticle> scattered = scatteredParticles();
    std::vector<GNPSParticle> particles;
    for (auto _ : state) {
        particles = scattered;
        benchmark::DoNotOptimize(
            vantor::ps::measureAndSort(particles.data(), particles.data() + particles.size(), vector3df()));
    }
}
BENCHMARK(BM_ParticleBake_Sort);

void BM_ParticleBake_StableSortKeys(benchmark::State& state) {
    std::vector<float> scattered;
    for (const GNPSParticle& particle : scatteredParticles()) {
        scattered.push_back(particle.cameraDistanceSq);
    }
    std::vector<float> keys;
    for (auto _ : state) {
        keys = scattered;
        std::stable_sort(keys.begin(), keys.end(), std::greater<float>());
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_ParticleBake_StableSortKeys);

} // namespace
} // namespace vesk::bench::particle_bake

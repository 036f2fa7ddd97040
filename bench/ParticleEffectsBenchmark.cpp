// The particle memory and the effect lookup against what the game would use without them.
//
// Pool: one frame's worth of emitters taking and giving back their particle blocks (requests of 5 to 300
// particles, freed in the order taken), against glibc malloc and free of the same byte sizes (what an emitter
// would allocate without the pool). Lookup: the effects manager's named lookup over a library of 1,000
// effects, at full quality and preferring the "_low" variants, against std::unordered_map::find doing the
// same work (the variant's name first, then the plain one).
//
// Figures from an optimised build, one comparison at a time:
//   vesk_benchmarks --benchmark_filter='^BM_ParticleBlocks_'
//   vesk_benchmarks --benchmark_filter='^BM_EffectLookup_'

#include "Device/DeviceOptions.h"
#include "Render/CEffectsManager.h"
#include "Render/CParticlePool.h"

#include "tools/render/EffectLibraryWriter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::bench::particle_effects {
namespace {

constexpr std::array<int32_t, 16> kRequests = {20, 30, 5, 100, 300, 64, 12, 40, 25, 150, 8, 60, 30, 20, 90, 16};

void BM_ParticleBlocks_Pool(benchmark::State& state) {
    CParticlePool pool(false);
    std::array<lumet::SParticle*, kRequests.size()> blocks{};
    for (auto _ : state) {
        for (size_t i = 0; i < kRequests.size(); ++i) {
            int32_t granted = 0;
            blocks[i] = pool.Allocate(kRequests[i], granted);
            blocks[i]->alive = 1;
        }
        benchmark::DoNotOptimize(blocks.data());
        for (lumet::SParticle* block : blocks) {
            pool.Free(block);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRequests.size()));
}
BENCHMARK(BM_ParticleBlocks_Pool);

void BM_ParticleBlocks_Malloc(benchmark::State& state) {
    std::array<lumet::SParticle*, kRequests.size()> blocks{};
    for (auto _ : state) {
        for (size_t i = 0; i < kRequests.size(); ++i) {
            blocks[i] = static_cast<lumet::SParticle*>(
                std::malloc(static_cast<size_t>(kRequests[i]) * sizeof(lumet::SParticle)));
            blocks[i]->alive = 1;
        }
        benchmark::DoNotOptimize(blocks.data());
        for (lumet::SParticle* block : blocks) {
            std::free(block);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRequests.size()));
}
BENCHMARK(BM_ParticleBlocks_Malloc);

// 1,000 effect names; every fourth has a "_low" variant.
std::vector<std::string> LookupLibraryNames() {
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        names.push_back("fx_weapon_effect_" + std::to_string(i));
        if (i % 4 == 0) {
            names.push_back("fx_weapon_effect_" + std::to_string(i) + "_low");
        }
    }
    return names;
}

std::vector<std::string> LookupQueries() {
    std::vector<std::string> queries;
    for (int i = 0; i < 1000; ++i) {
        queries.push_back("fx_weapon_effect_" + std::to_string((i * 7919) % 1000));
    }
    return queries;
}

void BM_EffectLookup_Manager(benchmark::State& state) {
    DeviceOptions options;
    options.psLevel = static_cast<int>(state.range(0));
    CEffectsManager manager;
    const std::string library = tools::WriteEffectLibrary(LookupLibraryNames());
    manager.LoadLibrary(reinterpret_cast<const uint8_t*>(library.data()), library.size());
    const std::vector<std::string> queries = LookupQueries();
    for (auto _ : state) {
        for (const std::string& query : queries) {
            benchmark::DoNotOptimize(manager.FindEffectIndex(query));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()));
}
BENCHMARK(BM_EffectLookup_Manager)->Arg(0)->Arg(1)->ArgName("psLevel");

void BM_EffectLookup_UnorderedMap(benchmark::State& state) {
    const bool preferLow = state.range(0) > 0;
    std::unordered_map<std::string, int32_t> index;
    const std::vector<std::string> names = LookupLibraryNames();
    for (size_t i = 0; i < names.size(); ++i) {
        index.emplace(names[i], static_cast<int32_t>(i));
    }
    const std::vector<std::string> queries = LookupQueries();
    std::string lowName;
    for (auto _ : state) {
        for (const std::string& query : queries) {
            int32_t found = -1;
            if (preferLow) {
                lowName.assign(query);
                lowName += "_low";
                if (const auto low = index.find(lowName); low != index.end()) {
                    found = low->second;
                }
            }
            if (found < 0) {
                const auto plain = index.find(query);
                found = plain != index.end() ? plain->second : -1;
            }
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(queries.size()));
}
BENCHMARK(BM_EffectLookup_UnorderedMap)->Arg(0)->Arg(1)->ArgName("psLevel");

} // namespace
} // namespace vesk::bench::particle_effects

// A level frame over its zones: 30 zones holding 2,000 objects, one zone in ten active, through the zone
// manager's pre-update and four update passes, against a flat vector of the active objects given the same
// pre-update and virtual Update calls (the target: at most 1.2 times as long). A frame of inactive zones
// shows what a sleeping zone costs (its pending check). Finding an object by id through the zone manager,
// which asks the handle table's index of objects by id, is reported against a std::unordered_map of the same
// objects (the target: at least as fast).
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponent.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vesk::bench::zoneframe {
namespace {

constexpr int kZoneCount = 30;
constexpr int kObjectCount = 2000;
// Every tenth zone runs.
constexpr int kActiveEvery = 10;

// The work of an object's update: a counter, behind a virtual call like every behaviour's.
class CountingComponent : public IComponent {
public:
    explicit CountingComponent(CGameObject* owner) : IComponent(owner) {}
    int32_t GetTypeId() const override { return 3; }
    void PreUpdate() override { ++preUpdates; }
    void Update(int elapsedMs) override { updates += elapsedMs; }

    int64_t preUpdates = 0;
    int64_t updates = 0;
};

// The zones and objects of a level, and the active objects in a flat list.
struct World {
    CZoneManager zones;
    std::vector<CGameObject*> activeObjects;
    std::unordered_map<int32_t, CGameObject*> byId;

    explicit World(bool anyActive) {
        for (int z = 0; z < kZoneCount; ++z) {
            auto* zone = new CZone;
            zone->SetId(z);
            if (anyActive && z % kActiveEvery == 0) {
                zone->AddActiveRef();
            }
            zones.AddZone(zone);
        }
        for (int i = 0; i < kObjectCount; ++i) {
            auto* object = new CGameObject(1);
            object->SetId(100000 + i);
            object->AddComponent(new CountingComponent(object));
            object->SetActive(true);
            CZone* zone = zones.GetZones()[static_cast<size_t>(i % kZoneCount)];
            object->SetZone(zone);
            byId.emplace(object->GetId(), object);
            if (zone->IsActive()) {
                activeObjects.push_back(object);
            }
        }
        // The first frame loads the active zones' objects and takes in the arrivals.
        zones.PreUpdate(0);
        zones.Update(0);
    }
};

void BM_ZoneFrame_ZoneManager(benchmark::State& state) {
    World world(true);
    for (auto _ : state) {
        world.zones.PreUpdate(16);
        world.zones.Update(16);
    }
    state.counters["objects run"] = static_cast<double>(world.activeObjects.size());
}
BENCHMARK(BM_ZoneFrame_ZoneManager);

void BM_ZoneFrame_FlatVector(benchmark::State& state) {
    World world(true);
    for (auto _ : state) {
        for (CGameObject* object : world.activeObjects) {
            object->PreUpdate();
        }
        for (CGameObject* object : world.activeObjects) {
            object->Update(16);
        }
    }
    state.counters["objects run"] = static_cast<double>(world.activeObjects.size());
}
BENCHMARK(BM_ZoneFrame_FlatVector);

// Every zone asleep: the frame costs each zone its pending check and its pass checks.
void BM_ZoneFrame_AllZonesInactive(benchmark::State& state) {
    World world(false);
    for (auto _ : state) {
        world.zones.PreUpdate(16);
        world.zones.Update(16);
    }
    state.counters["per zone"] = benchmark::Counter(
        static_cast<double>(kZoneCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ZoneFrame_AllZonesInactive);

// Ids spread over the whole range, the same sequence for both.
std::vector<int32_t> LookedUpIds() {
    std::vector<int32_t> ids;
    for (int i = 0; i < 64; ++i) {
        ids.push_back(100000 + (i * 977) % kObjectCount);
    }
    return ids;
}

void BM_FindObject_ZoneManager(benchmark::State& state) {
    World world(true);
    const std::vector<int32_t> ids = LookedUpIds();
    for (auto _ : state) {
        for (const int32_t id : ids) {
            benchmark::DoNotOptimize(world.zones.FindObject(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ids.size()));
}
BENCHMARK(BM_FindObject_ZoneManager);

void BM_FindObject_UnorderedMap(benchmark::State& state) {
    World world(true);
    const std::vector<int32_t> ids = LookedUpIds();
    for (auto _ : state) {
        for (const int32_t id : ids) {
            const auto it = world.byId.find(id);
            benchmark::DoNotOptimize(it != world.byId.end() ? it->second : nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ids.size()));
}
BENCHMARK(BM_FindObject_UnorderedMap);

} // namespace
} // namespace vesk::bench::zoneframe

// Loading a level container of 5,000 waypoint records, 500 of them with a script, through CLevel's loader
// (BeginLoad, then LoadStep per record: bounds-checked reads, zone filing, the scripts run in the level's
// sandboxed script host) against the same reads done raw with CDataStream plus luaL_loadbuffer and a call of
// each of the 500 texts in a plain Lua state. Both sides make their Lua state per load. Target: at most 1.25x.
//   vesk_benchmarks --benchmark_filter='^BM_LevelLoad'
#include "Data/CDataStream.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/CTemplateZone.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentWaypoint.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Script/CScriptManager.h"

#include "tests/support/MemoryFileDevice.h"
#include "tools/level/CLevelContainerWriter.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

namespace vesk::bench::level_load {
namespace {

constexpr int kRecords = 5000;
constexpr int kScriptEvery = 10;
constexpr int32_t kZoneRecord = 62;
constexpr int32_t kWaypointRecord = 109;

CComponentWaypoint Waypoint(int i) {
    CComponentWaypoint waypoint;
    waypoint.objectId = i;
    waypoint.x = static_cast<float>(i);
    waypoint.value1 = i + 1;
    if (i % kScriptEvery == 0) {
        waypoint.script = "function Obj" + std::to_string(i) + "_OnSpawnStart() return " + std::to_string(i) + " end";
    }
    return waypoint;
}

const std::string& LevelBytes() {
    static const std::string bytes = [] {
        CTemplateZone zone;
        zone.base.id = 1;
        zone.levelSplit.splitMask = 1;
        CLevelContainerWriter writer;
        writer.BeginZone(kZoneRecord, zone);
        for (int i = 0; i < kRecords; ++i) {
            writer.Add(kWaypointRecord, Waypoint(i));
        }
        writer.EndZone();
        return writer.Build();
    }();
    return bytes;
}

void BM_LevelLoadThroughTheLoader(benchmark::State& state) {
    const vantor::Ptr<tests::NullDriverDevice> device(new tests::NullDriverDevice);
    SetEngineDevice(device);
    ClearComponentRegistrations();
    RegisterComponentRecords();
    device->files->files["bench.lvc"] = LevelBytes();
    for (auto _ : state) {
        auto* level = new CLevel;
        level->BeginLoad("bench.lvc");
        int records = 0;
        while (level->LoadStep(false)) {
            ++records;
        }
        benchmark::DoNotOptimize(records);
        delete level;
    }
    SetEngineDevice(nullptr);
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LevelLoadThroughTheLoader)->Unit(benchmark::kMillisecond);

void BM_LevelLoadRawReadsAndLuaLoadBuffer(benchmark::State& state) {
    std::string bytes = LevelBytes();
    for (auto _ : state) {
        lua_State* lua = luaL_newstate();
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
        stream.ReadHeader();
        stream.ReadUShort();
        stream.ReadUShort();
        stream.ReadInt();
        stream.ReadInt();
        CTemplateZone zone;
        zone.Load(stream);
        stream.ReadInt();
        int64_t sum = 0;
        for (int i = 0; i < kRecords; ++i) {
            stream.ReadInt();
            CComponentWaypoint waypoint;
            waypoint.Read(stream);
            sum += waypoint.objectId;
            if (!waypoint.script.empty() &&
                luaL_loadbuffer(lua, waypoint.script.c_str(), waypoint.script.size(), "waypoint") == 0) {
                lua_pcall(lua, 0, 0, 0);
            }
        }
        benchmark::DoNotOptimize(sum);
        lua_close(lua);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_LevelLoadRawReadsAndLuaLoadBuffer)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vesk::bench::level_load

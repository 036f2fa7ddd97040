// Writes the seeds of the level container fuzz target into the folder given: the sample level, the same with
// inline strings, a level of every record the loader reads without a subsystem of its own, and damaged ones
// (a zone length too long, no end record, a spawn point before any zone, a cut file). The records level holds
// patrol points, a scripted waypoint and triggers of the sample library's trigger template; the navigation
// level two zones' meshes and navigation points.
#include "WriteSeed.h"

#include "Level/CTemplateSkyBox.h"
#include "Level/CTemplateSpawnpoint.h"
#include "Level/CTemplateZone.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentPatrolPoint.h"
#include "Objects/Records/CComponentTrigger.h"
#include "Objects/Records/CComponentWaypoint.h"
#include "tools/level/CLevelContainerWriter.h"
#include "tools/level/SampleLevel.h"
#include "tools/navigation/NavMeshBuilder.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <string>
#include <vector>

namespace {

CTemplateZone LevelSeedZone(int32_t id, int32_t splitMask) {
    CTemplateZone zone;
    zone.base.id = id;
    zone.levelSplit.splitMask = splitMask;
    return zone;
}

std::string LevelSeed(bool dictionary, int32_t zoneAdjustment, bool withEnd, bool strayStart) {
    CComponentLevelProperties properties;
    properties.levelScript = "function Obj0_OnEnter() end";
    properties.musicStream = "theme";
    CTemplateSpawnpoint start;
    start.base.id = 50;
    start.playerStart = true;
    CComponentWaypoint waypoint;
    waypoint.objectId = 40;
    CTemplateSkyBox sky;
    sky.skyBox.fileName = "sky.bdae";
    sky.defaultSkyBox = true;
    CComponentWaypoint scripted;
    scripted.objectId = 41;
    scripted.value1 = 40;
    scripted.flag5 = true;
    scripted.script = "function Obj41_OnSpawnStart(id) end";
    CComponentPatrolPoint patrol;
    patrol.id = 7;
    patrol.links = {CContainerLink{8}, CContainerLink{9}};
    CComponentPatrolPoint linked;
    linked.id = 8;
    linked.links = {CContainerLink{7}};
    // The sample library's trigger template: its own record per placement, the box shared.
    CObjectLibraryWriter::STemplate triggerTemplate;
    triggerTemplate.id = tools::kSampleTriggerTemplate;
    triggerTemplate.Add(CComponentTrigger{}, false).Add(CComponentBuiltinBox{}, true);
    CComponentTrigger trigger;
    trigger.id = 300;
    trigger.runCount = 1;
    trigger.script = "function Obj300_OnEnter(id) end function Obj300_WhileOut(id) end";
    CComponentTrigger rotated = trigger;
    rotated.id = 301;
    rotated.rotation = {0.0f, 0.0f, 45.0f};
    rotated.activatorKind = 1;
    rotated.mask = 0x2;
    CLevelContainerWriter writer(dictionary);
    if (strayStart) {
        writer.Add(108, start);
    }
    writer.Add(58, properties).Add(61, sky).AddBody(110);
    writer.BeginZone(62, LevelSeedZone(10, 1))
        .Add(108, start)
        .Add(109, waypoint)
        .Add(109, scripted)
        .Add(2597, patrol)
        .Add(2597, linked)
        .AddObject(triggerTemplate, {&trigger})
        .AddObject(triggerTemplate, {&rotated})
        .EndZone(zoneAdjustment);
    writer.BeginZone(62, LevelSeedZone(11, 2)).Add(109, waypoint).EndZone();
    writer.Add(2025, waypoint);
    writer.AddBody(1025, [](CDataStream& stream) {
        stream.WriteInt(3);
        stream.WriteByte(1);
        stream.WriteByte(0);
    });
    writer.AddBody(3001, [](CDataStream& stream) {
        stream.WriteInt(1);
        stream.WriteInt(2);
        stream.WriteInt(0);
    });
    return writer.Build(withEnd);
}

// Two zones with a navigation mesh each (one of either record type) and a chain of navigation points.
std::string NavigationLevelSeed() {
    CLevelContainerWriter writer;
    for (int32_t zone = 0; zone < 2; ++zone) {
        NavMeshBuilder mesh;
        mesh.SetId(90 + zone);
        mesh.AddGrid(3, 2, 10.0f, {30.0f * static_cast<float>(zone), 0, 0});
        writer.BeginZone(62, LevelSeedZone(20 + zone, 1))
            .AddNavMesh(mesh.Build().record,
                        zone == 0 ? CLevelContainerWriter::kNavMeshRecord : CLevelContainerWriter::kNavMeshRecordAlt);
        for (int32_t i = 0; i < 4; ++i) {
            writer.AddNavPoint(
                {100 * zone + i, {2.0f + 5.0f * static_cast<float>(i), 5, 0}, false, i < 3 ? 100 * zone + i + 1 : -1});
        }
        writer.EndZone();
    }
    return writer.Build();
}

} // namespace

bool WriteLevelContainerSeeds(const std::filesystem::path& folder) {
    const std::string sample = tools::WriteSampleLevel();
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"sample.lvc", sample},
        {"records.lvc", LevelSeed(true, 0, true, false)},
        {"inline.lvc", LevelSeed(false, 0, true, false)},
        {"zone_too_long.lvc", LevelSeed(true, 8, true, false)},
        {"no_end.lvc", LevelSeed(false, 0, false, false)},
        {"stray_start.lvc", LevelSeed(true, 0, true, true)},
        {"cut.lvc", sample.substr(0, sample.size() / 2)},
        {"navigation.lvc", NavigationLevelSeed()},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

#include "tools/level/SampleLevel.h"

#include "Level/CTemplateSpawnpoint.h"
#include "Level/CTemplateZone.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentMesh.h"
#include "tools/level/CLevelContainerWriter.h"
#include "tools/objects/CObjectLibraryWriter.h"

namespace tools {

namespace {

constexpr int32_t kPropertiesRecord = 58;
constexpr int32_t kZoneRecord = 62;
constexpr int32_t kSpawnPointRecord = 108;

CTemplateZone SampleZone(int32_t id, int32_t splitMask) {
    CTemplateZone zone;
    zone.base.id = id;
    zone.levelSplit.splitMask = splitMask;
    return zone;
}

CComponentBase SamplePlacement(int32_t id, float x, float y, float z) {
    CComponentBase base;
    base.id = id;
    base.position = {x, y, z};
    return base;
}

// Scenery: a placement of its own per record, the bundle's sample meshes shared.
CObjectLibraryWriter::STemplate SceneryTemplate() {
    CObjectLibraryWriter::STemplate scenery;
    scenery.id = kSampleSceneryTemplate;
    scenery.name = "scenery";
    CComponentMesh mesh;
    mesh.fileName = "sample_meshes.bdae";
    scenery.Add(CComponentBase{}, false).Add(mesh, true);
    return scenery;
}

} // namespace

void AddSampleLevelTemplates(CObjectLibraryWriter& library) {
    library.AddTemplate(15, "player").Add(SamplePlacement(15, 0, 0, 0), true);
    library.AddTemplate(6, "camera").Add(SamplePlacement(6, 0, 0, 0), true);
    library.AddTemplate(kSampleSceneryTemplate) = SceneryTemplate();
}

std::string WriteSampleLevel() {
    CComponentLevelProperties properties;
    properties.id = 1;
    properties.levelScript = std::string("function Obj1_OnEnter()\n  print(\"") + kSampleLevelScriptLine + "\")\nend\n";
    properties.musicStream = "sample_music";
    properties.zFar = 500.0f;

    // The start looks along +z at two pieces of scenery left and right of its line of sight, away from the
    // origin where the bundle's sample scene stands.
    CTemplateSpawnpoint start;
    start.base = SamplePlacement(200, kSampleStartX, 0.0f, -10.0f);
    start.playerStart = true;
    start.initiallyEnabled = true;

    const CObjectLibraryWriter::STemplate scenery = SceneryTemplate();
    const CComponentBase left = SamplePlacement(1000, kSampleStartX - kSampleSceneryOffset, 0.0f, 0.0f);
    const CComponentBase right = SamplePlacement(1001, kSampleStartX + kSampleSceneryOffset, 0.0f, 0.0f);
    const CComponentBase beside = SamplePlacement(1002, kSampleStartX, 0.0f, 40.0f);
    const CComponentBase hidden = SamplePlacement(1003, kSampleStartX, 0.0f, 5.0f);

    CLevelContainerWriter level;
    level.Add(kPropertiesRecord, properties);
    level.BeginZone(kZoneRecord, SampleZone(100, 1))
        .AddObject(scenery, {&left})
        .AddObject(scenery, {&right})
        .Add(kSpawnPointRecord, start)
        .EndZone();
    level.BeginZone(kZoneRecord, SampleZone(101, 1)).AddObject(scenery, {&beside}).EndZone();
    level.BeginZone(kZoneRecord, SampleZone(102, 2)).AddObject(scenery, {&hidden}).EndZone();
    return level.Build();
}

} // namespace tools

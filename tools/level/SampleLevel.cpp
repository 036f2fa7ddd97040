#include "tools/level/SampleLevel.h"

#include "Level/CTemplateSpawnpoint.h"
#include "Level/CTemplateZone.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentTrigger.h"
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

// A trigger: its own record per placement, a 4 x 4 x 4 box shared.
CObjectLibraryWriter::STemplate TriggerTemplate() {
    CObjectLibraryWriter::STemplate trigger;
    trigger.id = kSampleTriggerTemplate;
    trigger.name = "trigger";
    CComponentBuiltinBox box;
    box.sizeX = 4.0f;
    box.sizeY = 4.0f;
    box.height = 4.0f;
    trigger.Add(CComponentTrigger{}, false).Add(box, true);
    return trigger;
}

} // namespace

void AddSampleLevelTemplates(CObjectLibraryWriter& library) {
    library.AddTemplate(15, "player").Add(SamplePlacement(15, 0, 0, 0), true);
    library.AddTemplate(6, "camera").Add(SamplePlacement(6, 0, 0, 0), true);
    library.AddTemplate(kSampleSceneryTemplate) = SceneryTemplate();
    library.AddTemplate(kSampleTriggerTemplate) = TriggerTemplate();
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

    // A trigger around the player start (its box from 2 below the start up by 4) whose OnEnter prints a line.
    CComponentTrigger trigger;
    trigger.id = kSampleTriggerId;
    trigger.position = {kSampleStartX, 0.0f, -12.0f};
    trigger.script =
        (std::string("function Obj300_OnEnter(id)\n  print(\"") + kSampleTriggerLine + "\")\nend\n").c_str();

    CLevelContainerWriter level;
    level.Add(kPropertiesRecord, properties);
    level.BeginZone(kZoneRecord, SampleZone(100, 1))
        .AddObject(scenery, {&left})
        .AddObject(scenery, {&right})
        .Add(kSpawnPointRecord, start)
        .AddObject(TriggerTemplate(), {&trigger})
        .EndZone();
    level.BeginZone(kZoneRecord, SampleZone(101, 1)).AddObject(scenery, {&beside}).EndZone();
    level.BeginZone(kZoneRecord, SampleZone(102, 2)).AddObject(scenery, {&hidden}).EndZone();
    return level.Build();
}

} // namespace tools

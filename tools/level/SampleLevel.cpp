#include "tools/level/SampleLevel.h"

#include "Level/CTemplateSpawnpoint.h"
#include "Level/CTemplateZone.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentTrigger.h"
#include "tools/level/CLevelContainerWriter.h"
#include "tools/level/SamplePlayer.h"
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
    AddSamplePlayerTemplates(library);
    library.AddTemplate(6, "camera").Add(SamplePlacement(6, 0, 0, 0), true);
    library.AddTemplate(kSampleSceneryTemplate) = SceneryTemplate();
    library.AddTemplate(kSampleTriggerTemplate) = TriggerTemplate();
}

std::string WriteSampleLevel() {
    return WriteSampleLevel(std::string("function Obj1_OnEnter()\n  print(\"") + kSampleLevelScriptLine + "\")\nend\n");
}

std::string WriteSampleLevel(const std::string& levelScript) {
    CComponentLevelProperties properties;
    properties.id = 1;
    properties.levelScript = levelScript.c_str();
    properties.musicStream = "sample_music";
    properties.zFar = 500.0f;

    // The start looks along +z at two pieces of scenery left and right of its line of sight, away from the
    // origin where the bundle's sample scene stands.
    CTemplateSpawnpoint start;
    start.base = SamplePlacement(200, kSampleStartX, 0.0f, kSampleFloorZ);
    start.playerStart = true;
    start.initiallyEnabled = true;

    const CObjectLibraryWriter::STemplate scenery = SceneryTemplate();
    const CComponentBase left = SamplePlacement(1000, kSampleStartX - kSampleSceneryOffset, 0.0f, 0.0f);
    const CComponentBase right = SamplePlacement(1001, kSampleStartX + kSampleSceneryOffset, 0.0f, 0.0f);
    const CComponentBase beside = SamplePlacement(1002, kSampleStartX, 0.0f, 40.0f);
    const CComponentBase hidden = SamplePlacement(1003, kSampleStartX, 0.0f, 5.0f);

    // A trigger on the way from the start to the dummy (its box from 2 below the floor up by 4, from 0.5 to
    // 4.5 ahead of the start) that the player sets off. Its OnEnter prints a line, then waits for the dummy's
    // death ("TargetableDied" of its id). The wait lives in this hook's thread, begun during play: the level's
    // own Obj1_OnEnter starts while the level loads, and the last start-up step ends the threads waiting then.
    CComponentTrigger trigger;
    trigger.id = kSampleTriggerId;
    trigger.position = {kSampleStartX, kSampleTriggerAhead, kSampleFloorZ - 2.0f};
    trigger.activatorKind = 1;
    trigger.mask = 0x2;
    trigger.script =
        (std::string("function Obj300_OnEnter(id)\n  print(\"") + kSampleTriggerLine + "\")\n  WaitForEnemiesDead(" +
         std::to_string(kSampleDummyId) + ")\n  print(\"" + kSampleTargetDownLine + "\")\nend\n")
            .c_str();

    // The hazard behind the start (from 0.5 to 4.5 behind it): walking back into it kills the player.
    CComponentTrigger hazard;
    hazard.id = kSampleHazardId;
    hazard.position = {kSampleStartX, -kSampleTriggerAhead, kSampleFloorZ - 2.0f};
    hazard.activatorKind = 1;
    hazard.mask = 0x2;
    hazard.script = (std::string("function Obj301_OnEnter(id)\n  print(\"") + kSampleHazardLine +
                     "\")\n  GiveDamageMC(1000, 0, 0)\nend\n")
                        .c_str();

    // The floor under the start, and the dummy standing ten units ahead of it (the player looks along +y).
    const CComponentBase floor = SamplePlacement(1100, 0.0f, 0.0f, 0.0f);
    const CComponentBase dummy = SamplePlacement(kSampleDummyId, kSampleStartX, 10.0f, kSampleFloorZ);

    CLevelContainerWriter level;
    level.Add(kPropertiesRecord, properties);
    level.BeginZone(kZoneRecord, SampleZone(100, 1))
        .AddObject(scenery, {&left})
        .AddObject(scenery, {&right})
        .Add(kSpawnPointRecord, start)
        .AddObject(TriggerTemplate(), {&trigger})
        .AddObject(TriggerTemplate(), {&hazard})
        .AddObject(SampleFloorTemplate(), {&floor})
        .AddObject(SampleDummyTemplate(), {&dummy})
        .EndZone();
    level.BeginZone(kZoneRecord, SampleZone(101, 1)).AddObject(scenery, {&beside}).EndZone();
    level.BeginZone(kZoneRecord, SampleZone(102, 2)).AddObject(scenery, {&hidden}).EndZone();
    return level.Build();
}

} // namespace tools

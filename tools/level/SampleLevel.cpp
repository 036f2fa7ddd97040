#include "tools/level/SampleLevel.h"

#include "Level/CTemplateSkyBox.h"
#include "Level/CTemplateSpawnpoint.h"
#include "Level/CTemplateZone.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentBuiltinPlane.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentLight.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentSoundEmitter.h"
#include "Objects/Records/CComponentTrigger.h"
#include "Objects/Records/CComponentTutorial.h"
#include "Objects/Records/CComponentZonesLink.h"
#include "tools/level/CLevelContainerWriter.h"
#include "tools/level/SampleBike.h"
#include "tools/level/SampleCrate.h"
#include "tools/level/SampleGun.h"
#include "tools/level/SampleHud.h"
#include "tools/level/SampleJeepTemplates.h"
#include "tools/level/SampleVisibilityZones.h"
#include "tools/level/SampleLevelFiles.h"
#include "tools/level/SampleLevelLayout.h"
#include "tools/level/SampleMech.h"
#include "tools/level/SamplePlayer.h"
#include "tools/level/SampleRemotePlayer.h"
#include "tools/level/SampleSoldier.h"
#include "tools/level/SampleTerminal.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/textures/SampleTextures.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tools {

namespace {

constexpr int32_t kPropertiesRecord = 58;
constexpr int32_t kPortalRecord = 60;
constexpr int32_t kZoneRecord = 62;
constexpr int32_t kSpawnPointRecord = 108;
constexpr int32_t kSkyNodeId = 160;
constexpr int32_t kFirstLampId = 170;

CTemplateZone SampleZone(int32_t id, int32_t splitMask) {
    CTemplateZone zone;
    zone.base.id = id;
    zone.levelSplit.splitMask = splitMask;
    return zone;
}

uint8_t ColorByte(float value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// A zone of the layout, with its own fog where it has one.
CTemplateZone LayoutZone(const SSampleZone& source) {
    CTemplateZone zone = SampleZone(source.id, 1);
    zone.fog.enabled = source.ownFog;
    zone.fog.color = {ColorByte(source.fogColor[0]), ColorByte(source.fogColor[1]), ColorByte(source.fogColor[2]), 255};
    zone.fog.fogNear = source.fogNear;
    zone.fog.fogFar = source.fogFar;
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

// A zone's geometry: drawn from "<zone>.bdae" (or the scene file given) and colliding by "<zone>.col" (the same
// faces), static.
CObjectLibraryWriter::STemplate GeometryTemplate(int32_t id, const std::string& zone, const std::string& scene = {}) {
    CObjectLibraryWriter::STemplate geometry;
    geometry.id = id;
    geometry.name = zone;
    CComponentMesh mesh;
    mesh.fileName = (scene.empty() ? zone + ".bdae" : scene).c_str();
    CComponentCollision collision;
    collision.modelFile = (zone + ".bdae").c_str();
    collision.isStatic = true;
    geometry.Add(CComponentBase{}, false).Add(mesh, true).Add(collision, true);
    return geometry;
}

// A lamp: a point light whose colour and radius each placement gives.
CObjectLibraryWriter::STemplate LampTemplate() {
    CObjectLibraryWriter::STemplate lamp;
    lamp.id = kSampleLampTemplate;
    lamp.name = "lamp";
    lamp.Add(CComponentBase{}, false).Add(CComponentLight{}, false);
    return lamp;
}

// A looping sound heard near its object: its placement is each object's own.
CObjectLibraryWriter::STemplate AmbienceTemplate() {
    CObjectLibraryWriter::STemplate ambience;
    ambience.id = kSampleAmbienceTemplate;
    ambience.name = "machine_hum";
    CComponentSoundEmitter emitter;
    emitter.sounds = {kSampleAmbienceSound};
    emitter.loop = true;
    emitter.range = kSampleAmbienceRange;
    ambience.Add(CComponentBase{}, false).Add(emitter, true);
    return ambience;
}

CComponentLight LampLight(const SPointLightSource& source) {
    CComponentLight light;
    // The brightest channel at full colour, the multiplier making up the rest.
    const float brightest = std::max({source.color[0], source.color[1], source.color[2], 1.0f});
    light.color = {ColorByte(source.color[0] / brightest), ColorByte(source.color[1] / brightest),
                   ColorByte(source.color[2] / brightest), 255};
    light.colorMultiplier = brightest;
    light.radius = source.radius;
    return light;
}

// The portal in the hall's doorway: its opening faces along y (the local plane turned a quarter about x), open.
void AddPortal(CLevelContainerWriter& level, const SSampleLevelLayout& layout) {
    CComponentBase base;
    base.id = kSamplePortalId;
    base.position = layout.portal.centre;
    base.rotation = {90.0f, 0.0f, 0.0f};
    CComponentZonesLink zones;
    zones.firstZoneId = layout.zones[0].id;
    zones.secondZoneId = layout.zones[1].id;
    CComponentBuiltinPlane plane;
    plane.sizeX = layout.portal.width;
    plane.sizeY = layout.portal.height;
    level.AddBody(kPortalRecord, [&](CDataStream& stream) {
        base.Write(stream);
        zones.Write(stream);
        plane.Write(stream);
    });
}


// The level properties both sample worlds share: the text table, the far plane and the sky's haze as fog.
CComponentLevelProperties SampleWorldProperties() {
    CComponentLevelProperties properties;
    properties.id = 1;
    properties.textTable = kSampleLevelTextTable;
    properties.zFar = 500.0f;
    properties.fogColor = {ColorByte(kSkyHorizonColor[0]), ColorByte(kSkyHorizonColor[1]),
                           ColorByte(kSkyHorizonColor[2]), 255};
    properties.fogNear = kSampleFogNear;
    properties.fogFar = kSampleFogFar;
    return properties;
}

CTemplateSkyBox SampleSky() {
    CTemplateSkyBox sky;
    sky.skyBox.fileName = kSampleSkyFile;
    sky.nodeId = kSkyNodeId;
    sky.defaultSkyBox = true;
    return sky;
}

// The layout's lamps: a placement and a light each, one lamp a zone.
struct SSampleLamps {
    std::vector<CComponentBase> places;
    std::vector<CComponentLight> lights;
};

SSampleLamps SampleLamps(const SSampleLevelLayout& layout) {
    SSampleLamps lamps;
    for (size_t i = 0; i < layout.lighting.pointLights.size(); ++i) {
        const SPointLightSource& lamp = layout.lighting.pointLights[i];
        lamps.places.push_back(
            SamplePlacement(kFirstLampId + static_cast<int32_t>(i), lamp.position.X, lamp.position.Y, lamp.position.Z));
        lamps.lights.push_back(LampLight(lamp));
    }
    return lamps;
}
} // namespace

void AddSampleLevelTemplates(CObjectLibraryWriter& library) {
    AddSamplePlayerTemplates(library);
    AddSampleRemotePlayerTemplates(library);
    AddSampleHudTemplates(library);
    library.AddTemplate(6, "camera").Add(SamplePlacement(6, 0, 0, 0), true);
    library.AddTemplate(kSampleSceneryTemplate) = SceneryTemplate();
    library.AddTemplate(kSampleTriggerTemplate) = TriggerTemplate();
    const SSampleLevelLayout& layout = SampleLevelLayout();
    library.AddTemplate(kSampleCourtyardTemplate) = GeometryTemplate(kSampleCourtyardTemplate, layout.zones[0].name);
    library.AddTemplate(kSampleHallTemplate) = GeometryTemplate(kSampleHallTemplate, layout.zones[1].name);
    library.AddTemplate(kSampleMapCourtyardTemplate) =
        GeometryTemplate(kSampleMapCourtyardTemplate, layout.zones[0].name, kSampleMapCourtyardScene);
    library.AddTemplate(kSampleLampTemplate) = LampTemplate();
    library.AddTemplate(kSampleAmbienceTemplate) = AmbienceTemplate();
    AddSampleSoldierTemplates(library);
    library.AddTemplate(kSampleCrateTemplate) = SampleCrateTemplate();
    AddSampleJeepTemplates(library);
    library.AddTemplate(kSampleVisibilityZoneTemplate) = SampleVisibilityZoneTemplate();
    AddSampleMechTemplates(library);
    AddSampleBikeTemplates(library);
    library.AddTemplate(kSampleGunTemplate) = SampleGunTemplate();
    library.AddTemplate(kSampleTerminalTemplate) = SampleTerminalTemplate();
    // The tutorial's settings: the move step turns the player to the dummy and asks for a short walk.
    CComponentTutorial tutorial;
    tutorial.moveDistance = kSampleTutorialMoveDistance;
    tutorial.facingObjectId = kSampleDummyId;
    tutorial.firstAngle = 30;
    tutorial.secondAngle = 10;
    tutorial.turnAngle = 60;
    tutorial.targetIds = {kSampleDummyId, -1, -1};
    library.AddTemplate(kSampleTutorialTemplate).Add(tutorial, true);
}

// The message is one line on the default screen: its wrap width (pixels) is wider than the text.
std::string SampleLevelScript(bool withWelcomeMessage) {
    std::string script = std::string("function Obj1_OnEnter()\n  print(\"") + kSampleLevelScriptLine + "\")\n";
    if (withWelcomeMessage) {
        script += std::string("  ShowMessage2(\"") + kSampleWelcomeKey +
                  "\", \"\", \"\", \"\", 4000, 0, 0, 900, \"font_medium\")\n";
    }
    return script + "end\n";
}

std::string WriteSampleLevel() {
    return WriteSampleLevel(SampleLevelScript(true));
}

std::string WriteSampleLevel(const std::string& levelScript) {
    return WriteSampleLevel(levelScript, nullptr, false);
}

std::string WriteSampleTutorialLevel(const std::string& triggerScript) {
    return WriteSampleLevel(SampleLevelScript(false), &triggerScript, true);
}

std::string WriteSampleLevel(const std::string& levelScript, const std::string* triggerScript, bool tutorial) {
    return WriteSampleLevel(levelScript, triggerScript, tutorial, "sample_music", "sample_music");
}

std::string WriteSampleLevel(const std::string& levelScript, const std::string* triggerScript, bool tutorial,
                             const std::string& musicStream, const std::string& music, bool withMech,
                             const std::string& startLines, bool withBike, bool withGun, bool coop) {
    const SSampleLevelLayout& layout = SampleLevelLayout();
    CComponentLevelProperties properties = SampleWorldProperties();
    properties.levelScript = levelScript.c_str();
    properties.tutorialFlagA = tutorial;
    // A co-op match has the networked mech in its back yard.
    properties.mechAllowed = withMech || coop;
    properties.hoverBikeAllowed = withBike;
    properties.musicStream = musicStream.c_str();
    properties.ambientMusic = music.c_str();
    const CTemplateSkyBox sky = SampleSky();

    // The start looks along +y, down the corridor.
    CTemplateSpawnpoint start;
    start.base = SamplePlacement(kSampleStartSpawnId, kSampleStartX, 0.0f, kSampleFloorZ);
    start.playerStart = true;
    start.initiallyEnabled = true;
    // The player placed there saves the checkpoint at it: a death restarts there from the checkpoint in memory.
    const std::string startId = std::to_string(kSampleStartSpawnId);
    start.script =
        ("function Obj" + startId + "_Default()\n  SaveGame(" + startId + ")\n" + startLines + "end\n").c_str();
    // In a co-op match the host (team 1) starts there; the other player (team 2) beside the high wall's end,
    // looking into the soldier's yard.
    CTemplateSpawnpoint partner;
    if (coop) {
        start.team = 1;
        partner.base = SamplePlacement(kSampleCoopPartnerSpawnId, kSampleStartX + kSampleCoopPartnerRight,
                                       kSampleCoopPartnerAhead, kSampleFloorZ);
        partner.base.rotation = {0.0f, 0.0f, kSampleCoopPartnerFacing};
        partner.initiallyEnabled = true;
        partner.team = 2;
    }

    // A trigger on the way from the start to the dummy (its box from 2 below the floor up by 4, from 0.5 to
    // 4.5 ahead of the start) that the player sets off. Its OnEnter prints a line, then waits for the dummy's
    // death ("TargetableDied" of its id). The wait lives in this hook's thread, begun during play: the level's
    // own Obj1_OnEnter starts while the level loads, and the last start-up step ends the threads waiting then.
    CComponentTrigger trigger;
    trigger.id = kSampleTriggerId;
    trigger.position = {kSampleStartX, kSampleTriggerAhead, kSampleFloorZ - 2.0f};
    trigger.activatorKind = 1;
    trigger.mask = 0x2;
    // On the way to the dummy the soldier's mind is held (script switch "lock_ai"): an alarm anywhere in the level
    // reaches every enemy, and the dummy's on hearing the player's shots would bring the soldier out from behind
    // its wall. The soldier's own trigger lets it go.
    trigger.script =
        (std::string("function Obj300_OnEnter(id)\n  print(\"") + kSampleTriggerLine + "\")\n  SendEvent(" +
         std::to_string(kSampleSoldierId) + ", \"lock_ai\", true)\n  WaitForEnemiesDead(" +
         std::to_string(kSampleDummyId) + ")\n  print(\"" + kSampleTargetDownLine + "\")\nend\n")
            .c_str();
    if (triggerScript != nullptr) {
        trigger.script = triggerScript->c_str();
    }

    // The hazard behind the start (from 0.5 to 4.5 behind it): walking back into it kills the player.
    CComponentTrigger hazard;
    hazard.id = kSampleHazardId;
    hazard.position = {kSampleStartX, -kSampleTriggerAhead, kSampleFloorZ - 2.0f};
    hazard.activatorKind = 1;
    hazard.mask = 0x2;
    hazard.script = (std::string("function Obj301_OnEnter(id)\n  print(\"") + kSampleHazardLine +
                     "\")\n  GiveDamageMC(1000, 0, 0)\nend\n")
                        .c_str();

    // The trigger on the player's way out from behind the soldier's yard's wall: it lets the soldier's mind go and
    // waits for its death.
    CComponentTrigger soldierTrigger;
    soldierTrigger.id = kSampleSoldierTriggerId;
    soldierTrigger.position = {kSampleStartX, kSampleSoldierTriggerAhead, kSampleFloorZ - 2.0f};
    soldierTrigger.activatorKind = 1;
    soldierTrigger.mask = 0x2;
    soldierTrigger.script =
        (std::string("function Obj") + std::to_string(kSampleSoldierTriggerId) + "_OnEnter(id)\n  SendEvent(" +
         std::to_string(kSampleSoldierId) + ", \"lock_ai\", false)\n  WaitForEnemiesDead(" +
         std::to_string(kSampleSoldierId) + ")\n  print(\"" + kSampleSoldierDownLine + "\")\nend\n")
            .c_str();

    const CComponentBase courtyard = SamplePlacement(1100, 0.0f, 0.0f, 0.0f);
    const CComponentBase hall = SamplePlacement(1101, 0.0f, 0.0f, 0.0f);
    const CComponentBase dummy = SamplePlacement(kSampleDummyId, layout.dummy.X, layout.dummy.Y, layout.dummy.Z);
    const CObjectLibraryWriter::STemplate lampTemplate = LampTemplate();
    const SSampleLamps lamps = SampleLamps(layout);
    const CComponentBase ambience = SamplePlacement(kSampleAmbienceId, kSampleStartX - kSampleAmbienceLeft, 0.0f,
                                                    kSampleFloorZ + kSampleAmbienceHeight);
    const CComponentBase hidden = SamplePlacement(1003, kSampleStartX, 5.0f, kSampleFloorZ);
    const vantor::core::vector3df& soldierStart = layout.patrolPoints.front();
    const CComponentBase soldier = SamplePlacement(kSampleSoldierId, soldierStart.X, soldierStart.Y, soldierStart.Z);
    const CComponentBase crateCoverPlace = SamplePlacement(kSampleCrateCoverId, 0.0f, 0.0f, 0.0f);
    const CComponentBase wallCoverPlace = SamplePlacement(kSampleWallCoverId, 0.0f, 0.0f, 0.0f);
    const CComponentBuiltinCover crateCover = SampleCrateCover();
    const CComponentBuiltinCover wallCover = SampleWallCover();
    const CComponentBase crate = SamplePlacement(kSampleCrateId, kSampleStartX + kSampleCrateRight, kSampleCrateAhead,
                                                 kSampleFloorZ + kSampleCrateHeight);

    const CComponentBase jeep = SampleJeepPlacement();
    const CComponentTrigger doorTrigger = coop ? SampleCoopDoorTrigger() : SampleDoorTrigger();
    const CComponentBase terminal = SampleTerminalPlacement();

    CLevelContainerWriter level;
    level.Add(kPropertiesRecord, properties);
    level.Add(CTemplateSkyBox::kRecordType, sky);
    level.BeginZone(kZoneRecord, LayoutZone(layout.zones[0])).AddNavMesh(SampleCourtyardNavMesh());
    for (const CComponentPatrolPoint& point : SamplePatrolPoints()) {
        level.Add(CLevelContainerWriter::kPatrolPointRecord, point);
    }
    level.AddObject(GeometryTemplate(kSampleCourtyardTemplate, layout.zones[0].name), {&courtyard})
        .Add(kSpawnPointRecord, start);
    if (coop) {
        level.Add(kSpawnPointRecord, partner);
    }
    level.AddObject(TriggerTemplate(), {&trigger});
    // A co-op level has no hazard: its hook hurts this device's own player whoever walks in, so the partner's
    // walk (or drive) over it would kill this device's player.
    if (!coop) {
        level.AddObject(TriggerTemplate(), {&hazard});
    }
    level.AddObject(SampleDummyTemplate(), {&dummy})
        .AddObject(lampTemplate, {&lamps.places[0], &lamps.lights[0]})
        .AddObject(SampleCoverTemplate(), {&crateCoverPlace, &crateCover})
        .AddObject(SampleCoverTemplate(), {&wallCoverPlace, &wallCover})
        .AddObject(TriggerTemplate(), {&soldierTrigger})
        .AddObject(SampleSoldierTemplate(), {&soldier})
        .AddObject(AmbienceTemplate(), {&ambience})
        .AddObject(SampleCrateTemplate(), {&crate})
        .AddObject(coop ? SampleCoopJeepTemplate() : SampleJeepTemplate(), {&jeep})
        .AddObject(SampleDoorTriggerTemplate(), {&doorTrigger})
        .AddObject(SampleTerminalTemplate(), {&terminal});
    const CComponentBase mech = SampleMechPlacement();
    const CComponentBase sentinel = SampleSentinelPlacement();
    if (withMech) {
        level.AddObject(SampleMechTemplate(), {&mech}).AddObject(SampleSentinelTemplate(), {&sentinel});
    }
    const CComponentBase coopMech = SampleCoopMechPlacement();
    const CComponentTrigger coopMechTrigger = SampleCoopMechTrigger();
    if (coop) {
        level.AddObject(SampleMechTemplate(), {&coopMech}).AddObject(SampleDoorTriggerTemplate(), {&coopMechTrigger});
    }
    const CComponentBase gun = SampleGunPlacement();
    if (withGun) {
        level.AddObject(SampleGunTemplate(), {&gun});
    }
    const std::vector<SSampleVisibilityZone> visibility = coop ? SampleCoopVisibilityZones() : std::vector<SSampleVisibilityZone>{};
    for (const SSampleVisibilityZone& zone : visibility) {
        level.AddObject(SampleVisibilityZoneTemplate(), {&zone.base, &zone.lists});
    }
    level.EndZone();
    level.BeginZone(kZoneRecord, LayoutZone(layout.zones[1]))
        .AddObject(GeometryTemplate(kSampleHallTemplate, layout.zones[1].name), {&hall})
        .AddObject(lampTemplate, {&lamps.places[1], &lamps.lights[1]})
        .EndZone();
    level.BeginZone(kZoneRecord, SampleZone(102, 2)).AddObject(SceneryTemplate(), {&hidden}).EndZone();
    AddPortal(level, layout);
    return level.Build();
}

std::string WriteSampleCoopLevel() {
    // The host's player is held at its start for its first kSampleCoopHostHoldMs of play (its moves do nothing), in
    // the host's yard while the partner walks its own.
    const std::string hold = "  if IsServer() then\n    SetMoveSensitivity(0)\n    Wait(" +
                             std::to_string(kSampleCoopHostHoldMs) + ")\n    SetMoveSensitivity(1)\n  end\n";
    return WriteSampleLevel(SampleLevelScript(false), nullptr, false, "sample_music", "sample_music", false, hold,
                            false, false, true);
}

std::string WriteSampleMap() {
    const SSampleLevelLayout& layout = SampleLevelLayout();
    const CComponentLevelProperties properties = SampleWorldProperties();
    const CTemplateSkyBox sky = SampleSky();

    // One unit right of the courtyard's middle line the way from the back crate to the steps is clear of cover:
    // the first point looks along +y at the second, which looks back along -y.
    constexpr float kLineX = kSampleStartX + 1.0f;
    constexpr float kFirstY = -4.0f;
    std::array<CTemplateSpawnpoint, 2> spawns;
    for (size_t i = 0; i < spawns.size(); ++i) {
        CTemplateSpawnpoint& spawn = spawns[i];
        const float y = kFirstY + static_cast<float>(i) * kSampleMapSpawnSpacing;
        spawn.base = SamplePlacement(kSampleMapFirstSpawnId + static_cast<int32_t>(i), kLineX, y, kSampleFloorZ);
        spawn.base.rotation = {0.0f, 0.0f, i == 0 ? 0.0f : 180.0f};
        spawn.initiallyEnabled = true;
        spawn.team = 0;
    }

    const CComponentBase courtyard = SamplePlacement(1100, 0.0f, 0.0f, 0.0f);
    const CComponentBase hall = SamplePlacement(1101, 0.0f, 0.0f, 0.0f);
    const CObjectLibraryWriter::STemplate lampTemplate = LampTemplate();
    const SSampleLamps lamps = SampleLamps(layout);

    CLevelContainerWriter level;
    level.Add(kPropertiesRecord, properties);
    level.Add(CTemplateSkyBox::kRecordType, sky);
    level.BeginZone(kZoneRecord, LayoutZone(layout.zones[0]))
        .AddObject(GeometryTemplate(kSampleMapCourtyardTemplate, layout.zones[0].name, kSampleMapCourtyardScene),
                   {&courtyard})
        .Add(kSpawnPointRecord, spawns[0])
        .Add(kSpawnPointRecord, spawns[1])
        .AddObject(lampTemplate, {&lamps.places[0], &lamps.lights[0]})
        .EndZone();
    // The portal is read with the hall's records: a record between zones would break the zones' lengths.
    level.BeginZone(kZoneRecord, LayoutZone(layout.zones[1]))
        .AddObject(GeometryTemplate(kSampleHallTemplate, layout.zones[1].name), {&hall})
        .AddObject(lampTemplate, {&lamps.places[1], &lamps.lights[1]});
    AddPortal(level, layout);
    level.EndZone();
    return level.Build();
}

} // namespace tools

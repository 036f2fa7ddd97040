#include "tools/level/SampleMech.h"

#include "Objects/Records/CComponentAnimated.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentMPGameMode.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentRemoteMech.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Physics/CPlayerMechComponent.h"
#include "tools/bdae/MeshDatabase.h"
#include "tools/level/SampleLevel.h"
#include "tools/level/SampleLevelFiles.h"
#include "tools/level/SamplePlayer.h"
#include "tools/level/SampleSoldier.h"

#include <array>

namespace tools {

CComponentPlayerMechComponent SampleMechSeat() {
    CComponentPlayerMechComponent seat;
    seat.cockpitTemplateId = kSampleCockpitTemplate;
    seat.spreadMax = 1.0f;
    seat.spreadRiseRate = 4.0f;
    seat.spreadFallStep = 2.0f;
    seat.damageTakenFactor = kSampleMechDamageShare;
    // Ground blend, air decay, jump blend, brake, kept, maximum speed, fall speed, kept, gravity x, y, z.
    seat.controllerParams = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 40.0f, 60.0f, 0.0f, 0.0f, 0.0f, -20.0f};
    seat.moveSpeed = kSampleMechSpeed;
    return seat;
}

CObjectLibraryWriter::STemplate SampleMechTemplate() {
    CObjectLibraryWriter::STemplate mech;
    mech.id = kSampleMechTemplate;
    mech.name = "mech";
    CComponentMesh mesh;
    mesh.fileName = kSampleDummyModel;
    CComponentHealth health;
    health.maxHealth = kSampleMechHealth;
    // Every mode's bit (1 to 7); a session's mech without it is never listed.
    CComponentMPGameMode modes;
    modes.modeMask = 0xFE;
    // The respawn delay, no respawn effect (-1) and no hidden time; no weapon nodes.
    CComponentRemoteMech networked;
    networked.value1 = kSampleMechRespawnMs;
    networked.value2 = -1;
    networked.value3 = 0;
    mech.Add(CComponentBase{}, false).Add(mesh, true).Add(health, true).Add(modes, true).Add(networked, true);
    return mech;
}

CObjectLibraryWriter::STemplate SampleSentinelTemplate() {
    CObjectLibraryWriter::STemplate sentinel;
    sentinel.id = kSampleSentinelTemplate;
    sentinel.name = "sentinel";
    CComponentMesh figure;
    figure.fileName = kSampleSentinelModel;
    CComponentAnimated clips;
    clips.animationFile = kSampleDummyClipsFile;
    clips.defaultClip = "Idle";
    clips.defaultSpeed = 1.0f;
    clips.defaultLoop = true;
    // Every state ends and goes back to Idle: a state's end is when a queued attack starts.
    const CComponentStateSet states =
        SampleClipStates({{"Idle", "Idle", false, 0}, {"MC_Attack", "Hit", false, 0}, {"Attack", "Walk", false, 0}});
    sentinel.Add(CComponentBase{}, false).Add(figure, true).Add(clips, true).Add(states, true);
    return sentinel;
}

CComponentBase SampleSentinelPlacement() {
    CComponentBase base;
    base.id = kSampleSentinelId;
    base.position = {kSampleStartX + kSampleSentinelRight, -kSampleMechBehind, kSampleFloorZ};
    return base;
}

void AddSampleMechTemplates(CObjectLibraryWriter& library) {
    library.AddTemplate(kSampleMechTemplate) = SampleMechTemplate();
    library.AddTemplate(kSampleSentinelTemplate) = SampleSentinelTemplate();
    // The cockpit: the pistol's records on the cockpit's scene.
    library.AddTemplate(kSampleCockpitTemplate) =
        SamplePistolTemplate(kSampleCockpitTemplate, "cockpit", kSampleCockpitSceneFile);
    library.AddTemplate(CPlayerMechComponent::kShieldTemplateId, "shield").Add(CComponentBase{}, true);
}

CComponentBase SampleMechPlacement() {
    CComponentBase base;
    base.id = kSampleMechId;
    base.position = {kSampleStartX + kSampleMechRight, -kSampleMechBehind, kSampleFloorZ};
    return base;
}

CComponentBase SampleCoopMechPlacement() {
    CComponentBase base;
    base.id = kSampleMechId;
    base.position = {kSampleStartX + kSampleCoopMechRight, -kSampleCoopMechBehind, kSampleFloorZ};
    base.rotation = {0.0f, 0.0f, kSampleCoopMechFacing};
    return base;
}

CComponentTrigger SampleCoopMechTrigger() {
    CComponentTrigger trigger;
    trigger.id = kSampleCoopMechTriggerId;
    trigger.position = {kSampleStartX - kSampleCoopMechTriggerLeft, 0.0f, kSampleFloorZ - 2.0f};
    trigger.activatorKind = 1;
    trigger.mask = 0x2;
    trigger.script = (std::string("function Obj") + std::to_string(kSampleCoopMechTriggerId) +
                      "_OnEnter(id)\n  if IsServer() then\n    print(\"" + kSampleCoopMechLine + "\")\n    SendEvent(" +
                      std::to_string(kSampleSoldierId) + ", \"lock_ai\", true)\n    SwitchToMech(" +
                      std::to_string(kSampleMechId) + ")\n  end\nend\n")
                         .c_str();
    return trigger;
}

namespace {

// The trigger's hook: prints the line, runs the command on the object, then the further lines.
std::string TriggerHook(const char* line, const char* command, int objectId, const std::string& then = "") {
    return std::string("function Obj") + std::to_string(kSampleTriggerId) + "_OnEnter(id)\n  print(\"" + line +
           "\")\n  " + command + "(" + std::to_string(objectId) + ")\n" + then + "end\n";
}

} // namespace

std::string SampleMechTriggerScript() {
    return TriggerHook(kSampleMechEnteredLine, "SwitchToMech", kSampleMechId);
}

} // namespace tools

namespace tools {

std::string WriteSampleMechLevel() {
    const std::string trigger = SampleMechTriggerScript();
    return WriteSampleLevel(SampleLevelScript(false), &trigger, false, "sample_music", "sample_music", true);
}

std::string WriteSampleSentinelFigure() {
    SMeshDatabaseSource scene = SampleDummyScene();
    // Behind the creature at about its head's height, looking the way it faces (+y), +z up. The camera hangs two
    // levels under the rig node that stands at its place, as the game camera's hand-over blends to that rig.
    SCameraSource camera{"sentinel_camera", 1.0f, 320.0f / 480.0f, 0.1f, 300.0f};
    camera.up = {0, 0, 1};
    camera.look = {0, 1, 0};
    scene.cameras.push_back(camera);
    const auto add = [&scene](const char* id, std::array<float, 3> position, int32_t parent) {
        SNodeSource node;
        node.id = id;
        node.position = position;
        node.parent = parent;
        scene.nodes.push_back(node);
        return static_cast<int32_t>(scene.nodes.size()) - 1;
    };
    const int32_t rig = add("camera_rig", {0.0f, -6.0f, 2.0f}, -1);
    const int32_t pivot = add("camera_pivot", {0.0f, 0.0f, 0.0f}, rig);
    const int32_t lens = add("camera", {0.0f, 0.0f, 0.0f}, pivot);
    scene.nodes[static_cast<size_t>(lens)].camera = static_cast<int32_t>(scene.cameras.size()) - 1;
    return WriteMeshDatabase(scene);
}

std::string WriteSampleSentinelLevel() {
    const std::string trigger =
        TriggerHook(kSampleSentinelTakenLine, "PlayerInteractWithSentinel", kSampleSentinelId,
                    "  Wait(" + std::to_string(kSampleSentinelHeldMs) + ")\n  SwitchToPlayerOnFoot()\n");
    return WriteSampleLevel(SampleLevelScript(false), &trigger, false, "sample_music", "sample_music", true);
}

} // namespace tools

// Writes the seed corpus of the object-library fuzz target into the folder given as the argument:
// small libraries of the records the game declares, and one with a template of every declared record,
// with dictionary and inline strings; and a cinematic whose track count is negative or too large.
#include "WriteSeed.h"

#include "Objects/Records/CComponentActorSounds.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentBuiltinCover.h"
#include "Objects/Records/CComponentCinematic.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentColorMask.h"
#include "Objects/Records/CComponentEffectsLocal.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentHealth_Config.h"
#include "Objects/Records/CComponentInteractive.h"
#include "Objects/Records/CComponentInteractive_Global.h"
#include "Objects/Records/CComponentLensFlareParams.h"
#include "Objects/Records/CComponentLinkObject.h"
#include "Objects/Records/CComponentLinkedObjects.h"
#include "Objects/Records/CComponentMaterial.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentMotionOnPath.h"
#include "Objects/Records/CComponentPath.h"
#include "Objects/Records/CComponentPlayerCinematicComponent.h"
#include "Objects/Records/CComponentRagdollsSettings.h"
#include "Objects/Records/CComponentSkin_Config.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentWaypoint.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/objects/SampleComponentRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The lowest component type id without a declared record.
int32_t FirstUndeclaredTypeId() {
    int32_t typeId = 0;
    const auto classes = GetComponentRecordClasses();
    while (std::any_of(classes.begin(), classes.end(),
                       [typeId](const SComponentRecordClass& recordClass) { return recordClass.typeId == typeId; })) {
        ++typeId;
    }
    return typeId;
}

CObjectLibraryWriter SampleLibrary() {
    CObjectLibraryWriter writer;
    CComponentBase base;
    base.id = 12;
    CComponentWaypoint waypoint;
    waypoint.script = "x = 1";
    CComponentHealth health;
    health.hurtAnimations.resize(2);
    health.hurtAnimations[1].name = "hurt";
    CComponentHealth_Config config;
    config.powerUps.resize(1);
    CComponentCollision collision;
    collision.links.resize(1);
    CComponentStateSet states;
    states.states.resize(1);
    states.states[0].animations.resize(1);
    states.states[0].animations[0].gameEventTracks.resize(1);
    CComponentRagdollsSettings ragdolls;
    ragdolls.skeletons.resize(1);
    ragdolls.skeletons[0].bodyParts.resize(1);
    CComponentBuiltinCover cover;
    cover.coverPoints.resize(1);
    CComponentAnimated animated;
    animated.animationFile = "door.bdae";
    animated.defaultClip = "open";
    animated.filters.resize(2);
    animated.filters[0].nodes.resize(3);
    animated.filters[0].nodes[2].name = "hinge";

    writer.AddTemplate(6, "camera").Add(base, false).Add(CComponentMesh{}, false);
    writer.AddTemplate(1, "crate").Add(base, true).Add(collision, false).Add(CComponentBuiltinBox{}, false);
    writer.AddTemplate(2, "soldier").Add(base, false).Add(health, true).Add(config, true).Add(states, true).list = {1};
    writer.AddTemplate(3, "marker").Add(waypoint, true).Add(cover, false);
    writer.AddTemplate(7, "door").Add(base, true).Add(animated, true);
    writer.AddTemplate(4550, "ragdolls").Add(ragdolls, true);
    CComponentInteractive_Global interactive;
    interactive.capsules.resize(1);
    interactive.buttons.resize(2);
    CComponentSkin_Config skin;
    skin.SkinList.resize(1);
    writer.AddTemplate(4, "console").Add(CComponentInteractive{}, true).Add(interactive, false).Add(skin, true);
    // A path, a car running on it that carries two objects and rides on another, and a region's box.
    CComponentPath path;
    path.objectId = 40;
    path.pathKind = 3;
    path.firstWaypointId = 1;
    path.lastWaypointId = 9;
    path.width = 2.0f;
    CComponentMotionOnPath motion;
    motion.name = "car";
    motion.pathObjectId = 40;
    motion.maxSpeed = 12.0f;
    motion.acceleration = 3.0f;
    motion.deceleration = 0.0f;
    motion.orientAlongPath = true;
    CComponentLinkObject link;
    link.linkTargetId = 40;
    CComponentLinkedObjects carried;
    carried.objects.resize(2);
    carried.objects[0].templateId = 1;
    carried.objects[0].attachNodeName = "flashlight";
    carried.objects[0].spawnOnLoad = true;
    carried.objects[1].templateId = -1;
    carried.objects[1].boundToNode = true;
    CComponentBuiltinBox region;
    region.sizeX = 4.0f;
    region.sizeY = -2.0f;
    region.height = 3.0f;
    writer.AddTemplate(8, "path").Add(base, false).Add(path, true);
    writer.AddTemplate(9, "car").Add(base, true).Add(motion, true).Add(link, false).Add(carried, true);
    writer.AddTemplate(1057, "ai region").Add(region, true);
    // The looks of objects: an actor's sounds by surface, a local hit effect, a colour mask and scripted
    // materials; the sun's lens flare; the player's cinematic limits.
    CComponentActorSounds sounds;
    sounds.soundSets.resize(2);
    sounds.soundSets[0].key = 1;
    sounds.soundSets[0].walk = {CContainerWalk{"step_a"}, CContainerWalk{"step_b"}};
    sounds.soundSets[0].fall = {CContainerFall{"fall"}};
    sounds.soundSets[1].key = 4;
    sounds.soundSets[1].run = {CContainerRun{"splash"}};
    CComponentEffectsLocal hitEffect;
    hitEffect.techniqueName = "hurt";
    hitEffect.name = "flash";
    hitEffect.startValue = 0.0f;
    hitEffect.endValue = 1.0f;
    hitEffect.retriggerThreshold = 0.5f;
    hitEffect.useHitPosition = true;
    hitEffect.positionParameterName = "HitPos";
    CComponentColorMask mask;
    mask.parameterName = "MaskColor";
    mask.color = {255, 128, 0, 255};
    CComponentMaterial scripted;
    scripted.value = 1.0f;
    CComponentLensFlareParams sun;
    sun.glowScale = 40.0f;
    sun.flareDistance = 10.0f;
    sun.elementScaleFull = 1.0f;
    sun.elementScaleZero = 0.2f;
    sun.strengthRate = 2.0f;
    CComponentPlayerCinematicComponent cinematic;
    cinematic.yawLimit = 30.0f;
    cinematic.pitchLimit = 10.0f;
    writer.AddTemplate(10, "robot").Add(base, true).Add(sounds, true).Add(hitEffect, false).Add(mask, true).Add(
        scripted, false);
    writer.AddTemplate(11, "sun").Add(base, false).Add(sun, true);
    writer.AddTemplate(12, "player looks").Add(cinematic, true);
    // A skippable cinematic: a script event, a camera key and an object that turns and plays a clip.
    CComponentCinematic cutscene;
    cutscene.duration = 2000;
    cutscene.speed = 1.0f;
    cutscene.skippable = true;
    cutscene.skipScript = "function Obj7_Default() end";
    cutscene.scriptTracks.resize(1);
    cutscene.scriptTracks[0].events.push_back({0, 0, "function Event0() end"});
    cutscene.cameraTracks.resize(1);
    cutscene.cameraTracks[0].events.push_back({500, 0, 0.0f, 2.0f, -5.0f, 0.0f, 1.0f, 0.0f});
    cutscene.objects.resize(1);
    CContainerTracksAnimatedObject& actor = cutscene.objects[0];
    actor.objectId = 7;
    actor.animations.push_back({"walk", 0, 1.0f, 0, 2000});
    actor.rotationTracks.resize(1);
    actor.rotationTracks[0].events.push_back({"", 0.0f, 0.0f, 0.0f, 0, 0});
    actor.rotationTracks[0].events.push_back({"", 0.0f, 90.0f, 0.0f, 1000, 0});
    writer.AddTemplate(13, "cutscene").Add(base, false).Add(cutscene, true);
    // A record the game does not declare: the template is dropped and its level records refused.
    writer.AddTemplate(5, "undeclared").Add(base, true).AddEmpty(FirstUndeclaredTypeId(), true).Add(waypoint, true);
    return writer;
}

// One template of every declared record, each followed by a base record, with one element per list.
CObjectLibraryWriter EveryRecordLibrary() {
    CObjectLibraryWriter writer;
    CComponentBase base;
    base.id = 3;
    for (const int32_t typeId : GetSampleRecordTypeIds()) {
        writer.AddTemplate(1000 + typeId).Add(*MakeSampleRecord(typeId), typeId % 2 == 0).Add(base, false);
    }
    return writer;
}

// A library whose one cinematic record has a script track count of the value: negative or more than the
// bytes left can hold, the record cannot be read and the library is refused.
std::string CinematicCountLibrary(int32_t scriptTracks) {
    constexpr int32_t kMarker = 0x0A0B0C0D;
    CComponentCinematic cinematic;
    cinematic.duration = kMarker;
    cinematic.scriptTracks.resize(1);
    CObjectLibraryWriter writer;
    writer.AddTemplate(3, "cutscene").Add(CComponentBase{}, false).Add(cinematic, true);
    std::string bytes = writer.Build();
    // The record starts with its duration; the script track count follows 18 bytes of settings and the
    // game and sound track counts.
    const size_t count = bytes.find("\x0A\x0B\x0C\x0D") + 26;
    for (size_t i = 0; i < 4; ++i) {
        bytes[count + i] = static_cast<char>(static_cast<uint32_t>(scriptTracks) >> (24 - 8 * i));
    }
    return bytes;
}

} // namespace

bool WriteObjectLibrarySeeds(const std::filesystem::path& folder) {
    const CObjectLibraryWriter writer = SampleLibrary();
    const CObjectLibraryWriter everyRecord = EveryRecordLibrary();
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"library_dictionary.bin", writer.Build(true)},
        {"library_inline.bin", writer.Build(false)},
        {"every_record_dictionary.bin", everyRecord.Build(true)},
        {"every_record_inline.bin", everyRecord.Build(false)},
        {"cinematic_negative_count.bin", CinematicCountLibrary(-1)},
        {"cinematic_oversized_count.bin", CinematicCountLibrary(0x7FFFFFFF)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}

/*
 * Builds a mech for tests in two matching halves: the template records that go into an object
 * library, and the text and animation files those records name. State names come from
 * CMechAIComponent::kStateNames, and their order, less the names in leftOut, gives the row numbers
 * with which the state set links its states. MechTemplate gathers the records, AddMechTemplates
 * writes them together with the flash and missile objects, and MechFiles makes the files. Both
 * calls need the same SMechTemplates value, since it carries the file names the two halves share.
 */
#include "tools/objects/MechTemplates.h"

#include "AI/CMechAIComponent.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Objects/Records/CComponentAwareness.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentTargetable.h"

#include "tools/bdae/AnimationDatabase.h"
#include "tools/objects/SoldierTemplates.h"

#include <algorithm>

namespace tools {

namespace {

// Two action layers blended under one transition; the mech alternates between them at every state change.
constexpr const char* kMechAnimatorTree = R"(<root name="ActionRoot" type="blend">
  <animator name="Action1"/>
  <animator name="Action2"/>
</root>
)";

// The node name has to be the blend node's name in the animator tree above, or the time of 300
// would apply to no blender there.
constexpr const char* kMechStateTree = R"(<statetree>
  <node name="ActionRoot" time="300"/>
</statetree>
)";

// Wraps one event in a track of its own, so a clip with two fire moments gets two tracks. atMs
// counts from the start of the clip.
CContainerTracks_GameEvent MechGameEvent(int32_t id, int32_t atMs) {
    CContainerTrackEvent event;
    event.name = "event";
    event.start = atMs;
    // A point in time is the span [t, t + 1): it fires once when the clip passes t.
    event.end = atMs + 1;
    event.id = id;
    CContainerTracks_GameEvent track;
    track.name1 = "game";
    track.events.push_back(event);
    return track;
}

bool IsMechLeftOut(const SMechTemplates& mech, const std::string& name) {
    return std::find(mech.leftOut.begin(), mech.leftOut.end(), name) != mech.leftOut.end();
}

// Counts rows just as MechStateSet numbers its states; the two skips must stay alike or the links
// point at wrong rows. With the first name left out, the second gets row 0. A name that is left
// out or unknown gives -1, which MechStateSet also uses for no next state.
int32_t MechRow(const SMechTemplates& mech, const std::string& name) {
    int32_t row = 0;
    for (const std::string& state : MechStateNames()) {
        if (IsMechLeftOut(mech, state)) {
            continue;
        }
        if (state == name) {
            return row;
        }
        ++row;
    }
    return -1;
}

} // namespace

// Copies the component's own array, so a state added there gets a row and a clip here without
// further change.
std::vector<std::string> MechStateNames() {
    return {std::begin(CMechAIComponent::kStateNames), std::end(CMechAIComponent::kStateNames)};
}

std::vector<std::string> MechNodeNames() {
    return {"dummy_mech", "dummy_cockpit", "dummy_death", "gun_arm", "gun_ref", "launcher", "launcher_ref",
            "torso", "gun_l", "gun_r", "pod_l", "pod_r"};
}

CComponentMechAI MechRecord(const SMechTemplates& mech) {
    CComponentMechAI data;
    data.attackRange = 30.0f;
    data.fireOnlyInRange = true;
    data.missileChance = 0.0f;
    data.minFireTime = 1000;
    data.shotLength = 60.0f;
    data.missileMinRange = 10.0f;
    data.missileMaxRange = 40.0f;
    data.gunSweepTime = 600.0f;
    data.machineGunNodes = {{"gun_r", true, mech.flashTemplate}, {"gun_l", false, mech.flashTemplate}};
    data.rocketNodes = {{"pod_r", true, mech.missileObjectTemplate}, {"pod_l", false, mech.missileObjectTemplate}};
    data.gunArmNode = "gun_arm";
    data.gunReferenceNode = "gun_ref";
    data.launcherNode = "launcher";
    data.launcherReferenceNode = "launcher_ref";
    data.torsoNode = "torso";
    data.fireLoopSound = "s1";
    data.fireEndSound = "s2";
    data.missileLaunchSound = "s3";
    data.extraSound = "s4";
    // Turning at 90 degrees a second, the torso needs half a second from the centre to either
    // limit of 45.
    data.torsoTurnSpeed = 90.0f;
    data.torsoLimitLeft = 45.0f;
    data.torsoLimitRight = 45.0f;
    data.machineGunTemplateId = mech.gunShotTemplate;
    data.missileTemplateId = mech.missileShotTemplate;
    data.walkTime = 2000;
    return data;
}

CComponentStateSet MechStateSet(const SMechTemplates& mech) {
    CComponentStateSet states;
    int32_t index = 0;
    for (const std::string& name : MechStateNames()) {
        if (IsMechLeftOut(mech, name)) {
            continue;
        }
        CContainerState state;
        state.name = name.c_str();
        state.index = index++;
        state.loop = name == "AI_Idle" || name == "AI_Walk" || name == "AI_FollowWP" || name == "AI_Dead";
        state.nextState = -1;
        if (name == "AI_StartWalk") {
            // If AI_Walk is left out, MechRow gives -1 and AI_StartWalk has no follower; the links
            // below behave alike.
            state.nextState = MechRow(mech, "AI_Walk");
        } else if (name == "AI_PodExtensionOpen") {
            state.nextState = MechRow(mech, "AI_MissileFire");
        } else if (name == "AI_Fire" || name == "AI_MissileFire") {
            state.nextState = MechRow(mech, "AI_Cooldown");
        }
        if (name == "AI_Dead") {
            state.loop = false;
        }
        state.repeatMin = 1;
        state.animations.resize(1);
        state.animations[0].clip = name.c_str();
        state.animations[0].speed = 1.0f;
        // Both firing states get the same two events, at 100 and 200 in a clip of 300 ms; the
        // event id tells the sides apart.
        if (name == "AI_Fire" || name == "AI_MissileFire") {
            // Side 1 fires a third into the clip, side 0 two thirds into it.
            state.animations[0].gameEventTracks.push_back(
                MechGameEvent(CMechAIComponent::kFireSide1Event, kMechClipMs / 3));
            state.animations[0].gameEventTracks.push_back(
                MechGameEvent(CMechAIComponent::kFireSide0Event, 2 * kMechClipMs / 3));
        }
        states.states.push_back(state);
    }
    states.stateTreeFile = mech.stateTreeFile.c_str();
    return states;
}

CObjectLibraryWriter::STemplate MechTemplate(const SMechTemplates& mech) {
    CObjectLibraryWriter::STemplate entry;
    entry.id = mech.mechTemplate;
    entry.name = "Mech";
    CComponentAnimated animated;
    animated.animationFile = mech.animationFile.c_str();
    animated.defaultClip = "AI_Idle";
    animated.defaultSpeed = 1.0f;
    animated.treeFile = mech.animatorTreeFile.c_str();
    CComponentHealth health;
    health.maxHealth = 500.0f;
    // Sees the players' team all round, at once, within 100.
    CComponentAwareness awareness;
    awareness.team = 3;
    awareness.enemyMask = 1 << 1;
    awareness.viewRange = 100.0f;
    awareness.viewAngle = 360.0f;
    awareness.alertedViewRange = 100.0f;
    awareness.alertedViewAngle = 360.0f;
    awareness.instantNoticeDistance = 100.0f;
    awareness.hearingRange = 100.0f;
    awareness.eyeHeightPercent = 80.0f;
    CComponentMechAI_Config config;
    config.noChase = mech.noChase;
    entry.Add(animated, true)
        .Add(MechStateSet(mech), true)
        .Add(health, true)
        .Add(awareness, true)
        .Add(SoldierNavigation(), true)
        .Add(MechRecord(mech), true)
        .Add(config, true);
    return entry;
}

void AddMechTemplates(CObjectLibraryWriter& writer, const SMechTemplates& mech) {
    // The assignment replaces the whole new entry, id included, which is why MechTemplate sets the
    // id and the name itself.
    writer.AddTemplate(mech.mechTemplate) = MechTemplate(mech);
    // Bare objects here; a level's models give the flashes and missiles their looks.
    CComponentHealth bare;
    writer.AddTemplate(mech.flashTemplate, "MechMuzzleFlash").Add(bare, true);
    writer.AddTemplate(mech.missileObjectTemplate, "MechMissile").Add(bare, true);
}

std::vector<std::pair<std::string, std::string>> MechFiles(const SMechTemplates& mech) {
    // One clip per state, one after the other, of a skeleton whose root stands still.
    const std::vector<std::string> names = MechStateNames();
    // Uses the full list of names, not the one less leftOut, so the database has clips for
    // left-out states too and stays the same whatever a test leaves out.
    SAnimationDescription animation = ClipsInSequence(names, kMechClipMs);
    const int32_t length = animation.wholeAnimation.end;
    STrackDescription root;
    root.name = "root-position";
    root.target = "root";
    SSamplerDescription keys;
    keys.channelType = 1;
    keys.components = 3;
    // Two keys of three components take six values; equal ones at 0 and at the end keep the root
    // in place through all the clips.
    keys.times = {0, length};
    keys.values = {0, 0, 0, 0, 0, 0};
    root.samplers.push_back(keys);
    animation.tracks.push_back(root);
    return {{mech.animationFile, WriteAnimationDatabase(animation)},
            {mech.animatorTreeFile, kMechAnimatorTree},
            {mech.stateTreeFile, kMechStateTree}};
}

} // namespace tools

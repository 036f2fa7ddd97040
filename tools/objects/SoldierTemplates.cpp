/*
 * Builds a soldier's object templates and the files they refer to from one SSoldierTemplates.
 * AddSoldierTemplates puts the records into a library writer, while SoldierFiles separately
 * produces the animation, animator tree and state tree under the names the records carry, so both
 * need the same settings. The state set and the animation meet through SoldierStateNames: each
 * state plays the clip of its own name. Options such as levelRows, rootMotionNode and leftOut
 * change the state set, and rootMotionNode also changes the animation and the navigation record.
 * No state is kept between calls.
 */
#include "tools/objects/SoldierTemplates.h"

#include "AI/CTentacleAIComponent.h"
#include "AI/NPCAnimationSet.h"
#include "Objects/Records/CComponentHealth.h"

#include "tools/bdae/AnimationDatabase.h"

#include <algorithm>
#include <iterator>

namespace tools {

namespace {

// The locomotion side (the idle-movement pair under "LowerBody", the move side under "MoveSelect") and the
// full-body pair under "AnimRoot", the ragdoll's pose under "PhysicsRoot".
constexpr const char* kAnimatorTree = R"(<root name="PhysicsRoot" type="blend">
  <node name="AnimRoot" type="blend">
    <node name="MoveSelect" type="blend">
      <node name="LowerBody" type="blend">
        <animator name="IdleAction"/>
        <node name="IdleMovementRoot" type="blend">
          <animator name="IdleMovement1"/>
          <animator name="IdleMovement2"/>
        </node>
      </node>
      <animator name="InvIdleAction"/>
    </node>
    <node name="NonInterruptibleRoot" type="blend">
      <animator name="NonInterruptible1"/>
      <animator name="NonInterruptible2"/>
    </node>
  </node>
  <animator name="Physics"/>
</root>
)";

// The transitions the soldier steers, with their default durations: the ragdoll's 500 ms, the others' as given.
std::string SoldierStateTree(int32_t blendMs) {
    // The names here and in the loop below are those of the six blend nodes in kAnimatorTree, so
    // renaming a node there means renaming it here. Only the PhysicsRoot time is fixed; blendMs
    // sets the other five.
    std::string text = "<statetree>\n  <node name=\"PhysicsRoot\" time=\"500\"/>\n";
    for (const char* node : {"AnimRoot", "MoveSelect", "LowerBody", "IdleMovementRoot", "NonInterruptibleRoot"}) {
        text += "  <node name=\"" + std::string(node) + "\" time=\"" + std::to_string(blendMs) + "\"/>\n";
    }
    return text + "</statetree>\n";
}

// The rows a soldier holds while it stands, moves or waits in cover.
bool IsLoopingRow(const std::string& name) {
    // The search compares the text, whole and case-sensitive. With levelRows a name missing from
    // this list plays once and goes on to "Idle", so a new row that should be held has to be added
    // here.
    static const char* const kLooping[] = {"Idle",      "Walk",         "Run",           "RunCover",
                                           "RunCoverFast", "RunBack",   "Patrol",        "AttackIdle",
                                           "ThrowAttackIdle", "CrouchIdle", "AttackLoop", "RagdollIdle",
                                           "IdleCoverLeft", "IdleCoverRight", "HighCoverIdle"};
    return std::find(std::begin(kLooping), std::end(kLooping), name) != std::end(kLooping);
}

// Both passes of SoldierStateSet ask this, which makes them skip the same names and count the same
// indices.
bool IsLeftOut(const SSoldierTemplates& soldier, const std::string& name) {
    return std::find(soldier.leftOut.begin(), soldier.leftOut.end(), name) != soldier.leftOut.end();
}

// The posture a row into or out of cover or the crouch leaves the soldier in; -1 for the other rows.
int32_t PostureAfterRow(const std::string& name) {
    // 0 is a real answer here (standing), so a caller has to test for >= 0 and not for non-zero:
    // "CrouchExit" gives 0 and still needs its event, while "Walk" gives -1 and gets none.
    static const std::pair<const char*, int32_t> kPostures[] = {
        {"EnterCoverLeft", 1},          {"EnterCoverRight", 1},         {"RollForwardEnterCoverLeft", 1},
        {"ExitLowCoverFireLeft", 1},    {"ExitLowCoverFireRight", 1},   {"EnterLowCoverFireLeft", 2},
        {"EnterLowCoverFireRight", 2},  {"HighCoverEnter", 4},          {"ExitStandCoverLeft", 0},
        {"ExitStandCoverRight", 0},     {"ExitStandCoverFire", 0},      {"CrouchEnter", 5},
        {"CrouchExit", 0}};
    for (const auto& [row, posture] : kPostures) {
        if (name == row) {
            return posture;
        }
    }
    return -1;
}

} // namespace

// Holds a single event in a track of its own, so a row with several events gets several tracks.
// The time counts from the start of the row's clip, as SoldierStateSet passes fractions of
// kSoldierClipMs.
CContainerTracks_GameEvent GameEventTrack(int32_t id, int32_t atMs, int32_t value) {
    CContainerTrackEvent event;
    event.name = "event";
    // Start and end are equal: the event is a moment, not a span.
    event.start = atMs;
    event.end = atMs;
    event.id = id;
    event.value = value;
    CContainerTracks_GameEvent track;
    track.name1 = "game";
    track.events.push_back(event);
    return track;
}

// Walks the NPCAnim values from 0 up to kNPCAnimCount, so the enum's order becomes the order of
// the states and also of the clips in the animation file.
std::vector<std::string> SoldierStateNames() {
    std::vector<std::string> names;
    for (size_t i = 0; i < kNPCAnimCount; ++i) {
        names.emplace_back(NPCAnimName(static_cast<NPCAnim>(i)));
    }
    return names;
}

// Takes the template ids and the weapon bone from the settings; the rest is fixed. The ids are
// only references: AddSoldierTemplates adds the templates behind them, and a -1 for the grenade or
// the tentacle passes through unchanged.
CComponentNPC SoldierNpcRecord(const SSoldierTemplates& soldier) {
    CComponentNPC data;
    CContainerWeapon rifle;
    rifle.weaponTemplate = soldier.rifleTemplate;
    rifle.attachBone = soldier.weaponBone.c_str();
    data.weapons.push_back(rifle);
    data.engageRange = 15.0f;
    data.viewAngle = 120.0f;
    data.handBoneA = "hand_r";
    data.handBoneB = "hand_l";
    data.positionAngleStep = 15.0f;
    data.positionAngleMin = 10.0f;
    data.positionAngleMax = 60.0f;
    data.positionAngleCount = 4;
    data.positionPattern = {{1.0f}, {1.5f}, {2.0f}};
    data.positionDistance = 3.0f;
    data.superSpeedDistance = 1.5f;
    data.superSpeedRate = 12.0f;
    data.splitCooldown = 5000.0f;
    data.attacks = {{"Attack", 30.0f}, {"AttackLeft", 30.0f}, {"AttackHeavy", 40.0f}};
    data.cloakFadeTime = 500;
    data.grenadeTemplate = soldier.grenadeTemplate;
    data.throwObjectTemplate = soldier.tentacleTemplate;
    data.throwAttachNode = "hand_l";
    data.grenadeMinDistance = 2.0f;
    data.grenadeMaxDistance = 30.0f;
    // Walk and run speeds, then the running blend's lean limits and rates.
    data.turnRates = {2.0f, 5.0f, 30.0f, 90.0f, 0.5f, 2.0f, 1.0f, 1.0f};
    return data;
}

// Leaves the root motion node unset, because it depends on the settings; SoldierTemplate fills it
// in afterwards.
CComponentGroundNavigation SoldierNavigation() {
    CComponentGroundNavigation navigation;
    navigation.rootMotionScale = 1.0f;
    navigation.cornerBend = 1.0f;
    navigation.acceleration = 20.0f;
    navigation.blockedAcceleration = 5.0f;
    navigation.turnSpeed = 360.0f;
    navigation.arrivalDistance = 0.3f;
    navigation.blockRadius = 0.2f;
    navigation.avoidRadius = 0.5f;
    navigation.avoidGain = 1.0f;
    navigation.avoidBias = 0.5f;
    navigation.lookAhead = 3.0f;
    return navigation;
}

CComponentNPC_Config SoldierConfig() {
    CComponentNPC_Config config;
    config.npcClass = 1;
    config.grenades = 2;
    config.canUseMachineGuns = true;
    return config;
}

// Works in two passes over the state names. The first finds the index "Idle" will have, since rows
// that come before it already need that index as their next state; the second builds the states.
// Indices count only the names that are kept: with the second of three names left out, the third
// gets index 1.
CComponentStateSet SoldierStateSet(const SSoldierTemplates& soldier) {
    CComponentStateSet states;
    int32_t index = 0;
    // Stays -1 when "Idle" itself is left out; the rows that do not loop then have no next state
    // either.
    int32_t idle = -1;
    for (const std::string& name : SoldierStateNames()) {
        if (IsLeftOut(soldier, name)) {
            continue;
        }
        if (name == "Idle") {
            idle = index;
        }
        ++index;
    }
    index = 0;
    for (const std::string& name : SoldierStateNames()) {
        if (IsLeftOut(soldier, name)) {
            continue;
        }
        CContainerState state;
        state.name = name.c_str();
        state.index = index++;
        // Without levelRows this stays -1 for each row, so no row leads on to another.
        state.nextState = -1;
        if (soldier.levelRows) {
            state.loop = IsLoopingRow(name);
            state.nextState = state.loop ? -1 : idle;
        }
        // The same test adds the rotation track in SoldierFiles, and SoldierTemplate hands the
        // node to the navigation. The three belong together: the flag here says which part of the
        // root's motion is taken.
        if (!soldier.rootMotionNode.empty()) {
            // The root's translation along x and y moves the body.
            constexpr int32_t kTranslationXY = 0x3;
            state.playFlags = kTranslationXY;
        }
        state.repeatMin = 1;
        state.animations.resize(1);
        state.animations[0].clip = name.c_str();
        state.animations[0].speed = 1.0f;
        // With clips of 200 ms the shot falls at 50 ms and the other action events at 100 ms. The
        // names exclude each other, so a row gets at most one event from this chain.
        if (name == "Attack") {
            state.animations[0].gameEventTracks.push_back(GameEventTrack(kSoldierFireEvent, kSoldierClipMs / 4));
        } else if (name == "AttackGrenade") {
            state.animations[0].gameEventTracks.push_back(GameEventTrack(kSoldierGrenadeEvent, kSoldierClipMs / 2));
        } else if (name == "ThrowAttackStart") {
            state.animations[0].gameEventTracks.push_back(GameEventTrack(kSoldierTentacleEvent, kSoldierClipMs / 2));
        } else if (name == "ThrowAttack") {
            state.animations[0].gameEventTracks.push_back(GameEventTrack(kSoldierThrowEvent, kSoldierClipMs / 2));
        } else if (name == "Reload" || name == "ReloadCrouch") {
            state.animations[0].gameEventTracks.push_back(GameEventTrack(kSoldierReloadEvent, kSoldierClipMs / 2));
        }
        // Set at 150 of 200 ms, late in the clip but before its end, where levelRows moves the row
        // on to "Idle".
        if (soldier.levelRows && PostureAfterRow(name) >= 0) {
            state.animations[0].gameEventTracks.push_back(
                GameEventTrack(kSoldierPostureEvent, kSoldierClipMs * 3 / 4, PostureAfterRow(name)));
        }
        // This row also got its posture event above, so it carries two tracks: low cover at 150
        // ms, then the half turn at 175 ms.
        if (soldier.levelRows && name == "EnterCoverRight") {
            // Entered from the right the soldier arrives facing out of the cover: it turns round to face over it.
            state.animations[0].gameEventTracks.push_back(GameEventTrack(kSoldierFaceTurnEvent, kSoldierClipMs * 7 / 8, 180));
        }
        states.states.push_back(state);
    }
    states.stateTreeFile = soldier.stateTreeFile.c_str();
    return states;
}

// Names the animation and the animator tree; the state tree's file name goes into the state set
// instead. The default clip exists even when leftOut names "Idle", because SoldierFiles writes a
// clip for every state name.
CComponentAnimated SoldierAnimated(const SSoldierTemplates& soldier) {
    CComponentAnimated animated;
    animated.animationFile = soldier.animationFile.c_str();
    animated.defaultClip = "Idle";
    animated.defaultSpeed = 1.0f;
    animated.treeFile = soldier.animatorTreeFile.c_str();
    return animated;
}

// The projectile's template is only referred to, and AddSoldierTemplates does not add it. A clip
// of 30 at one round a shot lasts for ten of the mind's three-shot bursts.
CComponentNPCWeapon RifleRecord(const SSoldierTemplates& soldier) {
    CComponentNPCWeapon rifle;
    rifle.projectileTemplate = soldier.projectileTemplate;
    rifle.clipSize = 30;
    rifle.ammoPerShot = 1;
    rifle.range = 60.0f;
    rifle.maxSpread = 4.0f;
    rifle.spreadPerShot = 1.0f;
    rifle.muzzleNode = "muzzle";
    rifle.flashTime = 60;
    rifle.fireSounds = {{"rifle_fire"}};
    rifle.reloadSounds = {{"rifle_reload"}};
    return rifle;
}

// Minimum and maximum of the high cover attack are the same, which fixes its length at 2000 ms. A
// burst of three shots has two gaps of 100 to 200 ms, so it takes between 200 and 400 ms before
// the pause.
CComponentAI SoldierMind() {
    CComponentAI mind;
    mind.highCoverAttackMin = kSoldierAttackMs;
    mind.highCoverAttackMax = kSoldierAttackMs;
    CContainerName profile;
    profile.name = "steady";
    profile.burstShots = kSoldierBurstShots;
    profile.shotGapMin = kSoldierShotGapMin;
    profile.shotGapMax = kSoldierShotGapMax;
    profile.burstPauseMin = kSoldierBurstPauseMin;
    profile.burstPauseMax = kSoldierBurstPauseMax;
    mind.profiles.push_back(profile);
    return mind;
}

// The explosion template is -1, so a soldier with grenades needs no further template for the
// blast.
CComponentGrenade SoldierGrenade() {
    CComponentGrenade grenade;
    grenade.FuseMs = 3000;
    grenade.ExplosionDamage = 40.0f;
    grenade.ExplosionRadius = 4.0f;
    grenade.ThrowSpeed = 5.0f;
    grenade.ExplosionTemplateId = -1;
    return grenade;
}

CComponentTentacleAI SoldierTentacle() {
    CComponentTentacleAI tentacle;
    tentacle.growthSpeed = kSoldierTentacleSpeed;
    tentacle.segmentStartNode = "segment_start";
    tentacle.segmentEndNode = "segment_end";
    return tentacle;
}

// Writes the clips for all state names, including those in leftOut, so leaving a state out never
// shifts the times of the others. The root's position track is built key by key, and the hand's
// track is a copy of it with other keys.
std::vector<std::pair<std::string, std::string>> SoldierFiles(const SSoldierTemplates& soldier) {
    // One clip per state, one after the other; the skeleton's root walks forward and its hand swings.
    const std::vector<std::string> names = SoldierStateNames();
    SAnimationDescription animation = ClipsInSequence(names, kSoldierClipMs);
    const int32_t length = animation.wholeAnimation.end;
    STrackDescription root;
    root.name = "root-position";
    root.target = "root";
    SSamplerDescription rootKeys;
    rootKeys.channelType = 1;
    rootKeys.components = 3;
    // A key at every clip's start: the root walks one unit forward a clip, the side rolls move it across by
    // their length as well, and the rolls onto low cover only across.
    float across = 0.0f;
    // Stored as y, while across is x with left negative. Both hold the position reached so far and
    // carry on from clip to clip, so what counts for a row is the difference between its two keys.
    float ahead = 0.0f;
    // Scales each move below: without rootTravels it is 0, so the keys are still written but all
    // stay at the origin.
    const float step = soldier.rootTravels ? 1.0f : 0.0f;
    // Runs once past the last name, because n clips need n + 1 keys: the last one ends the last
    // clip.
    for (size_t i = 0; i <= names.size(); ++i) {
        rootKeys.times.push_back(static_cast<int32_t>(i) * kSoldierClipMs);
        // The key is written before the position moves, so a clip's movement shows up in the next
        // key. From (0, 0), "RollLeftStand" leads to (-2, 1) and "RollLowCoverLeft" to (-1.5, 0).
        rootKeys.values.insert(rootKeys.values.end(), {across, ahead, 0.0f});
        const std::string name = i < names.size() ? names[i] : std::string();
        if (name == "RollLowCoverLeft" || name == "RollLowCoverRight") {
            across += (name == "RollLowCoverLeft" ? -kSoldierLowCoverRollLength : kSoldierLowCoverRollLength) * step;
            // Skips the forward step that the other rows take.
            continue;
        }
        ahead += step;
        if (name == "RollLeftStand") {
            across -= kSoldierRollLength * step;
        } else if (name == "RollRightStand") {
            across += kSoldierRollLength * step;
        }
    }
    root.samplers.push_back(rootKeys);
    animation.tracks.push_back(root);
    if (!soldier.rootMotionNode.empty()) {
        // Root motion is taken from a root with a rotation as well; this one never turns.
        STrackDescription turn;
        turn.name = "root-rotation";
        turn.target = "root";
        SSamplerDescription turnKeys;
        turnKeys.channelType = 5;
        turnKeys.components = 4;
        // Two equal keys, each a unit quaternion without rotation, cover the whole animation.
        turnKeys.times = {0, length};
        turnKeys.values = {0, 0, 0, 1, 0, 0, 0, 1};
        turn.samplers.push_back(turnKeys);
        animation.tracks.push_back(turn);
    }
    // Copied after the root got its sampler, so the channel type and the three components come
    // along; only the names, times and values are replaced.
    STrackDescription hand = root;
    hand.name = "hand_r-position";
    hand.target = "hand_r";
    // Two keys span the whole animation, so the hand's rise from 1.2 to 1.4 is spread over all
    // clips and a single clip shows only a small part of it.
    hand.samplers[0].times = {0, length};
    hand.samplers[0].values = {0.3f, 0, 1.2f, 0.3f, 0, 1.4f};
    animation.tracks.push_back(hand);
    return {{soldier.animationFile, WriteAnimationDatabase(animation)},
            {soldier.animatorTreeFile, kAnimatorTree},
            {soldier.stateTreeFile, SoldierStateTree(soldier.blendMs)}};
}

// Sets id and name itself, because AddSoldierTemplates assigns the result over the entry the
// writer has just made.
CObjectLibraryWriter::STemplate SoldierTemplate(const SSoldierTemplates& soldier) {
    CObjectLibraryWriter::STemplate entry;
    entry.id = soldier.soldierTemplate;
    entry.name = "Soldier";
    CComponentHealth health;
    health.maxHealth = 100.0f;
    CComponentGroundNavigation navigation = SoldierNavigation();
    navigation.rootMotionNode = soldier.rootMotionNode.c_str();
    entry.Add(SoldierAnimated(soldier), true)
        .Add(SoldierStateSet(soldier), true)
        .Add(health, true)
        .Add(navigation, true)
        .Add(SoldierNpcRecord(soldier), true)
        .Add(SoldierConfig(), true);
    if (soldier.withMind) {
        entry.Add(SoldierMind(), true);
    }
    return entry;
}

// The soldier and the rifle are added in any case, the grenade and the tentacle only for ids from
// 0 up. The files are not part of this; they come from SoldierFiles.
void AddSoldierTemplates(CObjectLibraryWriter& writer, const SSoldierTemplates& soldier) {
    writer.AddTemplate(soldier.soldierTemplate) = SoldierTemplate(soldier);
    writer.AddTemplate(soldier.rifleTemplate, "SoldierRifle").Add(RifleRecord(soldier), true);
    if (soldier.grenadeTemplate >= 0) {
        writer.AddTemplate(soldier.grenadeTemplate, "SoldierGrenade").Add(SoldierGrenade(), true);
    }
    if (soldier.tentacleTemplate >= 0) {
        AddTentacleTemplates(writer, soldier.tentacleTemplate);
    }
}

// Can be called without a soldier. The segment and base ids are constants of CTentacleAIComponent
// and do not depend on tentacleTemplate, so a second call on the same writer adds those two ids
// again.
void AddTentacleTemplates(CObjectLibraryWriter& writer, int32_t tentacleTemplate) {
    writer.AddTemplate(tentacleTemplate, "Tentacle").Add(SoldierTentacle(), true);
    // The segments and the base: bare objects here, a level's models give them their shape.
    CComponentHealth bare;
    writer.AddTemplate(CTentacleAIComponent::kSegmentTemplate, "TentacleSegment").Add(bare, true);
    writer.AddTemplate(CTentacleAIComponent::kBaseTemplate, "TentacleBase").Add(bare, true);
}

} // namespace tools

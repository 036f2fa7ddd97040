/*
 * Builds the cybertooth's library entry and the three files its records name: the clip database,
 * the animator tree and the state tree. AddCybertoothTemplates fills the entry, and
 * CybertoothFiles returns the files; both must get the same settings, or the records name files
 * that are not there. The row tables drive both halves: a travelling row gets its root-motion
 * flags in the state set and its stride in the clips. States and clips are joined by the names in
 * kRowNames.
 */
#include "tools/objects/CybertoothTemplates.h"

#include "AI/CCybertoothAiComponent.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Objects/Records/CComponentAwareness.h"
#include "Objects/Records/CComponentCybertoothAi_Config.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentTargetable.h"

#include "tools/bdae/AnimationDatabase.h"
#include "tools/objects/CreatureClips.h"
#include "tools/objects/SoldierTemplates.h"

#include <algorithm>
#include <iterator>

namespace tools {

namespace {

using Cybertooth = CCybertoothAiComponent;

// The names of the blend nodes return in kCybertoothStateTree, which gives them their times and
// blend positions, so a node has to be renamed in both. "Move" has three animators for the three
// positions of its blend triangle there.
constexpr const char* kCybertoothAnimatorTree = R"(<root name="PhysicsRoot" type="blend">
  <node name="AnimRoot" type="blend">
    <node name="ActionRoot" type="blend">
      <animator name="Action1"/>
      <animator name="Action2"/>
    </node>
    <node name="MoveJump" type="blend">
      <node name="Move" type="blend2d">
        <animator name="Move1"/>
        <animator name="Move2"/>
        <animator name="Move3"/>
      </node>
      <node name="Jump" type="blend2d">
        <animator name="Jump1"/>
        <animator name="Jump2"/>
      </node>
    </node>
  </node>
  <animator name="Physics"/>
</root>
)";

// The locomotion plane: across, the heading in degrees; up, the speed value. It walks along the bottom edge whatever
// its heading (so a cybertooth that sets off from standing still moves) and runs towards the top.
constexpr const char* kCybertoothStateTree = R"(<statetree>
  <node name="PhysicsRoot" time="400"/>
  <node name="AnimRoot" time="250"/>
  <node name="ActionRoot" time="250"/>
  <node name="MoveJump" time="250"/>
  <node name="Move">
    <blendPos idx="0" pos="-200,0" s="WalkFront"/>
    <blendPos idx="1" pos="200,0" s="WalkFront"/>
    <blendPos idx="2" pos="0,8000" s="RunFront"/>
    <blendTri indices="0 1 2"/>
  </node>
  <node name="Jump"/>
</statetree>
)";

// Bites and strikes strike a quarter into their clips.
constexpr Cybertooth::ERow kCybertoothStrikingRows[] = {Cybertooth::ROW_ATTACK_LEFT, Cybertooth::ROW_ATTACK_RIGHT,
                                              Cybertooth::ROW_JUMP_AIR_ATTACK_LEFT,
                                              Cybertooth::ROW_JUMP_AIR_ATTACK_RIGHT};
constexpr int32_t kCybertoothStrikeEvent = 5;

// Rows whose root moves the creature forward, and how far in one clip (5 and 10 a second).
constexpr std::pair<Cybertooth::ERow, float> kCybertoothTravellingRows[] = {{Cybertooth::ROW_WALK_FRONT, 2.0f},
                                                                           {Cybertooth::ROW_RUN_FRONT, 4.0f}};
// Root motion along x and y of the ground.
constexpr int32_t kCybertoothTravelFlags = 0x03;

// Tells only whether a row is in the travelling table; how far it travels is read from the same
// table in CybertoothFiles, so a new row needs just one entry.
bool Travels(Cybertooth::ERow row) {
    return std::any_of(std::begin(kCybertoothTravellingRows), std::end(kCybertoothTravellingRows),
                       [row](const auto& travelling) { return travelling.first == row; });
}

// Rows held until the creature plays another.
constexpr Cybertooth::ERow kCybertoothLoopingRows[] = {Cybertooth::ROW_RAGDOLL_POSTURE, Cybertooth::ROW_IDLE,
                                             Cybertooth::ROW_RUN_FRONT,       Cybertooth::ROW_WALK_FRONT,
                                             Cybertooth::ROW_JUMP_AIR,        Cybertooth::ROW_JUMP_UP_AIR,
                                             Cybertooth::ROW_JUMP_DOWN_AIR};

// Where a row goes when its clip ends; "None" for the others.
constexpr std::pair<Cybertooth::ERow, Cybertooth::ERow> kCybertoothFollowUps[] = {
    {Cybertooth::ROW_JUMP_START, Cybertooth::ROW_JUMP_AIR},
    {Cybertooth::ROW_JUMP_ATTACK_START, Cybertooth::ROW_JUMP_AIR},
    {Cybertooth::ROW_JUMP_UP_START, Cybertooth::ROW_JUMP_UP_AIR},
    {Cybertooth::ROW_JUMP_DOWN_START, Cybertooth::ROW_JUMP_DOWN_AIR},
    {Cybertooth::ROW_JUMP_AIR_ATTACK_LEFT, Cybertooth::ROW_JUMP_AIR},
    {Cybertooth::ROW_JUMP_AIR_ATTACK_RIGHT, Cybertooth::ROW_JUMP_AIR},
};

// Asked only for rows that do not loop. "None" is not in the table either, so it follows itself
// and the layer stays at rest.
int32_t CybertoothFollowUpOf(Cybertooth::ERow row) {
    for (const auto& [from, to] : kCybertoothFollowUps) {
        if (from == row) {
            return to;
        }
    }
    return Cybertooth::ROW_NONE;
}

int32_t CybertoothRowCount(const SCybertoothTemplates& cybertooth) {
    // "DeathFlames" is the last row: leaving it out leaves the others in place.
    return cybertooth.withFlames ? Cybertooth::kRowCount : Cybertooth::ROW_DEATH_FLAMES;
}

} // namespace

// Takes nothing from the settings. In each pair of limits, such as ring radius, step, jump
// distance and attack distance, the lower value is below the upper one; keep that when changing
// them.
CComponentCybertoothAi CybertoothRecord() {
    CComponentCybertoothAi data;
    data.ringRadiusMin = 5.0f;
    data.ringRadiusMax = 7.0f;
    data.stepMin = 2.0f;
    data.stepMax = 4.0f;
    data.approachFractionLow = 0.25f;
    data.approachFractionHigh = 0.75f;
    data.sideFlipPercent = 50;
    data.jumpDistanceMax = 15.0f;
    data.jumpDistanceMin = 6.0f;
    data.jumpSpeed = 20.0f;
    data.jumpGravity = 30.0f;
    data.jumpAttackSpeed = 20.0f;
    data.jumpAttackGravity = 30.0f;
    data.wallPush = 1.0f;
    data.strikeMargin = 1.0f;
    data.landingOffset = 2.0f;
    data.aimDrop = 0.5f;
    data.strikeReach = 1.0f;
    data.jumpCooldownMin = 2.0f;
    data.jumpCooldownMax = 4.0f;
    data.damage = 25.0f;
    data.attackDistanceMin = 2.0f;
    data.attackDistanceMax = 4.0f;
    data.turnRateWalk = 90.0f;
    data.turnRateRun = 270.0f;
    data.straighteningFactor = 2.0f;
    data.headingForNoAcceleration = 60.0f;
    data.acceleration = 300.0f;
    data.deceleration = 600.0f;
    data.headingScale = 1.0f;
    data.runSpeedFactor = 400.0f;
    data.walkSpeedFactor = 100.0f;
    data.noticePlayer = true;
    return data;
}

CComponentStateSet CybertoothStateSet(const SCybertoothTemplates& cybertooth) {
    CComponentStateSet states;
    // Rows are pushed in enum order with none skipped, so a state's place in the list equals its
    // index and the follow-ups, which are enum values, point at the right states.
    for (int32_t row = 0; row < CybertoothRowCount(cybertooth); ++row) {
        const auto which = static_cast<Cybertooth::ERow>(row);
        CContainerState state;
        state.name = Cybertooth::kRowNames[row];
        state.index = row;
        state.loop = std::find(std::begin(kCybertoothLoopingRows), std::end(kCybertoothLoopingRows), which) != std::end(kCybertoothLoopingRows);
        // A looping row has no follow-up and keeps -1. The others always name one: ROW_JUMP_START
        // leads to ROW_JUMP_AIR, which loops until another row is played, while a bite from the
        // ground, not being in the table, goes to ROW_NONE.
        state.nextState = state.loop ? -1 : CybertoothFollowUpOf(which);
        state.repeatMin = 1;
        // Only walking and running take the root's motion into the creature's movement, on both
        // ground axes (0x03 is bits 0 and 1 together); all other rows have 0.
        state.playFlags = Travels(which) ? kCybertoothTravelFlags : 0;
        // "None" plays nothing: the layer rests there between actions.
        if (which != Cybertooth::ROW_NONE) {
            state.animations.resize(1);
            state.animations[0].clip = Cybertooth::kRowNames[row];
            state.animations[0].speed = 1.0f;
            if (std::find(std::begin(kCybertoothStrikingRows), std::end(kCybertoothStrikingRows), which) != std::end(kCybertoothStrikingRows)) {
                // A span of 1 ms: an event of no length is passed over when a frame's window starts on it.
                CContainerTracks_GameEvent track = GameEventTrack(kCybertoothStrikeEvent, kCybertoothClipMs / 4);
                track.events[0].end = track.events[0].start + 1;
                state.animations[0].gameEventTracks.push_back(track);
            }
        }
        states.states.push_back(state);
    }
    // The state tree is named once for the whole set, not for each state, and CybertoothFiles
    // returns its text under this same name.
    states.stateTreeFile = cybertooth.stateTreeFile.c_str();
    return states;
}

void AddCybertoothTemplates(CObjectLibraryWriter& writer, const SCybertoothTemplates& cybertooth) {
    // The entry is filled in place, and no other template is added while the reference is in use,
    // since that could move the writer's list.
    CObjectLibraryWriter::STemplate& entry = writer.AddTemplate(cybertooth.cybertoothTemplate);
    entry.id = cybertooth.cybertoothTemplate;
    entry.name = "Cybertooth";
    CComponentAnimated animated;
    animated.animationFile = cybertooth.animationFile.c_str();
    animated.defaultClip = "Idle";
    animated.defaultSpeed = 1.0f;
    // The animated record names two of the three files, the clips and the animator tree; the
    // third, the state tree, is named by the state set.
    animated.treeFile = cybertooth.animatorTreeFile.c_str();
    CComponentHealth health;
    health.maxHealth = kCybertoothHealth;
    CComponentActorsCollision capsule;
    capsule.radiusScale = 0.8f;
    capsule.heightScale = 1.2f;
    CComponentTargetable targetable;
    targetable.activeAtStart = true;
    targetable.playerCanDamage = true;
    CComponentAwareness awareness;
    awareness.team = 3;
    awareness.enemyMask = 1 << 1;
    awareness.viewRange = 30.0f;
    awareness.alertedViewRange = 30.0f;
    // A full circle, alerted or not, so the creature's heading does not limit what it can see.
    awareness.viewAngle = 360.0f;
    awareness.alertedViewAngle = 360.0f;
    awareness.instantNoticeDistance = 30.0f;
    awareness.hearingRange = 10.0f;
    awareness.eyeHeightPercent = 80.0f;
    CComponentCybertoothAi_Config config;
    config.patrolPointId = cybertooth.patrolPointId;
    // Starts from the soldier's navigation and changes only the root-motion node in this local
    // copy. It has to be the node whose tracks CybertoothFiles writes, or walking and running
    // would find no motion to follow.
    CComponentGroundNavigation navigation = SoldierNavigation();
    navigation.rootMotionNode = kCybertoothRootNode;
    // Each record is cloned as it is added, so a change made to the locals after this chain would
    // not reach the entry.
    entry.Add(animated, true)
        .Add(CybertoothStateSet(cybertooth), true)
        .Add(health, true)
        .Add(capsule, true)
        .Add(targetable, true)
        .Add(awareness, true)
        .Add(navigation, true)
        .Add(CybertoothRecord(), true)
        .Add(config, true);
}

std::vector<std::pair<std::string, std::string>> CybertoothFiles(const SCybertoothTemplates& cybertooth) {
    // Every row name becomes a clip, whatever withFlames says, so the clip file is the same either
    // way. "None" gets a clip too, though its state plays none.
    std::vector<std::string> names(std::begin(Cybertooth::kRowNames), std::end(Cybertooth::kRowNames));
    std::vector<SCreatureStride> strides;
    for (const auto& [row, step] : kCybertoothTravellingRows) {
        // The table holds rows but CreatureClips looks strides up by clip name, so each row is
        // turned into its name here.
        strides.push_back({Cybertooth::kRowNames[row], step});
    }
    // A root height of 0 keeps the root node on the creature's ground level through all clips.
    const SAnimationDescription animation = CreatureClips(names, kCybertoothClipMs, kCybertoothRootNode, 0.0f, strides);
    return {{cybertooth.animationFile, WriteAnimationDatabase(animation)},
            {cybertooth.animatorTreeFile, kCybertoothAnimatorTree},
            {cybertooth.stateTreeFile, kCybertoothStateTree}};
}

} // namespace tools

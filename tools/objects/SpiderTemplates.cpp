/*
 * Builds the library entry of one spider and the contents of the three files its records name.
 * Small tables keyed by row say which rows travel, loop, carry events or lead on to another row;
 * SpiderStateSet turns them into states, and SpiderFiles takes the strides of its clips from the
 * same travel table. A state finds its clip by the row's name, and the records find the files by
 * the names in SSpiderTemplates, so SpiderTemplate and SpiderFiles must be given the same values.
 */
#include "tools/objects/SpiderTemplates.h"

#include "AI/CBigSpiderAiComponent.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Objects/Records/CComponentAwareness.h"
#include "Objects/Records/CComponentBigSpiderAi_Config.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentTargetable.h"

#include "tools/bdae/AnimationDatabase.h"
#include "tools/objects/CreatureClips.h"
#include "tools/objects/SoldierTemplates.h"

#include <algorithm>
#include <iterator>

namespace tools {

namespace {

using Spider = CBigSpiderAiComponent;

// The ragdoll pose under "PhysicsRoot"; the actions and locomotion under "AnimRoot".
constexpr const char* kSpiderAnimatorTree = R"(<root name="PhysicsRoot" type="blend">
  <node name="AnimRoot" type="blend">
    <node name="ActionRoot" type="blend">
      <animator name="Action1"/>
      <animator name="Action2"/>
    </node>
    <node name="Move" type="blend2d">
      <animator name="Move1"/>
      <animator name="Move2"/>
      <animator name="Move3"/>
    </node>
  </node>
  <animator name="Physics" isnull="1"/>
</root>
)";

// The locomotion plane: across, three times the heading in degrees; up, the speed value. It walks along the bottom
// edge whatever its heading (so a spider that sets off from standing still moves) and runs towards the top.
constexpr const char* kSpiderStateTree = R"(<statetree>
  <node name="PhysicsRoot" time="400"/>
  <node name="AnimRoot" time="250"/>
  <node name="ActionRoot" time="250"/>
  <node name="Move">
    <blendPos idx="0" pos="-600,0" s="Walk"/>
    <blendPos idx="1" pos="600,0" s="Walk"/>
    <blendPos idx="2" pos="0,6000" s="WalkFast"/>
    <blendTri indices="0 1 2"/>
  </node>
</statetree>
)";

// The track events of the clips, at a share of the clip.
struct SSpiderEvent {
    Spider::ERow row;
    int32_t id;
    // In quarters of kSpiderClipMs, from 0 to 4: a 2 in a clip of 400 ms puts the event at 200 ms.
    int32_t atQuarter;
};
constexpr SSpiderEvent kSpiderEvents[] = {
    {Spider::ROW_ATTACK, Spider::kEventBiteLeft, 2},
    {Spider::ROW_JUMP_AIR_ATTACK_LEFT, Spider::kEventStrike, 1},
    {Spider::ROW_JUMP_AIR_ATTACK_RIGHT, Spider::kEventStrike, 1},
    {Spider::ROW_DEATH, Spider::kEventExplosion, 2},
};

// Rows whose root moves the spider: forward along +y, on the ground (x and y of the root's motion).
constexpr std::pair<Spider::ERow, float> kSpiderTravellingRows[] = {{Spider::ROW_WALK, kSpiderWalkStep},
                                                                   {Spider::ROW_WALK_FAST, kSpiderRunStep}};
constexpr int32_t kSpiderTravelFlags = 0x03;

// The result also serves as the test for travel: SpiderStateSet sets the travel flags only for a
// step above zero, so a row added to the table needs a positive step.
float SpiderStepOf(Spider::ERow row) {
    for (const auto& [travelling, step] : kSpiderTravellingRows) {
        if (travelling == row) {
            return step;
        }
    }
    return 0.0f;
}

// Rows held until the spider plays another.
constexpr Spider::ERow kSpiderLoopingRows[] = {Spider::ROW_RAGDOLL_POSE, Spider::ROW_IDLE, Spider::ROW_WALK,
                                         Spider::ROW_WALK_FAST, Spider::ROW_JUMP_AIR};

// Where a row goes when its clip ends; "None" for the others.
constexpr std::pair<Spider::ERow, Spider::ERow> kSpiderFollowUps[] = {
    {Spider::ROW_JUMP_START, Spider::ROW_JUMP_AIR},
    {Spider::ROW_JUMP_AIR_ATTACK_LEFT, Spider::ROW_JUMP_AIR},
    {Spider::ROW_JUMP_AIR_ATTACK_RIGHT, Spider::ROW_JUMP_AIR},
    {Spider::ROW_HURT_BODY, Spider::ROW_IDLE},
    {Spider::ROW_HURT_FRONT_LEFT_LEG, Spider::ROW_IDLE},
    {Spider::ROW_HURT_FRONT_RIGHT_LEG, Spider::ROW_IDLE},
    {Spider::ROW_GET_UP_AFTER_REPEL, Spider::ROW_IDLE},
};

// The first entry for a row wins, so a second one for the same row would have no effect. Looping
// rows are not looked up here; SpiderStateSet gives them -1 itself.
int32_t SpiderFollowUpOf(Spider::ERow row) {
    for (const auto& [from, to] : kSpiderFollowUps) {
        if (from == row) {
            return to;
        }
    }
    return Spider::ROW_NONE;
}

} // namespace

CComponentBigSpiderAi SpiderRecord() {
    CComponentBigSpiderAi data;
    data.ringRadiusMin = 5.0f;
    data.ringRadiusMax = 7.0f;
    data.stepMin = 2.0f;
    data.stepMax = 4.0f;
    data.approachFractionLow = 0.25f;
    data.approachFractionHigh = 0.75f;
    data.jumpDistanceMax = 15.0f;
    data.jumpDistanceMin = 6.0f;
    data.damage = 20.0f;
    data.explosionReachSq = 16.0f;
    data.spottedSounds.resize(2);
    data.spottedSounds[0].sound = "spider_spotted_a";
    data.spottedSounds[1].sound = "spider_spotted_b";
    return data;
}

// Makes one state for each row, in row order, so a state's place in the list, its index and its
// ERow value are the same number. The follow-ups are stored as row numbers and rely on this:
// leaving a row out or reordering the list would send them to the wrong state.
CComponentStateSet SpiderStateSet(const SSpiderTemplates& spider) {
    CComponentStateSet states;
    for (int32_t row = 0; row < Spider::kRowCount; ++row) {
        const auto which = static_cast<Spider::ERow>(row);
        CContainerState state;
        state.name = Spider::kRowNames[row];
        state.index = row;
        state.loop = std::find(std::begin(kSpiderLoopingRows), std::end(kSpiderLoopingRows), which) != std::end(kSpiderLoopingRows);
        // Looping wins over the follow-up table, so an entry there for a looping row would be
        // ignored. ROW_JUMP_START, which does not loop, gets the number of ROW_JUMP_AIR, which
        // loops and so gets -1.
        state.nextState = state.loop ? -1 : SpiderFollowUpOf(which);
        state.repeatMin = 1;
        state.playFlags = SpiderStepOf(which) > 0.0f ? kSpiderTravelFlags : 0;
        // "None" plays nothing: the layer rests there between actions.
        if (which != Spider::ROW_NONE) {
            state.animations.resize(1);
            // The clip bears the same name as the state, because SpiderFiles names its clips from
            // kRowNames too.
            state.animations[0].clip = Spider::kRowNames[row];
            state.animations[0].speed = 1.0f;
            // The search does not stop at the first match, so a row may have several events; they
            // are added in table order.
            for (const SSpiderEvent& event : kSpiderEvents) {
                if (event.row == which) {
                    // Multiplying before dividing keeps the integer arithmetic exact: 400 * 1 / 4
                    // is 100 ms, while 1 / 4 taken first would be 0 and put the event at the start
                    // of the clip.
                    state.animations[0].gameEventTracks.push_back(
                        GameEventTrack(event.id, kSpiderClipMs * event.atQuarter / 4));
                }
            }
        }
        states.states.push_back(state);
    }
    states.stateTreeFile = spider.stateTreeFile.c_str();
    return states;
}

// Gathers the records in local variables and adds them to the entry at the end; a new record needs
// its own Add in that chain to reach the template.
CObjectLibraryWriter::STemplate SpiderTemplate(const SSpiderTemplates& spider) {
    CObjectLibraryWriter::STemplate entry;
    entry.id = spider.spiderTemplate;
    entry.name = "SpiderDrone";
    CComponentAnimated animated;
    animated.animationFile = spider.animationFile.c_str();
    animated.defaultClip = "Idle";
    animated.defaultSpeed = 1.0f;
    animated.treeFile = spider.animatorTreeFile.c_str();
    CComponentHealth health;
    health.maxHealth = kSpiderHealth;
    CComponentActorsCollision capsule;
    capsule.radiusScale = 0.8f;
    capsule.heightScale = 1.2f;
    CComponentTargetable targetable;
    targetable.activeAtStart = true;
    targetable.playerCanDamage = true;
    // Sees the players' team all round within 30.
    CComponentAwareness awareness;
    awareness.team = 3;
    // Only bit 1 is set (the value 2); bit 3, which would stand for the spider's own team, stays
    // clear.
    awareness.enemyMask = 1 << 1;
    awareness.viewRange = 30.0f;
    // The alerted range and angle equal the ordinary ones, so an alert does not widen its sight.
    awareness.alertedViewRange = 30.0f;
    awareness.viewAngle = 360.0f;
    awareness.alertedViewAngle = 360.0f;
    // As long as the view range, which leaves no outer band of sight beyond the instant distance.
    awareness.instantNoticeDistance = 30.0f;
    awareness.hearingRange = 10.0f;
    awareness.eyeHeightPercent = 80.0f;
    CComponentBigSpiderAi_Config config;
    config.patrolPointId = spider.patrolPointId;
    // Starts from the soldier's settings and changes only the root-motion node, so a change to
    // SoldierNavigation reaches the spider as well.
    CComponentGroundNavigation navigation = SoldierNavigation();
    // Must be the node the clips move; SpiderFiles passes the same constant to CreatureClips.
    navigation.rootMotionNode = kSpiderRootNode;
    entry.Add(animated, true)
        .Add(SpiderStateSet(spider), true)
        .Add(health, true)
        .Add(capsule, true)
        .Add(targetable, true)
        .Add(awareness, true)
        .Add(navigation, true)
        .Add(SpiderRecord(), true)
        .Add(config, true);
    return entry;
}

// The assignment replaces the whole entry, its id included, which is why SpiderTemplate sets the
// id again from the same field.
void AddSpiderTemplates(CObjectLibraryWriter& writer, const SSpiderTemplates& spider) {
    writer.AddTemplate(spider.spiderTemplate) = SpiderTemplate(spider);
}

// Returns names and contents only; putting them on disk or in a bundle is left to the caller.
std::vector<std::pair<std::string, std::string>> SpiderFiles(const SSpiderTemplates& spider) {
    // Every row name goes in, without the exception SpiderStateSet makes for ROW_NONE.
    std::vector<std::string> names(std::begin(Spider::kRowNames), std::end(Spider::kRowNames));
    std::vector<SCreatureStride> strides;
    // The table that sets the travel flags also gives the strides, so a state flagged as
    // travelling has a clip whose root moves.
    for (const auto& [row, step] : kSpiderTravellingRows) {
        strides.push_back({Spider::kRowNames[row], step});
    }
    // All clips share the length the event times are worked out from, so events at quarters 0 to 4
    // fall within their clip.
    const SAnimationDescription animation =
        CreatureClips(names, kSpiderClipMs, kSpiderRootNode, kSpiderBodyHeight, strides);
    return {{spider.animationFile, WriteAnimationDatabase(animation)},
            {spider.animatorTreeFile, kSpiderAnimatorTree},
            {spider.stateTreeFile, kSpiderStateTree}};
}

} // namespace tools

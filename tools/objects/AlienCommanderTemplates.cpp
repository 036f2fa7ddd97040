/*
 * Builds the alien commander's records, clip database and library entries from one
 * SAlienCommanderTemplates. The state set and the animation file both walk the rows in enum order
 * and take their names from kStateNames, so each state's clip name finds its clip and a state's
 * index equals its EState value. AlienCommanderTemplate gathers the records into a detached entry,
 * and AddAlienCommanderTemplates puts that entry into a writer with a configuration and the
 * objects the commander uses. AlienCommanderFiles is called on its own and needs the same
 * settings, because the animated record refers to the file name it returns.
 */
#include "tools/objects/AlienCommanderTemplates.h"

#include "AI/CAlienCommanderAIComponent.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentAnimated.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentProjectile.h"
#include "Objects/Records/CComponentTargetable.h"

#include "tools/bdae/AlienCommanderEffects.h"
#include "tools/bdae/AnimationDatabase.h"
#include "tools/objects/SoldierTemplates.h"

#include <algorithm>
#include <iterator>

namespace tools {

namespace {

using Commander = CAlienCommanderAIComponent;

// The game events each state's clip sends, at a share of the clip.
struct SCommanderEvent {
    Commander::EState state;
    int32_t id;
    // Counted in quarters of kCommanderClipMs, so 3 puts the event at 500 * 3 / 4 = 375 ms.
    int32_t atQuarter;
};
// A state may stand here more than once, and each of its lines becomes a track of its own:
// ST_REPEL_SWEEP sends its bolt event at 125 ms and again at 375 ms.
constexpr SCommanderEvent kCommanderEvents[] = {
    {Commander::ST_SIMPLE_MELEE, Commander::EVENT_STRIKE_PUSH, 1},
    {Commander::ST_SIMPLE_MELEE, Commander::EVENT_STRIKE_HIT, 2},
    {Commander::ST_START_MELEE, Commander::EVENT_GRAB, 3},
    {Commander::ST_ATTACK_MELEE, Commander::EVENT_HOLD_DAMAGE, 1},
    {Commander::ST_ATTACK_MELEE, Commander::EVENT_BLOCK_SIGNAL, 2},
    {Commander::ST_ATTACK_MELEE, Commander::EVENT_BLOCK_REQUEST, 3},
    {Commander::ST_THROW_START, Commander::EVENT_TENTACLE, 2},
    {Commander::ST_REPEL, Commander::EVENT_AIMED_BOLT, 2},
    {Commander::ST_REPEL_SWEEP, Commander::EVENT_SPREAD_BOLT, 1},
    {Commander::ST_REPEL_SWEEP, Commander::EVENT_SPREAD_BOLT, 3},
    {Commander::ST_START_FIRE_TRAIL, Commander::EVENT_SPAWN, 1},
    {Commander::ST_START_FIRE_TRAIL, Commander::EVENT_FIRE_TRAIL_ON, 2},
    {Commander::ST_IDLE_FIRE_TRAIL, Commander::EVENT_FIRE_TRAIL_OFF, 3},
};

// The rows a level's commander holds until it plays another.
constexpr Commander::EState kLoopingStates[] = {
    Commander::ST_IDLE,          Commander::ST_SEARCH_PLAYER, Commander::ST_STRAFE_LEFT, Commander::ST_STRAFE_RIGHT,
    Commander::ST_RUN,           Commander::ST_FOLLOW_PLAYER, Commander::ST_THROW_MOVE_OBJ, Commander::ST_JUMP,
    Commander::ST_MOVE_BACK,     Commander::ST_DEATH,         Commander::ST_MELEE_DEATH};

// Where a level's state table sends each row when its clip ends; "Idle" for every other row.
constexpr std::pair<Commander::EState, Commander::EState> kFollowUps[] = {
    {Commander::ST_START_MELEE, Commander::ST_ATTACK_MELEE},
    {Commander::ST_ATTACK_MELEE, Commander::ST_HOLD_MC},
    {Commander::ST_HOLD_MC, Commander::ST_ATTACK_MELEE_TO_IDLE},
    {Commander::ST_THROW_START, Commander::ST_THROW_MOVE_OBJ},
    {Commander::ST_THROW_OBJ, Commander::ST_THROW_END},
    {Commander::ST_START_FIRE_TRAIL, Commander::ST_IDLE_FIRE_TRAIL},
    {Commander::ST_START_JUMP, Commander::ST_JUMP},
    {Commander::ST_JUMP, Commander::ST_END_JUMP},
};

bool IsLoopingState(Commander::EState state) {
    return std::find(std::begin(kLoopingStates), std::end(kLoopingStates), state) != std::end(kLoopingStates);
}

// Returns an integer and not an EState because the result goes into nextState, which also has to
// hold -1 for no follow-up.
int32_t FollowUpOf(Commander::EState state) {
    for (const auto& [from, to] : kFollowUps) {
        if (from == state) {
            return to;
        }
    }
    return Commander::ST_IDLE;
}

} // namespace

// Only the spawn template comes from the settings; all other values are fixed here, so every
// commander built by these functions behaves alike.
CComponentAlienCommanderAI AlienCommanderData(const SAlienCommanderTemplates& commander) {
    CComponentAlienCommanderAI data;
    data.throwWeight = 1;
    data.repelWeight = 1;
    data.repelSweepWeight = 1;
    data.fireTrailWeight = 1;
    data.throwMinDistance = 4.0f;
    data.throwKeepAway = 3.0f;
    data.liftSpeed = 10.0f;
    data.holdDistance = 2.0f;
    data.repelMinDistance = 4.0f;
    data.fireTrailMinDistance = 6.0f;
    data.movementWeights = {1, 1, 2, 2, 1};
    data.jumpRange = 20.0f;
    data.jumpAngle = 45;
    data.chainChance = 50;
    data.runDistanceMin = 4.0f;
    data.runDistanceMax = 8.0f;
    data.throwReach = 12.0f;
    data.followRepathMs = 500;
    // The same constant tells users of this record which node the bolts, tentacle and spawns start
    // from, so the name is kept in one place.
    data.handNode = kCommanderHandNode;
    // Handed on as it stands, -1 included; AddAlienCommanderTemplates adds a template for it only
    // when the id is 0 or more.
    data.spawnTemplateId = commander.spawnTemplate;
    data.maxSpawns = 2;
    data.cloakTriggerPercent = 20;
    data.cloakBreakPercent = 10;
    data.fadeTimeMs = 1000;
    data.maxInvisibleMs = 5000;
    data.meleeDamage = 15;
    data.holdDamage = 5;
    data.tauntSounds = {"taunt_a", "taunt_b"};
    data.tentacleLoopSound = "tentacle_loop";
    data.throwSound = "throw";
    return data;
}

CComponentAwareness AlienCommanderAwareness() {
    CComponentAwareness awareness;
    awareness.team = 3;
    // A bit mask with bit 1 alone set, so the value is 2, while the team above is a plain number.
    awareness.enemyMask = 1 << 1;
    awareness.viewRange = 40.0f;
    // The alerted range and angle repeat the ordinary ones, so these values give an alerted
    // commander no wider sight than a calm one. Change them in pairs to keep that.
    awareness.alertedViewRange = 40.0f;
    awareness.viewAngle = 120.0f;
    awareness.alertedViewAngle = 120.0f;
    awareness.instantNoticeDistance = 40.0f;
    awareness.hearingRange = 10.0f;
    awareness.closeDistance = 2.5f;
    awareness.eyeHeightPercent = 90.0f;
    return awareness;
}

// Pushes one state for each EState value in ascending order, so a state's place in the list, its
// index and its enum value agree. Skipping a row would shift every later one.
CComponentStateSet AlienCommanderStateSet(const SAlienCommanderTemplates& commander) {
    CComponentStateSet states;
    for (int32_t row = 0; row < Commander::kStateCount; ++row) {
        const auto which = static_cast<Commander::EState>(row);
        CContainerState state;
        state.name = Commander::kStateNames[row];
        state.index = row;
        // -1 names no following row. It stays when levelRows is off, which leaves each row holding
        // until the commander plays another.
        state.nextState = -1;
        if (commander.levelRows) {
            state.loop = IsLoopingState(which);
            // The loop list is asked first, so a row in it keeps -1 whatever kFollowUps says. Of
            // the others, ST_START_MELEE leads to ST_ATTACK_MELEE, then ST_HOLD_MC, then
            // ST_ATTACK_MELEE_TO_IDLE, which has no entry of its own and so falls back to ST_IDLE.
            state.nextState = state.loop ? -1 : FollowUpOf(which);
        }
        state.repeatMin = 1;
        state.animations.resize(1);
        state.animations[0].clip = Commander::kStateNames[row];
        state.animations[0].speed = 1.0f;
        for (const SCommanderEvent& event : kCommanderEvents) {
            if (event.state == which) {
                // The product is taken before the division: 500 * 1 / 4 gives 125, while 1 / 4 in
                // integers would be 0 and move the events of quarters 1 to 3 to the clip's start.
                state.animations[0].gameEventTracks.push_back(
                    GameEventTrack(event.id, kCommanderClipMs * event.atQuarter / 4));
            }
        }
        states.states.push_back(state);
    }
    return states;
}

std::vector<std::pair<std::string, std::string>> AlienCommanderFiles(const SAlienCommanderTemplates& commander) {
    // One clip per state, one after the other; the root stands still but in "MoveBack", which walks it back.
    const int32_t length = Commander::kStateCount * kCommanderClipMs;
    SAnimationDescription animation;
    animation.wholeAnimation = {"all", 0, length};
    STrackDescription root;
    root.name = "root-position";
    root.target = "root";
    SSamplerDescription keys;
    keys.channelType = 1;
    // Each key is one x, y, z triple, so values must grow by three floats for every time pushed.
    keys.components = 3;
    float back = 0.0f;
    // One pass more than there are states: the last adds no clip, only the closing key at the end
    // of the timeline, without which the last clip would have no key to run towards.
    for (int32_t row = 0; row <= Commander::kStateCount; ++row) {
        const int32_t start = row * kCommanderClipMs;
        if (row < Commander::kStateCount) {
            animation.clips.push_back({Commander::kStateNames[row], start, start + kCommanderClipMs});
        }
        keys.times.push_back(start);
        keys.values.insert(keys.values.end(), {0.0f, back, 0.0f});
        // The step is taken after this row's own key, so the root leaves the row's start at 0 and
        // reaches -1 at the key 500 ms later. It is never taken back, so the rows that follow
        // stand still at -1.
        if (row == Commander::ST_MOVE_BACK) {
            back -= kCommanderMoveBackLength;
        }
    }
    root.samplers.push_back(keys);
    animation.tracks.push_back(root);
    std::vector<std::pair<std::string, std::string>> files = {
        {commander.animationFile, WriteAnimationDatabase(animation)},
        {Commander::kEffectFile, WriteAlienCommanderEffects()}};
    for (const auto& source : AlienCommanderEffectSources()) {
        files.push_back(source);
    }
    return files;
}

// The entry owns its records through unique pointers, so it can be moved but not copied; callers
// receive it by value and may add further records.
CObjectLibraryWriter::STemplate AlienCommanderTemplate(const SAlienCommanderTemplates& commander) {
    CObjectLibraryWriter::STemplate entry;
    entry.id = commander.commanderTemplate;
    entry.name = "AlienCommander";
    CComponentAnimated animated;
    animated.animationFile = commander.animationFile.c_str();
    animated.defaultClip = "Idle";
    animated.defaultSpeed = 1.0f;
    CComponentHealth health;
    health.maxHealth = kCommanderHealth;
    CComponentActorsCollision capsule;
    capsule.radiusScale = 0.6f;
    capsule.heightScale = 2.5f;
    CComponentTargetable targetable;
    targetable.activeAtStart = true;
    targetable.playerCanDamage = true;
    // Add clones each record, so the locals may go out of scope afterwards, but they must be
    // complete before this chain. The order of the calls is the order in which the library lists
    // and writes the components.
    entry.Add(animated, true)
        .Add(AlienCommanderStateSet(commander), true)
        .Add(health, true)
        .Add(capsule, true)
        .Add(targetable, true)
        .Add(AlienCommanderAwareness(), true)
        .Add(SoldierNavigation(), true)
        .Add(AlienCommanderData(commander), true);
    return entry;
}

void AddAlienCommanderTemplates(CObjectLibraryWriter& writer, const SAlienCommanderTemplates& commander) {
    CObjectLibraryWriter::STemplate& entry = writer.AddTemplate(commander.commanderTemplate);
    // Replaces the whole entry, id included, which works because AlienCommanderTemplate sets the
    // same id that AddTemplate was given.
    entry = AlienCommanderTemplate(commander);
    // This has to come before the next template is added: growing the writer's list can move its
    // elements and leave the entry reference dangling.
    entry.Add(CComponentAlienCommanderAI_Config{}, true);
    AddTentacleTemplates(writer, Commander::kTentacleTemplate);
    CComponentProjectile bolt;
    bolt.Speed = 60.0f;
    bolt.NearDamage = 10.0f;
    bolt.FarDamage = 10.0f;
    bolt.NearDistance = 1.0f;
    bolt.FarDistance = 2.0f;
    bolt.Lifetime = 5000;
    writer.AddTemplate(Commander::kBoltTemplate, "CommanderBolt").Add(bolt, true);
    CComponentHealth bare;
    writer.AddTemplate(Commander::kFireTrailTemplate, "CommanderFireTrail").Add(bare, true);
    // A negative id means that nothing is spawned, so no template is written for it.
    if (commander.spawnTemplate >= 0) {
        CComponentHealth spawnHealth;
        spawnHealth.maxHealth = 20.0f;
        writer.AddTemplate(commander.spawnTemplate, "CommanderSpawn")
            .Add(spawnHealth, true)
            .Add(AlienCommanderAwareness(), true);
    }
}

} // namespace tools

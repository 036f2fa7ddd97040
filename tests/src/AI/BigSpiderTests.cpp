// The spider drone's start, modes and behaviour states: its start by its patrol point, its rows and layers, the
// turn table and the attack state's entry, its spotted sounds, the orders of level scripts and their mends, and
// its records.
#include "AI/CBigSpiderAiComponent.h"
#include "AI/CreatureActionLayers.h"

#include "Data/CDataStream.h"
#include "Navigation/CNavPoints.h"
#include "Objects/ComponentFactory.h"
#include "Script/CScriptManager.h"

#include "tests/src/AI/SpiderTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using vantor::core::vector3df;

namespace tests {
namespace {

// Adds nothing to the shared fixture: TEST_F names the suite after its class, so this type only
// gives these tests a suite of their own.
class BigSpiderTest : public SpiderTest {};

// A direction at the angle (degrees, positive to the right) from +y.
vector3df At(float degrees, float distance) {
    // The angle runs from +y towards +x, so the sine gives x and the cosine gives y: 90 degrees at
    // distance 3 is about (3, 0, 0), and -90 is about (-3, 0, 0).
    const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
    return {std::sin(radians) * distance, std::cos(radians) * distance, 0.0f};
}

// The patrol point decides the mode alone. With no point (-1) or an id the zone lacks (99) the
// spider idles, with kPatrolPoint it patrols, and in all three cases the state and the clip are
// still idle right after the start.
TEST_F(BigSpiderTest, ItStartsPatrollingOnlyOnAPatrolPointItsZoneHas) {
    struct SCase {
        int32_t patrolPoint;
        int32_t mode;
    };
    for (const SCase test : {SCase{-1, Spider::MODE_IDLE}, SCase{99, Spider::MODE_IDLE},
                             SCase{kPatrolPoint, Spider::MODE_PATROL}}) {
        Spider& spider = MakeSpider({20.0f, -20.0f, 0.0f}, test.patrolPoint);
        EXPECT_EQ(spider.GetMode(), test.mode) << test.patrolPoint;
        EXPECT_EQ(spider.GetState(), Spider::STATE_IDLE) << test.patrolPoint;
        EXPECT_EQ(Playing(spider), "Idle");
        EXPECT_FALSE(spider.IsInert());
        // The list owns its objects, so dropping the newest one destroys this spider before the
        // next case makes its own.
        objects.pop_back();
    }
    Spider& spider = MakeSpider();
    // Each row is expected at the index of its own enumerator, so a row that is missing or out of
    // order in the test data fails here under its name.
    for (int32_t row = 0; row < Spider::kRowCount; ++row) {
        EXPECT_EQ(spider.GetRow(static_cast<Spider::ERow>(row)), row) << Spider::kRowNames[row];
    }
    const SCreatureActionLayers& layers = spider.GetLayers();
    EXPECT_GE(layers.animRoot, 0);
    EXPECT_GE(layers.actionRoot, 0);
    EXPECT_GE(layers.physicsRoot, 0);
    EXPECT_GE(layers.moveBlend, 0);
    EXPECT_NE(layers.action1, layers.action2);
    // The first action layer is the current one at the start. The script test further down relies
    // on this when it expects a single blend to end on the second.
    EXPECT_EQ(layers.current, layers.action1);
    // The strike's event a quarter into its clip.
    EXPECT_FLOAT_EQ(spider.GetStrikeEventTime(false), tools::kSpiderClipMs * 0.25f * 0.001f);
    // The clip length is in milliseconds and the event time in seconds, hence the 0.001: a clip of
    // 1000 ms would have its event at 0.25 s. Both values of the flag must give the same time
    // here.
    EXPECT_FLOAT_EQ(spider.GetStrikeEventTime(true), tools::kSpiderClipMs * 0.25f * 0.001f);
    EXPECT_EQ(spider.GetSoundIds(), (std::vector<int32_t>{1, 2}));
    // Starting the component also registers its owner with the AI controller; the test makes no
    // such call itself.
    EXPECT_TRUE(ai->IsActiveEnemy(spider.GetOwner()));
    EXPECT_TRUE(spider.GetOwner()->GetSceneNode()->getSceneNodeFromName("spider_drone_LOD0")->isVisible());
    EXPECT_FALSE(spider.GetOwner()->GetSceneNode()->getSceneNodeFromName("Object003")->isVisible());
}

// The cases sit close to the limits. 34.9 degrees needs no turn while exactly 35 does, so the cone
// excludes its own edge, and 67 and 68 lie on either side of the change from the 45 to the 90
// degree turn. The sign of the angle picks the side.
TEST_F(BigSpiderTest, TheTurnTableCoversEveryAngleOutsideTheForwardCone) {
    struct SCase {
        float degrees;
        int32_t turn;
    };
    const SCase cases[] = {
        {0.0f, -1},           {34.9f, -1},          {-34.9f, -1},          {35.0f, TURN_RIGHT_45},
        {-35.0f, TURN_LEFT_45}, {67.0f, TURN_RIGHT_45}, {68.0f, TURN_RIGHT_90}, {-68.0f, TURN_LEFT_90},
        {120.0f, TURN_RIGHT_135}, {-150.0f, TURN_LEFT_135}, {170.0f, TURN_RIGHT_180}, {-170.0f, TURN_LEFT_180},
    };
    const vantor::core::quaternion facingY;
    for (const SCase& test : cases) {
        EXPECT_EQ(FindCreatureTurn(facingY, At(test.degrees, 1.0f)), test.turn) << test.degrees;
    }
    // The owner's rotation is taken out: turned 90 degrees to the left (+x becomes its back-right).
    const auto turnedLeft = vantor::core::quaternion::fromEulerRadians(0.0, 0.0, std::numbers::pi / 2.0);
    // A positive quarter turn about z swings the facing from +y to -x, which is the direction
    // At(-90), so that one needs no turn, while +y now lies 90 degrees to the right.
    EXPECT_EQ(FindCreatureTurn(turnedLeft, At(-90.0f, 1.0f)), -1);
    EXPECT_EQ(FindCreatureTurn(turnedLeft, At(0.0f, 1.0f)), TURN_RIGHT_90);
}

// Entering the attack state picks the clip from the target's angle, or refuses a target out of
// reach. A refusal must change nothing: at distance 4.5 the call returns false, and both the state
// and the clip stay idle. Without a target there is no distance to refuse, and the spider bites.
TEST_F(BigSpiderTest, TheAttackStateTurnsOrBitesAndRefusesAFarTarget) {
    struct SCase {
        const char* name;
        float degrees;
        float distance;
        bool withTarget;
        bool accepted;
        const char* playing;
    };
    const SCase cases[] = {
        {"target at 30 degrees, distance 3", 30.0f, 3.0f, true, true, "Attack"},
        {"target at exactly 35 degrees", 35.0f, 3.0f, true, true, "TurnRight45"},
        {"no target", 0.0f, 0.0f, false, true, "Attack"},
        {"target beyond 4", 0.0f, 4.5f, true, false, "Idle"},
    };
    for (const SCase& test : cases) {
        Spider& spider = MakeSpider();
        player->SetPosition(At(test.degrees, test.distance));
        spider.SetTarget(test.withTarget ? player : nullptr);
        EXPECT_EQ(spider.SetBehaviourState(Spider::STATE_ATTACK), test.accepted) << test.name;
        EXPECT_EQ(spider.GetState(), test.accepted ? Spider::STATE_ATTACK : Spider::STATE_IDLE) << test.name;
        EXPECT_EQ(Playing(spider), test.playing) << test.name;
        objects.pop_back();
    }
    // When a clip ends: a target at 30 degrees and distance 5 gets "Attack", never a turn.
    Spider& spider = MakeSpider();
    // The state is entered within reach, at distance 3, because the same target at 5 would be
    // refused. Only then does the player step back, which shows that the reach limits the entry
    // and not an attack already under way.
    player->SetPosition(At(30.0f, 3.0f));
    spider.SetTarget(player);
    ASSERT_TRUE(spider.SetBehaviourState(Spider::STATE_ATTACK));
    player->SetPosition(At(30.0f, 5.0f));
    // Ends the clip by hand instead of running its whole length, so that the single update below
    // has to choose the next one.
    Play(spider, Spider::ROW_NONE);
    spider.UpdateState(33);
    EXPECT_EQ(Playing(spider), "Attack");
    EXPECT_EQ(spider.FindTurnState(At(30.0f, 5.0f)), -1);
}

// With two sounds and one of them barred, only the other is left, so the outcome is fixed whatever
// the random choice does. The six rounds alternate the barred one.
TEST_F(BigSpiderTest, TheSpottedSoundNeverRepeatsTheLastOneOfAnyEnemyUnlessItIsTheOnlyOne) {
    for (const int32_t last : {1, 2, 1, 2, 1, 2}) {
        Spider& spider = MakeSpider();
        // The controller holds the last sound, not the spider, which is why a sound made by one
        // enemy also bars it for the others.
        ai->SetLastSpottedBark(last);
        sound.played.clear();
        spider.SetTarget(player);
        ASSERT_EQ(sound.played.size(), 1u);
        EXPECT_NE(sound.played[0], last);
        EXPECT_EQ(ai->GetLastSpottedBark(), sound.played[0]);
        // Not again for the same target, nor while one of its sounds plays.
        spider.SetTarget(player);
        // Dropping the target makes the player a new one again, so in the next call only the
        // playing sound can keep the spider silent.
        spider.SetTarget(nullptr);
        // The ids are 1 and 2, so 3 - last is the other one, the sound this spider has just made:
        // last 1 gives 2, last 2 gives 1.
        sound.playingId = 3 - last;
        spider.SetTarget(player);
        EXPECT_EQ(sound.played.size(), 1u);
        sound.playingId = -1;
        objects.pop_back();
    }
    Spider& spider = MakeSpider();
    DataOf(spider).spottedSounds.resize(1);
    // The ids are collected when the owner is initialised, so the shortened list shows only after
    // a second Init.
    spider.GetOwner()->Init(nullptr);
    ASSERT_EQ(spider.GetSoundIds(), (std::vector<int32_t>{1}));
    ai->SetLastSpottedBark(1);
    sound.played.clear();
    spider.SetTarget(player);
    EXPECT_EQ(sound.played, (std::vector<int32_t>{1}));
}

// Follows the melee place through its life: a spider that has just seen the player searches, the
// search ends in a chase with a place held, and losing the target hands the place back.
TEST_F(BigSpiderTest, ItChasesWhatItSeesAndGivesUpTheMeleePlaceWithTheTarget) {
    Spider& spider = MakeSpider({0.0f, 0.0f, 0.0f});
    Frames(spider, 2);
    EXPECT_EQ(spider.GetTarget(), player);
    EXPECT_EQ(spider.GetMode(), Spider::MODE_SEARCH) << "chasing without a melee place is searching for one";
    Frames(spider, 40);
    EXPECT_EQ(spider.GetMode(), Spider::MODE_CHASE);
    ASSERT_GE(spider.GetMeleeSector(), 0) << "the search took a place around the player";
    auto& targetable = *static_cast<CTargetableComponent*>(player->GetComponent(COMPONENT_TARGETABLE));
    const int32_t sector = spider.GetMeleeSector();
    // The direction from the player to the held place, flattened to the ground and made unit
    // length, is what another enemy passes to ask for that very place.
    vector3df toSector = targetable.GetMeleeSectorPos(sector) - player->GetPosition();
    toSector.Z = 0.0f;
    toSector.normalize();
    CGameObject& other = Enemy({30.0f, 30.0f, 0.0f}, false);
    EXPECT_NE(targetable.FindMeleeSectorInDirection(toSector, &other, -1), sector) << "taken";
    spider.SetTarget(nullptr);
    EXPECT_EQ(spider.GetMeleeSector(), -1);
    // The same question as before now returns the same sector, so it was the spider's hold that
    // kept it from the other enemy.
    EXPECT_EQ(targetable.FindMeleeSectorInDirection(toSector, &other, -1), sector) << "given back with the target";
}

// Where its walk to the melee place ends decides the bite: on the place (within the navigation's arrival distance of
// 0.3, even a hair farther from the player than the place) it bites; short of it it walks on.
TEST_F(BigSpiderTest, AWalkThatEndsOnTheMeleePlaceBitesAndOneThatEndsShortWalksOn) {
    // The offset is measured outwards from the place, away from the player: 0.001 and 0.2 lie
    // within the arrival distance of 0.3, 1.0 lies outside it.
    struct SCase {
        float beyondPlace;
        int32_t state;
    };
    for (const SCase& c :
         {SCase{0.001f, Spider::STATE_ATTACK}, SCase{0.2f, Spider::STATE_ATTACK}, SCase{1.0f, Spider::STATE_MOVE}}) {
        SCOPED_TRACE(c.beyondPlace);
        Spider& spider = MakeSpider({0.0f, 0.0f, 0.0f});
        // The same number of frames as the 2 and 40 of the test above, after which the spider
        // chases and holds a place.
        Frames(spider, 42);
        ASSERT_EQ(spider.GetMode(), Spider::MODE_CHASE);
        ASSERT_GE(spider.GetMeleeSector(), 0);
        const auto& targetable = *static_cast<CTargetableComponent*>(player->GetComponent(COMPONENT_TARGETABLE));
        const vector3df place = targetable.GetMeleeSectorPos(spider.GetMeleeSector());
        vector3df outwards = place - player->GetPosition();
        outwards.Z = 0.0f;
        outwards.normalize();
        spider.GetOwner()->SetPosition(place + outwards * c.beyondPlace);
        player->PreUpdate();
        ASSERT_TRUE(spider.SetBehaviourState(Spider::STATE_MOVE));
        // Starting and stopping at once ends the walk where the spider stands, so its reaction is
        // checked at an exact distance from the place.
        NavigationOf(spider).StartMotion();
        NavigationOf(spider).Stop();
        EXPECT_EQ(spider.GetState(), c.state);
        Destroy(*spider.GetOwner());
    }
}

TEST_F(BigSpiderTest, ALevelScriptsSetStateBlendsASpiderAndSwitchesAPlainObject) {
    CScriptManager* scripts = CScriptManager::GetInstance();
    ASSERT_NE(scripts, nullptr);
    Spider& spider = MakeSpider();
    player->SetPosition({0.0f, 30.0f, 0.0f});
    // Chasing first makes the idle mode checked below an effect of the script's call and not a
    // leftover of the start.
    spider.SetMode(Spider::MODE_CHASE);
    // Walking: "AnimRoot" rests on locomotion, so the named state fades in on the other action layer.
    const SCreatureActionLayers& layers = spider.GetLayers();
    StatesOf(spider).SetTransitionWeight(layers.animRoot, 1.0f, 0);
    const int32_t id = spider.GetOwner()->GetId();
    const std::string run = "SetState(" + std::to_string(id) + ", 'HurtBody') SetState(" + std::to_string(id) + ")";
    ASSERT_EQ(scripts->LoadChunk(run.data(), run.size(), "test", true), 0);
    EXPECT_EQ(spider.GetMode(), Spider::MODE_IDLE);
    EXPECT_EQ(spider.GetState(), Spider::STATE_IDLE);
    EXPECT_EQ(Playing(spider), "HurtBody") << "the second call, without a name, changes nothing";
    EXPECT_EQ(layers.current, layers.action2);
    // "ActionRoot" fades towards "Action2" (+1) and "AnimRoot" towards the actions (-1), both over 250 ms.
    for (const auto& [transitional, direction] : {std::pair{layers.actionRoot, 1}, std::pair{layers.animRoot, -1}}) {
        const auto& record = StatesOf(spider).GetTransitionals()[static_cast<size_t>(transitional)];
        EXPECT_EQ(record.duration, 250);
        EXPECT_EQ(record.direction, direction);
    }
    // An object without a spider: its state set switches as before.
    CGameObject& plain = MakeObject();
    plain.SetId(77);
    CComponentStateSet table;
    for (const char* name : {"Idle", "Open"}) {
        CContainerState state;
        state.name = name;
        table.states.push_back(state);
    }
    auto* states = AddComponent<CStatesSetComponent>(plain, COMPONENT_STATE_SET, &Keep(table));
    plain.Init(nullptr);
    plain.SetZone(&zone);
    level.PreUpdate();
    // The script's 'open' differs in case from the state 'Open' and must still find it, at index 1
    // of the table, after 'Idle' at 0.
    const std::string open = "SetState(77, 'open')";
    ASSERT_EQ(scripts->LoadChunk(open.data(), open.size(), "test", true), 0);
    EXPECT_EQ(states->GetCurrentState(0), 1);
}

// An order whose place cannot be found writes one line and leaves mode and state as they were; the
// counts of 1 also catch a line that is repeated.
TEST_F(BigSpiderTest, OrdersWithoutTheirPlaceAreIgnoredWithOneLogLine) {
    Spider& spider = MakeSpider();
    EXPECT_EQ(LinesWith("ignored", [&] { Command(spider, "exit_area"); }), 1) << "no flagged nav point";
    EXPECT_EQ(spider.GetMode(), Spider::MODE_IDLE);
    EXPECT_EQ(LinesWith("ignored", [&] { Command(spider, "run", {Number(404)}); }), 1);
    EXPECT_EQ(LinesWith("ignored", [&] { Command(spider, "jump_at", {Number(404), Number(10.0f)}); }), 1);
    EXPECT_EQ(spider.GetMode(), Spider::MODE_IDLE);
    EXPECT_EQ(spider.GetState(), Spider::STATE_IDLE);
    // With a flagged nav point the nearest flagged one is the exit, and the spider walks there faster.
    CNavPoints& points = zone.GetOrCreateNavPoints();
    // Seen from the origin, point 2 is the nearest at about 7.1 but carries no flag. Of the
    // flagged ones point 3 at 10 beats point 1 at 30, so the exit is 3.
    points.AddPoint({1, {30.0f, 0.0f, 0.0f}, true, -1});
    points.AddPoint({2, {5.0f, 5.0f, 0.0f}, false, -1});
    points.AddPoint({3, {-10.0f, 0.0f, 0.0f}, true, -1});
    points.Finalize();
    Command(spider, "exit_area");
    EXPECT_EQ(spider.GetMode(), Spider::MODE_EXIT);
    EXPECT_EQ(spider.GetExitPointId(), 3);
    EXPECT_FLOAT_EQ(spider.GetSpeedFactor(), Spider::kExitSpeedFactor);
    EXPECT_EQ(spider.GetState(), Spider::STATE_MOVE);
    NavigationOf(spider).Stop();
}

// Both runs head for the first waypoint, 50, which names 51 as its next. The spider keeps hold of
// the waypoint only when told to follow, and without it there is no chain to go on with.
TEST_F(BigSpiderTest, RunGoesToItsWaypointAndFollowsTheChainOnlyWhenAsked) {
    Waypoint(50, {10.0f, 0.0f, 0.0f}, 51);
    Waypoint(51, {10.0f, 10.0f, 0.0f});
    for (const bool follow : {false, true}) {
        Spider& spider = MakeSpider();
        Command(spider, "run", {Number(50), Flag(follow)});
        EXPECT_EQ(spider.GetMode(), Spider::MODE_RUN);
        EXPECT_EQ(spider.GetMovePoint(), vector3df(10.0f, 0.0f, 0.0f));
        EXPECT_EQ(spider.GetWaypoint() != nullptr, follow);
        // The order sets the mode and the point at once; the walk itself is looked for after one
        // more frame.
        Frames(spider, 1);
        EXPECT_EQ(spider.GetState(), Spider::STATE_MOVE);
        EXPECT_TRUE(NavigationOf(spider).IsMoving());
        NavigationOf(spider).Stop();
        objects.pop_back();
    }
}

TEST_F(BigSpiderTest, ARecordCutShortIsRefusedWithOneLogLine) {
    const CComponentBigSpiderAi whole = tools::SpiderRecord();
    CDataStream written(256);
    whole.Write(written);
    std::string bytes(written.GetData(), static_cast<size_t>(written.GetSize()));
    // Nine floats, a flag and six floats (61 bytes), then the sound count and the two names.
    ASSERT_GT(bytes.size(), 69u);
    // The cuts fall at different depths: an empty record, one that stops halfway through the third
    // float (10 bytes), one that ends right before the sound count, and one that lacks only its
    // last three bytes.
    for (const size_t cut : {size_t{0}, size_t{10}, size_t{61}, bytes.size() - 3}) {
        CGameObject& object = MakeObject();
        auto* spider = new Spider(&object);
        object.AddComponent(spider);
        CDataStream stream(bytes.data(), static_cast<int>(cut), false);
        EXPECT_EQ(LinesWith("cut short", [&] { spider->CreateData(&stream); }), 1) << cut;
        EXPECT_EQ(spider->GetSpiderData(), nullptr);
        EXPECT_EQ(LinesWith("inert", [&] { spider->Init(); }), 1);
        // Without a record there is no data to read, so both calls must return without touching
        // it; the test passes this point simply by not crashing.
        spider->Update(33);
        spider->PlayNamedState("Idle");
    }
    // Whole, it reads back as written.
    CGameObject& object = MakeObject();
    auto* spider = new Spider(&object);
    object.AddComponent(spider);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    spider->CreateData(&stream);
    ASSERT_NE(spider->GetSpiderData(), nullptr);
    EXPECT_FLOAT_EQ(spider->GetSpiderData()->explosionReachSq, 16.0f);
    // The second name comes last in the record, so reading it back right shows that the fields
    // before it were read at their written widths.
    EXPECT_EQ(spider->GetSpiderData()->spottedSounds[1].sound, "spider_spotted_b");
}

} // namespace
} // namespace tests

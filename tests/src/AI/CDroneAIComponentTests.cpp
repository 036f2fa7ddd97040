// The drone on a loaded level: the spawn flight a script orders, the patrol that restarts its stopped navigation,
// the wander over a comb of floor steps with its draws, wall push and height band, death, the script command
// "GiveUp", and a drone taken from and given back to its pool in flight.
#include "AI/CDroneAIComponent.h"

#include "AI/CAIController.h"
#include "Math/GameRandom.h"
#include "Navigation/WayPtNavigationComponent.h"
#include "Objects/Records/CComponentDroneAI.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentWayPtNavigation.h"
#include "Objects/SScriptCommand.h"
#include "Player/CHealthComponent.h"
#include "Script/CScriptManager.h"

#include "tests/src/Navigation/CrawlLevel.h"
#include "tests/support/MathExpectations.h"
#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;
using vesk::test::expectNear;

constexpr int32_t kDroneTemplate = 902;
constexpr int32_t kDroneShotTemplate = 903;
constexpr int32_t kDroneId = 600;
// The waypoint a spawn flight goes to.
constexpr int32_t kSpawnWaypoint = 40;

// The drone's designer data: a band of 2 to 3 units above the ground, corrected whole in frames of 25 ms.
CComponentDroneAI DroneData() {
    CComponentDroneAI data;
    data.poolTemplateId = kDroneShotTemplate;
    data.fireSounds = {{"drone_shot"}};
    data.minHeight = 2.0f;
    data.maxHeight = 3.0f;
    data.patrolSpeed = 0.002f;
    data.probeHeight = 1.0f;
    data.heightGain = 0.04f;
    data.minClearance = 0.5f;
    data.wanderTimeMin = 300;
    data.wanderTimeMax = 800;
    data.wanderSpeed = 0.002f;
    data.lookAhead = 2.0f;
    data.pushGain = 0.01f;
    return data;
}

// The shared generator's draws, worked out here: seed x 1664525 + 1013904223, the upper 16 bits.
struct DrawOrder {
    uint32_t seed;
    int Range(int a, int b) {
        seed = seed * 1664525u + 1013904223u;
        return a + static_cast<int>(seed >> 16) % (b - a);
    }
};

class CDroneAIComponentTest : public tests::CrawlLevelTest {
protected:
    void SetUp() override {
        CrawlLevelTest::SetUp();
        CComponentHealth health;
        health.maxHealth = 10.0f;
        library.AddTemplate(kDroneShotTemplate).Add(CComponentBase{}, false);
        library.AddTemplate(kDroneTemplate)
            .Add(CComponentBase{}, false)
            .Add(health, true)
            .Add(CComponentWayPtNavigation{}, false)
            .Add(DroneData(), false);
        CComponentWaypoint waypoint;
        waypoint.objectId = kSpawnWaypoint;
        waypoint.flag1 = true;
        hallWaypoints.push_back(waypoint);
    }

    // Loads the level with the drone at the position (its own data when given), the spawn waypoint at its place
    // and the points of the hall and the side room.
    CDroneAIComponent& LoadWithDrone(const vector3df& position, const vector3df& waypoint = {},
                                     const std::vector<CNavPoints::SNavPoint>& points = {},
                                     const std::vector<CNavPoints::SNavPoint>& sidePoints = {},
                                     const CComponentDroneAI* data = nullptr) {
        hallWaypoints.front().x = waypoint.X;
        hallWaypoints.front().y = waypoint.Y;
        hallWaypoints.front().z = waypoint.Z;
        std::vector<const IComponentData*> overrides;
        if (data != nullptr) {
            overrides.push_back(data);
        }
        Load(points, sidePoints, {{kDroneTemplate, kDroneId, position, overrides}});
        drone = Object(kDroneId);
        EXPECT_NE(drone, nullptr);
        return *static_cast<CDroneAIComponent*>(drone->GetComponent(CDroneAIComponent::kTypeId));
    }
    WayPtNavigationComponent& Navigation() const {
        return *static_cast<WayPtNavigationComponent*>(drone->GetComponent(WayPtNavigationComponent::kTypeId));
    }
    static void Order(CGameObject& object, const char* name, std::vector<paramData> params = {}) {
        SScriptCommand command{name, std::move(params)};
        object.SendMessage(SScriptCommand::kMessage, &command);
    }
    static paramData Number(int value) {
        paramData param;
        param.intValue = value;
        param.floatValue = static_cast<float>(value);
        return param;
    }
    // The comb's steps rise one unit from x to x + 1 for x = -60, -58, ... -22.
    static float GroundUnder(const vector3df& point) {
        const float x = point.X + 60.0f;
        return point.X < -20.0f && x >= 0.0f && std::fmod(x, 2.0f) <= 1.0f ? 1.0f : 0.0f;
    }

    // The users of the drone shot's pool.
    int32_t ShotPoolUsers() const {
        for (const CObjectPoolManager::TGmObjPool& pool : level->GetObjectPools()) {
            if (pool.pool != nullptr && pool.pool->GetTemplateId() == kDroneShotTemplate) {
                return pool.users;
            }
        }
        return 0;
    }

    CGameObject* drone = nullptr;
};

std::string DroneRecordBytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// The record's 28 fields in a plain stream: big-endian numbers, a string as its byte count and one 32-bit
// little-endian word per character.
TEST(CComponentDroneAI, TheRecordReadsItsTwentyEightFieldsInOrder) {
    const std::string bytes = DroneRecordBytes({
        1,    0,    0,    0,    5,                                   // a flag, shot pool template 5
        0,    0,    0,    1,    0,    0,    0, 4, 's', 0, 0, 0,      // one fire sound, "s"
        0x40, 0,    0,    0,    0x40, 0x40, 0, 0,                    // heights 2 to 3
        0,    0,    0,    0,    0,    0,    0, 0, 0,   0, 0, 0,      // three floats
        0x3F, 0,    0,    0,    0x3F, 0x80, 0, 0,                    // patrol speed 0.5, probe height 1
        0x3E, 0x80, 0,    0,    0x3F, 0,    0, 0,                    // height gain 0.25, clearance 0.5
        0,    0,    1,    0x2C, 0,    0,    3, 0x20,                 // wander times 300 to 800
        0x40, 0x80, 0,    0,    0,    0,    0, 0,                    // wander speed 4, an integer
        0,    0,    0,    0,    0,    0,    0, 0,                    // two floats
        0,    0,    0,    0,    0,    0,    0, 0, 0,   0, 0, 0,      // five integers
        0,    0,    0,    0,    0,    0,    0, 0,                    //
        0x40, 0,    0,    0,    0x41, 0x20, 0, 0,                    // look-ahead 2, push gain 10
        0,    0,    0,    0,    0,    0,    0, 0, 0x3F, 0x80, 0, 0,  // three floats, the last 1
        0x55,                                                        // not part of the record
    });
    CDataStream stream(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), false);
    CComponentDroneAI data;
    data.Read(stream);
    EXPECT_FALSE(stream.HasOverrun());
    EXPECT_EQ(stream.GetPosition(), 117);
    EXPECT_TRUE(data.unusedFlag);
    EXPECT_EQ(data.poolTemplateId, 5);
    ASSERT_EQ(data.fireSounds.size(), 1u);
    EXPECT_EQ(data.fireSounds[0].sound, "s");
    EXPECT_EQ(data.minHeight, 2.0f);
    EXPECT_EQ(data.maxHeight, 3.0f);
    EXPECT_EQ(data.patrolSpeed, 0.5f);
    EXPECT_EQ(data.probeHeight, 1.0f);
    EXPECT_EQ(data.heightGain, 0.25f);
    EXPECT_EQ(data.minClearance, 0.5f);
    EXPECT_EQ(data.wanderTimeMin, 300);
    EXPECT_EQ(data.wanderTimeMax, 800);
    EXPECT_EQ(data.wanderSpeed, 4.0f);
    EXPECT_EQ(data.lookAhead, 2.0f);
    EXPECT_EQ(data.pushGain, 10.0f);
    EXPECT_EQ(data.unused28, 1.0f);
}

// Spawn flights in frames: at 5 units a second over 10 units with frames of 33 ms the flight ends after 61 frames
// (2.01 s), at 1 unit a second after 304 (10.03 s). Counting whole units a frame, the slower one would never end
// (0.033 a frame). Counted in fractions, 100 units at 200 a second in frames of 16 ms end on frame 32, 102.4 units
// along; counting whole units (3 of each 3.2) they would end on frame 34, 108.8 along. The drone then patrols from
// the nearest point.
TEST_F(CDroneAIComponentTest, ASpawnFlightEndsAtItsWaypointThenTheDronePatrols) {
    const struct {
        int32_t speed;
        float distance;
        int frameMs;
        int frames;
        float travelled;
    } flights[] = {
        {5, 10.0f, 33, 61, 10.065f},
        {1, 10.0f, 33, 304, 10.032f},
        {200, 100.0f, 16, 32, 102.4f},
    };
    for (const auto& flight : flights) {
        SCOPED_TRACE(flight.speed);
        const vector3df start(-40, -50, 5);
        CDroneAIComponent& ai = LoadWithDrone(start, start + vector3df(0, flight.distance, 0),
                                              {{1, {-40, 60, 5}, false, -1}});
        Order(*drone, "fly_spawn", {Number(kSpawnWaypoint), Number(flight.speed)});
        ASSERT_EQ(ai.GetState(), CDroneAIComponent::kStateSpawnFlight);
        EXPECT_EQ(ai.GetSpawnDistance(), static_cast<int32_t>(flight.distance));
        int frames = 0;
        while (ai.GetState() == CDroneAIComponent::kStateSpawnFlight && frames < 1000) {
            Frames(1, flight.frameMs);
            ++frames;
        }
        EXPECT_EQ(frames, flight.frames);
        EXPECT_NEAR(ai.GetSpawnTravelled(), flight.travelled, 1e-3f);
        expectNear(drone->GetPosition(), start + vector3df(0, flight.travelled, 0), 1e-3f);
        EXPECT_EQ(ai.GetState(), CDroneAIComponent::kStatePatrol);
        EXPECT_FALSE(Navigation().IsActive());
        Frames(1, flight.frameMs);
        EXPECT_TRUE(Navigation().IsActive()) << "patrolling";
        EXPECT_EQ(Navigation().GetCurrentPoint().id, 1);
        delete level;
        level = nullptr;
    }
}

// "fly_spawn" without both arguments, with a speed of 0 or to an unknown waypoint starts no flight, each with one
// line; an unknown waypoint still sets the speed.
TEST_F(CDroneAIComponentTest, AFlyOrderWithWrongArgumentsStartsNoFlight) {
    CDroneAIComponent& ai = LoadWithDrone({-40, 0, 3}, {-40, 10, 3});
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    Order(*drone, "fly_spawn", {Number(kSpawnWaypoint)});
    Order(*drone, "fly_spawn", {Number(kSpawnWaypoint), Number(0)});
    Order(*drone, "fly_spawn", {Number(99), Number(7)});
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    EXPECT_EQ(ai.GetState(), CDroneAIComponent::kStatePatrol);
    EXPECT_EQ(ai.GetSpawnSpeed(), 7);
    EXPECT_EQ(log,
              "[ai] drone 600: \"fly_spawn\" wants a waypoint id and a speed above 0; it stays\n"
              "[ai] drone 600: \"fly_spawn\" wants a waypoint id and a speed above 0; it stays\n"
              "[ai] drone 600: \"fly_spawn\" names no waypoint (99)\n");
}

// The navigation's stop (its chain ended) sets the wander timer to 10 s and the drone patrols again: it starts the
// navigation on its next update. A wandering drone goes back to patrol the same way.
TEST_F(CDroneAIComponentTest, AStoppedNavigationIsRestartedOnTheNextUpdate) {
    CDroneAIComponent& ai = LoadWithDrone({-40, 0, 3}, {}, {{1, {-40, 0.4f, 3}, false, -1}});
    Frames(1, 25);
    ASSERT_TRUE(Navigation().IsActive()) << "the patrol started from the nearest point";
    // Within half a unit of its only point, the navigation's chain ends in its next update.
    Navigation().Update(25);
    EXPECT_FALSE(Navigation().IsActive());
    EXPECT_EQ(ai.GetWanderTimer(), CDroneAIComponent::kWanderTimerAfterStop);
    EXPECT_EQ(ai.GetState(), CDroneAIComponent::kStatePatrol);
    ai.Update(25);
    EXPECT_TRUE(Navigation().IsActive());

    Order(*drone, "giveUp");
    EXPECT_EQ(ai.GetState(), CDroneAIComponent::kStateWander);
    Frames(1, 25);
    EXPECT_EQ(ai.GetState(), CDroneAIComponent::kStatePatrol) << "the navigation stopped again";
}

// Given up over the comb of steps, the drone drifts in the directions the shared generator draws (x, y, z, then
// the direction's time) and stays 2 to 3 units above whatever is under it, floor or step, frame after frame.
TEST_F(CDroneAIComponentTest, AWanderingDroneKeepsItsHeightBandOverTheSteps) {
    CDroneAIComponent& ai = LoadWithDrone({-40.5f, 0, 2.5f});
    SetRandomSeed(11);
    DrawOrder draws{11};
    Order(*drone, "giveUp");
    ASSERT_EQ(ai.GetState(), CDroneAIComponent::kStateWander);
    const vector3df step = ai.GetWanderStep(25);
    const float x = static_cast<float>(draws.Range(-100, 100)) * 0.01f;
    const float y = static_cast<float>(draws.Range(-100, 100)) * 0.01f;
    const float z = static_cast<float>(draws.Range(-100, 100)) * 0.01f;
    vector3df direction(x, y, z);
    direction.normalize();
    expectNear(ai.GetWanderVelocity(), direction * 0.002f, 1e-6f);
    expectNear(step, direction * 0.05f, 1e-6f);
    EXPECT_EQ(ai.GetWanderTimer(), draws.Range(300, 800));

    int overSteps = 0;
    int overFloor = 0;
    for (int frame = 0; frame < 300; ++frame) {
        Frames(1, 25);
        const vector3df at = drone->GetPosition();
        const float ground = GroundUnder(at);
        (ground > 0.0f ? overSteps : overFloor) += 1;
        EXPECT_GE(at.Z - ground, 2.0f - 1e-4f) << "frame " << frame;
        EXPECT_LE(at.Z - ground, 3.0f + 1e-4f) << "frame " << frame;
    }
    EXPECT_GT(overSteps, 0);
    EXPECT_GT(overFloor, 0);
    EXPECT_GT(drone->GetPosition().getDistanceFrom({-40.5f, 0, 2.5f}), 1.0f);
}

// The probes: half a unit above the floor with a minimum clearance of 2 the drone rises 1.5 at once (whatever the
// time); above its band it sinks by the gain and the time; no move since the last probe gives no push, and a move towards the wall a unit ahead (along
// a probe of twice the move) pushes back by half the gain.
TEST_F(CDroneAIComponentTest, TheProbesLiftThePushOffWallsAndIgnoreAStillDrone) {
    CComponentDroneAI data = DroneData();
    data.minClearance = 2.0f;
    CDroneAIComponent& ai = LoadWithDrone({2, 4, 3}, {}, {}, {}, &data);
    expectNear(ai.GetHeightCorrection({-10, 0, 0.5f}, 25), {0, 0, 1.5f});
    expectNear(ai.GetHeightCorrection({-10, 0, 1.8f}, 10), {0, 0, 0.2f});
    expectNear(ai.GetHeightCorrection({-10, 0, 3.5f}, 25), {0, 0, -0.5f});
    expectNear(ai.GetHeightCorrection({-10, 0, 3.5f}, 10), {0, 0, -0.2f});
    expectNear(ai.GetHeightCorrection({-10, 0, 2.5f}, 25), {0, 0, 0});
    EXPECT_EQ(ai.GetHeightCorrection({-70, 0, 2.0f}, 25), vector3df()) << "no ground beyond the floor";

    EXPECT_EQ(ai.GetObstaclePush(ai.GetLastProbe(), 25), vector3df());
    ai.GetObstaclePush({2, 6, 3}, 25);
    expectNear(ai.GetObstaclePush({2, 7, 3}, 25), {0, -0.125f, 0});
    EXPECT_EQ(ai.GetLastProbe(), vector3df(2, 7, 3));
    EXPECT_EQ(ai.GetObstaclePush({2, 7, 3}, 25), vector3df());
    EXPECT_EQ(ai.GetObstaclePush({2, 7, 2}, 25), vector3df()) << "only sank";
}

// Death ends the flight for good: the drone stays where it died, and neither its orders nor its navigation's stop
// bring it back to wander or patrol.
TEST_F(CDroneAIComponentTest, ADeadDroneStaysDead) {
    CDroneAIComponent& ai = LoadWithDrone({-40, 0, 3}, {-40, 10, 3}, {{1, {-40, 2, 3}, false, -1}});
    CAIController* controller = GetAIController();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->IsActiveEnemy(drone)) << "loaded, visible and alive";
    Order(*drone, "giveUp");
    Frames(3, 25);
    static_cast<CHealthComponent*>(drone->GetComponent(COMPONENT_HEALTH))->Kill();
    EXPECT_EQ(ai.GetState(), CDroneAIComponent::kStateDead);
    const vector3df where = drone->GetPosition();
    Order(*drone, "giveUp");
    Order(*drone, "fly_spawn", {Number(kSpawnWaypoint), Number(5)});
    ai.OnMessage(CDroneAIComponent::kMessageNavigationStopped, nullptr);
    drone->MakeDroneGiveUp();
    Frames(3, 25);
    EXPECT_EQ(ai.GetState(), CDroneAIComponent::kStateDead);
    EXPECT_EQ(drone->GetPosition(), where);
    EXPECT_FALSE(Navigation().IsActive());
}

// A drone object without health or without waypoint navigation says so once when it is set up and then stays
// where it is, whatever it is ordered, and never counts as an active enemy.
TEST_F(CDroneAIComponentTest, ADroneWithoutHealthOrNavigationStaysInert) {
    constexpr int32_t kNoHealthTemplate = 904;
    constexpr int32_t kNoNavigationTemplate = 905;
    CComponentHealth health;
    health.maxHealth = 10.0f;
    library.AddTemplate(kNoHealthTemplate)
        .Add(CComponentBase{}, false)
        .Add(CComponentWayPtNavigation{}, false)
        .Add(DroneData(), false);
    library.AddTemplate(kNoNavigationTemplate).Add(CComponentBase{}, false).Add(health, true).Add(DroneData(), false);
    hallWaypoints.front().y = 10.0f;
    const std::string log =
        Load({{1, {-40, 5, 3}, false, -1}}, {},
             {{kNoHealthTemplate, 601, {-40, 0, 3}, {}}, {kNoNavigationTemplate, 602, {-30, 0, 3}, {}}});
    std::vector<std::string> lines;
    for (size_t start = log.find("[ai] drone"); start != std::string::npos; start = log.find("[ai] drone", start + 1)) {
        lines.push_back(log.substr(start, log.find('\n', start) - start));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"[ai] drone 601 has no health: it stays where it is",
                                               "[ai] drone 602 has no waypoint navigation: it stays where it is"}));
    CAIController* controller = GetAIController();
    ASSERT_NE(controller, nullptr);
    for (const int32_t id : {601, 602}) {
        SCOPED_TRACE(id);
        CGameObject* object = Object(id);
        ASSERT_NE(object, nullptr);
        auto& ai = *static_cast<CDroneAIComponent*>(object->GetComponent(CDroneAIComponent::kTypeId));
        EXPECT_TRUE(ai.IsInert());
        const vector3df where = object->GetPosition();
        Order(*object, "fly_spawn", {Number(kSpawnWaypoint), Number(5)});
        Frames(3, 33);
        object->MakeDroneGiveUp();
        Frames(3, 33);
        ai.OnMessage(CDroneAIComponent::kMessageNavigationStopped, nullptr);
        Frames(3, 33);
        EXPECT_EQ(object->GetPosition(), where);
        EXPECT_FALSE(controller->IsActiveEnemy(object));
    }
}

// "GiveUp" from a level script: the drone of the id gives up; an id of an object without a drone, an id of no object
// and an argument that is no id change nothing and say so in one line each, and the script goes on.
TEST_F(CDroneAIComponentTest, TheLevelCommandGiveUpMakesTheDroneOfTheIdGiveUp) {
    CDroneAIComponent& ai = LoadWithDrone({-40, 0, 3});
    vantor::testing::ScopedCapturingLogSink log;
    const std::string script = "GiveUp(1) GiveUp(777) GiveUp('drone') GiveUp() GiveUp(600) done = true";
    CScriptManager* scripts = CScriptManager::GetInstance();
    ASSERT_NE(scripts, nullptr);
    ASSERT_EQ(scripts->LoadChunk(script.data(), script.size(), "test", true), 0);
    EXPECT_EQ(ai.GetState(), CDroneAIComponent::kStateWander);
    std::vector<std::string> lines;
    for (const auto& message : log->messages) {
        if (message.text.find("GiveUp") != std::string::npos) {
            lines.push_back(message.text);
        }
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[script] GiveUp: object 1 has no drone\n",
                         "[script] GiveUp: argument 1 names no object in a running zone (777)\n",
                         "[script] GiveUp: argument 1 is no object id (string)\n",
                         "[script] GiveUp: argument 1 is no object id (no value)\n",
                     }));
    lua_State* state = scripts->GetState();
    lua_getglobal(state, "done");
    EXPECT_TRUE(lua_toboolean(state, -1));
    lua_pop(state, 1);
}

// A drone from its pool given back in mid-flight leaves the active enemies and forgets its flight; taken again it
// patrols. A zone that stops running unloads its drone (no longer an active enemy) while its navigation heads for a
// point of the other zone; running again, it counts again and flies on.
TEST_F(CDroneAIComponentTest, PooledDronesAndUnloadedZonesLeaveNothingBehind) {
    CDroneAIComponent& placed =
        LoadWithDrone({16, 2, 1}, {-40, 10, 3}, {{1, {17, 2, 1}, false, 2}}, {{2, {23, 2, 1}, false, -1}});
    CAIController* controller = GetAIController();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(ShotPoolUsers(), 1) << "the placed drone's data counted itself on the shot pool";

    CGameObject* pooled = level->AcquireObject(kDroneTemplate);
    ASSERT_NE(pooled, nullptr);
    pooled->SetZone(Zone(kHallZone));
    pooled->SetPosition({-40, 0, 3});
    auto& flyer = *static_cast<CDroneAIComponent*>(pooled->GetComponent(CDroneAIComponent::kTypeId));
    Order(*pooled, "fly_spawn", {Number(kSpawnWaypoint), Number(5)});
    Frames(5, 33);
    ASSERT_EQ(flyer.GetState(), CDroneAIComponent::kStateSpawnFlight);
    pooled->ReturnToPool();
    EXPECT_EQ(flyer.GetState(), CDroneAIComponent::kStatePatrol);
    EXPECT_TRUE(flyer.IsInert()) << "unbound until taken again";
    EXPECT_FALSE(controller->IsActiveEnemy(pooled));
    Frames(5, 33);
    CGameObject* again = level->AcquireObject(kDroneTemplate);
    ASSERT_EQ(again, pooled);
    EXPECT_FALSE(flyer.IsInert());

    // The placed drone's chain goes on into the side room, which stops running.
    Frames(20, 33);
    ASSERT_EQ(Navigation().GetCurrentPoint().id, 2);
    Zone(kSideZone)->ReleaseActiveRef();
    Frames(2, 33);
    Zone(kHallZone)->ReleaseActiveRef();
    Frames(2, 33);
    EXPECT_FALSE(controller->IsActiveEnemy(drone));
    const vector3df asleep = drone->GetPosition();
    Frames(5, 33);
    EXPECT_EQ(drone->GetPosition(), asleep);
    Zone(kHallZone)->AddActiveRef();
    Frames(2, 33);
    EXPECT_TRUE(controller->IsActiveEnemy(drone));
    EXPECT_NE(drone->GetPosition(), asleep);
    EXPECT_EQ(placed.GetState(), CDroneAIComponent::kStatePatrol);
}

} // namespace

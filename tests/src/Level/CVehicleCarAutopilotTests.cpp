// The car's own driver on a flat level with a navigation mesh: its states, its plans and steering along the path,
// roaming beside an enemy, getting unstuck against a wall, and a path object's square driven without leaving it.
#include "Physics/CVehicleCarComponent.h"

#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPath.h"
#include "Objects/Records/CComponentVehicleCar.h"

#include "tests/src/Level/VehicleCarFixture.h"
#include "tests/src/Navigation/NavMeshShapes.h"
#include "tools/navigation/NavMeshBuilder.h"
#include "tools/objects/SoldierTemplates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace vehicletest;
using vantor::core::vector3df;

namespace {

// StepUntil counts its time in steps of this, so a limit of 300 ms runs 10 frames (0, 33, up to
// 297) and one of 1000 ms runs 31.
constexpr int kAutopilotFrameMs = 33;
// A wall across the way north of x = 50, y = 15.
constexpr float kAutopilotWallSouth = 20.0f;

// Each test gets a fresh world with one zone, which holds the navigation mesh and the waypoints.
// Cars, targets and path objects must be put into that zone by hand, which the helpers do.
class CVehicleCarAutopilotTest : public CVehicleCarDriveTest {
protected:
    // Calls the base world's SetUp directly instead of the drive test's, because this level needs
    // its own ground and wall. The mesh is two triangles that share the diagonal and cover 150
    // units each way. The wall is not cut out of it, so a plan can lead straight through the wall;
    // the test with the car's nose against it depends on that.
    void SetUp() override {
        tests::ComponentWorldTest::SetUp();
        RegisterVehicleComponents();
        RegisterPlayerComponents();
        BuildWorld(200.0f, 3, {{{40.0f, kAutopilotWallSouth, 0.0f}, {60.0f, kAutopilotWallSouth + 2.0f, 4.0f}}});
        SetRandomSeed(11);
        level.GetZoneManager()->AddZone(&zone);
        NavMeshBuilder mesh;
        mesh.AddPolygon({{-150, -150, 0}, {150, -150, 0}, {150, 150, 0}});
        mesh.AddPolygon({{-150, -150, 0}, {150, 150, 0}, {-150, 150, 0}});
        zone.SetNavMesh(navshapes::Resolved(mesh));
    }

    // The jeep at the position facing north, in the zone, steering with the smoothing.
    CVehicleCarComponent* Jeep(const vector3df& at = {}, float smoothing = 0.3f) {
        CComponentVehicleCar data = JeepData();
        data.aiSteeringSmoothing = smoothing;
        CVehicleCarComponent* car = MakeCar(data);
        car->PlaceAt(at + vector3df(0.0f, 0.0f, 0.5f), vantor::core::quaternion());
        car->GetOwner()->SetZone(&zone);
        return car;
    }
    CGameObject& Target(const vector3df& at, uint8_t team) {
        CGameObject& target = MakeObject(50);
        target.SetPosition(at);
        target.SetTeam(team);
        target.SetZone(&zone);
        return target;
    }
    CWayPointObject* Waypoint(int32_t id, const vector3df& at, int32_t next = -1) {
        // The fixture keeps no pointer to delete later; the zone gets the raw one. A next id of -1
        // ends the route. Init is left to the caller, so that a chain can be complete before any
        // of its waypoints is initialised.
        auto* waypoint = new CWayPointObject(id, at);
        waypoint->SetNextId(next);
        zone.AddWaypoint(waypoint);
        return waypoint;
    }
    // One frame in a fixed order: the driver sets its inputs first, then the physics moves the car
    // with them. A check made after a step therefore sees the result of that same frame.
    void Step(CVehicleCarComponent* car) {
        car->PreUpdate();
        car->Update(kAutopilotFrameMs);
        physics.StepSimulation(kAutopilotFrameMs);
    }
    // Frames until the check holds (true) or the time runs out (false).
    template <class Check> bool StepUntil(CVehicleCarComponent* car, int ms, Check check) {
        // The check runs after each step, so at least one frame passes before it can hold. With a
        // check that returns false throughout, this simply runs the car for the given time, and
        // callers then ignore the result.
        for (int elapsed = 0; elapsed < ms; elapsed += kAutopilotFrameMs) {
            Step(car);
            if (check()) {
                return true;
            }
        }
        return false;
    }

    CZone zone;
};

TEST_F(CVehicleCarAutopilotTest, TheDriverStatesDriveStopWaitAndGiveUp) {
    struct Case {
        const char* what;
        // The ASSERT macros return from the enclosing function, which here is the case's own
        // lambda. A failed case ends early, and the cases after it still run.
        std::function<void()> run;
    };
    const Case cases[] = {
        {"states 11 and 13 leave the inputs alone",
         [this] {
             for (const int32_t state : {CVehicleComponent::STATE_HOST_DRIVEN, CVehicleComponent::STATE_EXTERNAL}) {
                 CVehicleCarComponent* car = Jeep();
                 car->SetState(state, 0);
                 car->SetEngineForce(500.0f);
                 car->SetBrake(7.0f);
                 // The 10 frames give the driver time to overwrite the inputs. Nothing should
                 // touch them, so the values are compared exactly and not within a tolerance.
                 StepUntil(car, 300, [] { return false; });
                 EXPECT_EQ(car->GetEngineForce(), 500.0f) << state;
                 EXPECT_EQ(car->GetBrake(), 7.0f) << state;
             }
         }},
        {"a last waypoint: drives there, brakes to 5 km/h, parks",
         [this] {
             CVehicleCarComponent* car = Jeep({-60.0f, -60.0f, 0.0f});
             CWayPointObject* end = Waypoint(70, {-60.0f, -20.0f, 0.0f});
             end->Init(&zone);
             car->FollowWaypoints(end, 4.0f);
             // The radius is stored squared: 4 becomes 16.
             EXPECT_EQ(car->GetDrivingAI().arrivalRadiusSq, 16.0f);
             float fastest = 0.0f;
             bool braked = false;
             // Braking is a passing sub-state, 9, and the top speed is gone by the time the car
             // parks. Both have to be collected on the way, since the final state shows neither.
             ASSERT_TRUE(StepUntil(car, 30000, [&] {
                 fastest = std::max(fastest, car->GetSpeedKmH());
                 braked = braked || car->GetSubState() == 9;
                 return car->GetState() == CVehicleComponent::STATE_IDLE;
             }));
             // Without this a car that never moved would pass the speed check below.
             EXPECT_GT(fastest, 10.0f);
             EXPECT_TRUE(braked);
             EXPECT_LE(car->GetSpeedKmH(), 5.0f);
             // The start is 40 units away, so 12 shows that the car arrived. It is wider than the
             // arrival radius of 4 to leave room for braking and rolling.
             EXPECT_LT(car->GetOwner()->GetPosition().getDistanceFrom(end->GetPosition()), 12.0f);
         }},
        {"a friendly target within the follow distance: stop and wait",
         [this] {
             CVehicleCarComponent* car = Jeep({60.0f, -60.0f, 0.0f});
             // The mask has one bit per team: bit 2 makes team 2 a target to fight. The object
             // below is of team 3, whose bit is clear, so the car treats it as a friend.
             car->GetOwner()->SetTargetKindMask(1u << 2);
             CGameObject& friendly = Target({60.0f, -30.0f, 0.0f}, 3);
             // The target stands 30 units away, twice this distance, so the car has to drive first
             // and can only then stop.
             car->SetParameter(CVehicleComponent::PARAM_FOLLOW_DISTANCE, 15.0f, 0);
             car->AttackTarget(&friendly, nullptr);
             // Set after AttackTarget, so the case runs in the chase state whichever state that
             // call chose.
             car->SetState(CVehicleComponent::STATE_CHASE, 0);
             bool stopping = false;
             ASSERT_TRUE(StepUntil(car, 20000, [&] {
                 stopping = stopping || car->GetSubState() == 6;
                 return car->GetSubState() == 7;
             }));
             EXPECT_TRUE(stopping);
             // Another second of frames shows that waiting lasts and is not just passed through on
             // the way to another state.
             StepUntil(car, 1000, [] { return false; });
             EXPECT_EQ(car->GetState(), CVehicleComponent::STATE_CHASE) << "it waits instead of roaming";
             EXPECT_EQ(car->GetSubState(), 7);
             EXPECT_LT(std::fabs(car->GetSpeedKmH()), 5.0f);
         }},
        {"the chased target goes away: state 0",
         [this] {
             CVehicleCarComponent* car = Jeep({-60.0f, 60.0f, 0.0f});
             car->GetOwner()->SetTargetKindMask(1u << 2);
             CGameObject& enemy = Target({-60.0f, 100.0f, 0.0f}, 2);
             car->SetParameter(CVehicleComponent::PARAM_FOLLOW_DISTANCE, 10.0f, 0);
             car->AttackTarget(&enemy, nullptr);
             car->SetState(CVehicleComponent::STATE_CHASE, 0);
             StepUntil(car, 1500, [] { return false; });
             ASSERT_EQ(car->GetState(), CVehicleComponent::STATE_CHASE);
             EXPECT_GT(car->GetSpeedKmH(), 1.0f);
             // Destroys the enemy while the car still has it as its target. The single step that
             // follows must notice this, and the enemy reference must not be used from here on.
             std::erase_if(objects, [&](const std::unique_ptr<CGameObject>& object) { return object.get() == &enemy; });
             Step(car);
             EXPECT_EQ(car->GetState(), CVehicleComponent::STATE_IDLE);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
    }
}

// Attacking from a distance: the car drives to a point that far from the enemy and stays about that far.
TEST_F(CVehicleCarAutopilotTest, AnAttackDrivesToAPointAtTheDistanceFromTheEnemy) {
    constexpr float kAttackDistance = 15.0f;
    CVehicleCarComponent* car = Jeep({0.0f, -60.0f, 0.0f});
    // The driver gets a navigation component here, which the chase and roaming tests do without.
    // It is added with a kept record, then initialised, then told that its scene node is loaded,
    // in that order, before the attack is ordered.
    auto* navigation = AddComponent<GroundNavigationComponent>(*car->GetOwner(), COMPONENT_GROUND_NAVIGATION,
                                                               &Keep(tools::SoldierNavigation()));
    ASSERT_NE(navigation, nullptr);
    navigation->Init();
    navigation->OnSceneNodeLoaded();
    car->SetParameter(CVehicleComponent::PARAM_MAX_SPEED, 20.0f, 0);
    car->GetOwner()->SetTargetKindMask(1u << 2);
    CGameObject& enemy = Target({0.0f, 20.0f, 0.0f}, 2);
    const float distance = kAttackDistance;
    ASSERT_EQ(car->AttackTarget(&enemy, &distance), 1);
    EXPECT_EQ(car->GetState(), CVehicleComponent::STATE_FOLLOW_OBJECT);
    ASSERT_TRUE(StepUntil(car, 1000, [&] { return car->GetSubState() == 13; }));
    // The point may lie on any side of the enemy; only its distance of 15 is checked.
    EXPECT_NEAR(car->GetDrivingAI().attackPoint.getDistanceFrom(enemy.GetPosition()), kAttackDistance, 1.5f);
    float closest = 1e9f;
    // The attack point is read anew in each frame, so the closest approach stays right even if the
    // car picks another point during the 20 seconds.
    StepUntil(car, 20000, [&] {
        closest = std::min(closest, car->GetOwner()->GetPosition().getDistanceFrom(car->GetDrivingAI().attackPoint));
        return false;
    });
    EXPECT_EQ(car->GetState(), CVehicleComponent::STATE_FOLLOW_OBJECT);
    EXPECT_LT(closest, 5.0f) << "it reached its point";
    EXPECT_NEAR(car->GetOwner()->GetPosition().getDistanceFrom(enemy.GetPosition()), kAttackDistance, 5.0f)
        << "and keeps the distance";
}

// Roaming picks its side of the enemy from the game's seeded generator: the same seed, the same side.
TEST_F(CVehicleCarAutopilotTest, RoamingTakesItsSideFromTheSeededGenerator) {
    constexpr float kFollow = 20.0f;
    int sides[2] = {0, 0};
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        SetRandomSeed(seed);
        // Looks at the first number the seed yields, then seeds again so that the car draws the
        // same one. This holds only while nothing between the second seeding and the roaming
        // choice draws from the generator. An odd number means right.
        const bool right = (NextRandom() & 1) != 0;
        SetRandomSeed(seed);
        CVehicleCarComponent* car = Jeep({0.0f, -60.0f, 0.0f});
        car->GetOwner()->SetTargetKindMask(1u << 2);
        CGameObject& enemy = Target({0.0f, -20.0f, 0.0f}, 2);
        car->SetParameter(CVehicleComponent::PARAM_FOLLOW_DISTANCE, kFollow, 0);
        car->AttackTarget(&enemy, nullptr);
        car->SetState(CVehicleComponent::STATE_ROAM, 0);
        ASSERT_TRUE(StepUntil(car, 300, [&] { return car->GetSubState() == 1; }));
        // A quarter turn to the right of the way to the enemy (north) is east.
        const vector3df goal = car->GetDrivingAI().chaseGoal;
        // The enemy is at (0, -20) and the follow distance is 20, so the goal is (20, -20) on the
        // right or (-20, -20) on the left.
        EXPECT_NEAR(goal.X, right ? kFollow : -kFollow, 0.5f);
        EXPECT_NEAR(goal.Y, -20.0f, 0.5f);
        ++sides[right ? 1 : 0];
        car->ResetToIdle();
    }
    // Both sides must occur among the six seeds; otherwise a driver that always took the same side
    // could pass.
    EXPECT_GT(sides[0], 0);
    EXPECT_GT(sides[1], 0);
}

TEST_F(CVehicleCarAutopilotTest, APlanWaitsASecondUnlessForced) {
    CVehicleCarComponent* car = Jeep({0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(car->PlanPathTo({30.0f, 40.0f, 0.0f}, nullptr, false));
    // A reference to the car's own path, so the checks further down see whatever the latest
    // accepted plan left there.
    const CVehicleCarComponent::SDrivePath& path = car->GetDrivePath();
    ASSERT_GE(path.points.size(), 2u);
    EXPECT_EQ(path.points.front(), car->GetOwner()->GetPosition());
    EXPECT_NEAR(path.points.back().X, 30.0f, 1e-3f);
    EXPECT_NEAR(path.points.back().Y, 40.0f, 1e-3f);
    // A fresh plan gives each segment the length 1000, whatever its real length, and there is one
    // segment fewer than there are points.
    EXPECT_EQ(path.segmentLengths, std::vector<float>(path.points.size() - 1, 1000.0f));
    EXPECT_EQ(path.indices[0], 0);
    EXPECT_EQ(path.indices[2], 1);

    EXPECT_FALSE(car->PlanPathTo({-30.0f, 40.0f, 0.0f}, nullptr, false)) << "within a second";
    EXPECT_NEAR(path.points.back().X, 30.0f, 1e-3f) << "the refused plan leaves the path";
    // The time handed to the steering is what runs the wait down; no physics frame is needed.
    // After 990 ms the plan is still 10 ms too early.
    car->SteerAlongPath(990);
    EXPECT_FALSE(car->PlanPathTo({-30.0f, 40.0f, 0.0f}, nullptr, false));
    EXPECT_TRUE(car->PlanPathTo({-30.0f, 40.0f, 0.0f}, nullptr, true)) << "forced";
    car->SteerAlongPath(1000);
    EXPECT_TRUE(car->PlanPathTo({-30.0f, 40.0f, 0.0f}, nullptr, false)) << "a second later";
}

TEST_F(CVehicleCarAutopilotTest, TheSteeringFollowsTheLookAheadPointAndTurnsFullyAtHalfATurn) {
    struct Case {
        const char* what;
        // The path's way ahead (y) and to the side (x) per 20 units.
        float ahead;
        float sideways;
        float steeringBefore;
        // Positive steering is to the left, negative to the right.
        float expected;
    };
    // With the smoothing 1 and a maximum of 2 the request is sign x w itself.
    const Case cases[] = {
        {"straight behind: w = 1, to the left", -1.0f, 0.0f, 0.0f, 1.0f},
        {"straight behind, steering right: w = 1, still by the cross product", -1.0f, 0.0f, -0.5f, 1.0f},
        {"behind and a little right: to the right", -1.0f, 0.5f, 0.0f, -0.99f},
        {"straight ahead: no steering", 1.0f, 0.0f, 0.3f, 0.0f},
        {"the look-ahead point where the car stands: the steering stays", 0.0f, 0.0f, 0.4f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With the smoothing 1 the request takes effect at once, so an earlier steering of 0.3 or
        // -0.5 leaves no trace in the result.
        CVehicleCarComponent* car = Jeep({0.0f, -100.0f, 0.0f}, 1.0f);
        car->SetParameter(CVehicleComponent::PARAM_STEERING_MAX, 2.0f, 0);
        car->SetSteering(c.steeringBefore);
        const vector3df at = car->GetOwner()->GetPosition();
        CVehicleCarComponent::SDrivePath& path = car->GetDrivePath();
        // Writes the path straight into the car instead of planning it. The way ahead is scaled by
        // 20 but the sideways part is not: -1 and 0.5 give points at (0.5, -20) and (1, -40) from
        // the car, about 1.4 degrees off straight behind, which keeps the expected value close to
        // a full 1.
        path.points = {at, at + vector3df(c.sideways, 20.0f * c.ahead, 0.0f),
                       at + vector3df(2.0f * c.sideways, 40.0f * c.ahead, 0.0f)};
        path.segmentLengths = {20.0f, 20.0f};
        path.indices = {1, 0, 2, 2};
        // No plan was made, so the flag for driving along a path has to be set by hand. One
        // steering call without physics then shows the request alone.
        car->GetDrivingAI().pathDriving = true;
        car->SteerAlongPath(kAutopilotFrameMs);
        EXPECT_NEAR(car->GetSteering(), c.expected, 0.01f);
    }
}

TEST_F(CVehicleCarAutopilotTest, NoseAgainstAWallTheCarTurnsAwayReversesOnOppositeLockAndResumes) {
    CVehicleCarComponent* car = Jeep({50.0f, 14.0f, 0.0f});
    // The waypoint lies behind the wall, and the mesh knows nothing of the wall, so the car drives
    // straight at it.
    CWayPointObject* beyond = Waypoint(80, {50.0f, 60.0f, 0.0f});
    beyond->Init(&zone);
    car->FollowWaypoints(beyond, 4.0f);
    // Starts with the driving state and grows only when the state changes, so index 1 is the first
    // change. The full sequence is driving, turning, reversing, driving.
    std::vector<int32_t> states{car->GetState()};
    bool reversedOnLock = false;
    StepUntil(car, 20000, [&] {
        if (car->GetState() != states.back()) {
            states.push_back(car->GetState());
        }
        // A negative engine force is reverse. The lock may be to either side, hence the absolute
        // value, and one frame above 90 percent of the maximum is enough. Meanwhile the state
        // parameter must hold the command to return to.
        if (car->GetState() == CVehicleComponent::STATE_UNSTUCK_REVERSING && car->GetSubState() == 1) {
            reversedOnLock =
                reversedOnLock || (car->GetEngineForce() < 0.0f && std::fabs(car->GetSteering()) > 0.9f * kMaxSteering);
            EXPECT_EQ(car->GetStateParameter(), CVehicleComponent::STATE_DRIVE_WAYPOINTS);
        }
        return states.size() >= 4;
    });
    EXPECT_LT(car->GetOwner()->GetPosition().Y, kAutopilotWallSouth);
    // Checked before the entries are read: three states are enough for indices 1 and 2, and index
    // 3 waits for the stricter check below.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states[1], CVehicleComponent::STATE_UNSTUCK_TURNING);
    EXPECT_EQ(states[2], CVehicleComponent::STATE_UNSTUCK_REVERSING);
    EXPECT_TRUE(reversedOnLock);
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[3], CVehicleComponent::STATE_DRIVE_WAYPOINTS) << "the saved command resumes";
}

// The distance from the point to the open path's sides.
float JeepDistanceToPath(const vector3df& p, const std::vector<vector3df>& corners) {
    // Measures in the ground plane only and does not join the last corner to the first. With fewer
    // than two corners the start value of 1e9 comes back.
    float best = 1e9f;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const vector3df& a = corners[i];
        const vector3df& b = corners[i + 1];
        const vector3df ab(b.X - a.X, b.Y - a.Y, 0.0f);
        // The clamp keeps the nearest point on the side itself. For the side from (-20, 0) to
        // (-20, 40) and the point (-17, 50), s is 2000 / 1600 = 1.25 and becomes 1, so the
        // distance is taken to the corner: about 10.4. Neighbouring corners must differ in x or y,
        // or this divides by zero.
        const float s = std::clamp(((p.X - a.X) * ab.X + (p.Y - a.Y) * ab.Y) / ab.getLengthSQ(), 0.0f, 1.0f);
        best = std::min(best, std::hypot(p.X - (a.X + ab.X * s), p.Y - (a.Y + ab.Y * s)));
    }
    return best;
}

TEST_F(CVehicleCarAutopilotTest, AJeepFollowsAFourPointPathWithoutLeavingIt) {
    // Three sides of a square, open to the south. A shortcut from the first corner to the last
    // would pass (-40, 0), 20 units from the path, and break the limit of 4 below.
    const std::vector<vector3df> corners = {
        {-20.0f, 0.0f, 0.0f}, {-20.0f, 40.0f, 0.0f}, {-60.0f, 40.0f, 0.0f}, {-60.0f, 0.0f, 0.0f}};
    for (int32_t i = 0; i < 4; ++i) {
        Waypoint(101 + i, corners[static_cast<size_t>(i)], i < 3 ? 102 + i : -1);
    }
    // Done in a second loop, when all four waypoints are in the zone, so each next id already
    // names an existing one. The path object, which refers to ids 101 and 104, is initialised only
    // after that.
    for (int32_t id = 101; id <= 104; ++id) {
        level.GetZoneManager()->FindWaypoint(id)->Init(&zone);
    }
    CGameObject& pathObject = MakeObject(51);
    pathObject.SetZone(&zone);
    CComponentPath& pathRecord = Keep(CComponentPath{});
    pathRecord.firstWaypointId = 101;
    pathRecord.lastWaypointId = 104;
    ASSERT_NE(AddComponent(pathObject, CVehicleCarComponent::kPathComponentTypeId, &pathRecord), nullptr);
    pathObject.GetComponent(CVehicleCarComponent::kPathComponentTypeId)->Init();

    CVehicleCarComponent* car = Jeep(corners[0]);
    auto* navigation = AddComponent<GroundNavigationComponent>(*car->GetOwner(), COMPONENT_GROUND_NAVIGATION,
                                                               &Keep(tools::SoldierNavigation()));
    ASSERT_NE(navigation, nullptr);
    navigation->Init();
    navigation->OnSceneNodeLoaded();
    car->SetParameter(CVehicleComponent::PARAM_MAX_SPEED, 15.0f, 0);
    CGameObject& target = Target(corners[3], 3);
    const float distance = 5.0f;
    ASSERT_EQ(car->FollowPath(&target, &pathObject, &distance), 1);
    float farthest = 0.0f;
    // The deviation is sampled in every frame up to the standstill, so a corner cut on the way
    // counts even if the car returns to the path.
    ASSERT_TRUE(StepUntil(car, 90000, [&] {
        farthest = std::max(farthest, JeepDistanceToPath(car->GetOwner()->GetPosition(), corners));
        return car->GetSubState() == CVehicleCarComponent::kPathStopping && std::fabs(car->GetSpeedKmH()) < 1.0f;
    }));
    EXPECT_EQ(car->GetState(), CVehicleComponent::STATE_FOLLOW_OBJECT_ON_PATH);
    EXPECT_LT(farthest, 4.0f);
    // The car is told to keep 5 units from the target on the last corner, so it stops short of it;
    // 8 leaves some room.
    EXPECT_LT(car->GetOwner()->GetPosition().getDistanceFrom(corners[3]), 8.0f) << "at the path's end";
}

} // namespace

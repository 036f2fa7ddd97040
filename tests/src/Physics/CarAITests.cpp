// Cars that drive themselves along waypoint paths: the turn between two directions, the speed limits the turns
// give, the target moving on (bounded, stopping at the start, not in reverse), the event at the last point, the
// saved state, the path's zone going, and a car lapping a square.
#include "CarWorldFixture.h"

#include "Data/CDataStream.h"
#include "Events/GameEvents.h"
#include "Objects/Records/CComponentCarAI.h"
#include "Objects/Records/CComponentCarAI_Config.h"
#include "Player/CHealthComponent.h"
#include "Level/CGameObjectPool.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentBase.h"
#include "Physics/CCarAIComponent.h"

#include "tools/objects/CObjectLibraryWriter.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using tests::CarWorldTest;
using vantor::core::vector3df;

constexpr float kPi = std::numbers::pi_v<float>;

TEST(CarAIPath, TheTurnBetweenTwoDirectionsIsTheSmallerArc) {
    const struct {
        vector3df first;
        vector3df second;
        float angle;
        float firstArc;
    } cases[] = {
        {{1, 0, 0}, {1, 0, 0}, 0.0f, 2.0f * kPi},
        {{1, 0, 0}, {0, 0, 1}, kPi / 2.0f, kPi / 2.0f},
        {{1, 0, 0}, {0, 0, -3}, kPi / 2.0f, 3.0f * kPi / 2.0f},
        {{2, 5, 2}, {-1, -7, 1}, kPi / 2.0f, kPi / 2.0f}, // heights do not count
        {{1, 0, 0}, {-1, 0, 0}, -1.0f, kPi},               // both arcs equal
    };
    for (const auto& test : cases) {
        float firstArc = 0.0f;
        float secondArc = 0.0f;
        EXPECT_NEAR(AngleBetween2D(test.first, test.second, &firstArc, &secondArc), test.angle, 1e-5f);
        EXPECT_NEAR(firstArc, test.firstArc, 1e-5f);
        EXPECT_NEAR(firstArc + secondArc, 2.0f * kPi, 1e-5f);
    }
}

TEST(CarAIPath, EachPointsLimitComesFromTheTurnAtThePointAfterIt) {
    const float d = 1000.0f;
    const struct {
        const char* name;
        std::vector<vector3df> points; // car frame, y up
        std::vector<int32_t> limits;
    } cases[] = {
        // The loop runs back along the line: the ends are full turns.
        {"a straight line", {{0, 0, 0}, {d, 0, 0}, {2 * d, 0, 0}, {3 * d, 0, 0}}, {500, 500, 50, 50}},
        // The turn at point 2 is the limit of point 1: 500 - 90 / 18 x 50.
        {"a right angle at point 2",
         {{0, 0, 0}, {d, 0, 0}, {2 * d, 0, 0}, {2 * d, 0, d}, {2 * d, 0, 2 * d}, {d, 0, d}},
         {500, 250, 500, 0, 0, 0}},
        {"a square", {{0, 0, 0}, {d, 0, 0}, {d, 0, d}, {0, 0, d}}, {250, 250, 250, 250}},
        {"turns of 150, 162 and 170 degrees",
         {{0, 0, 0},
          {d, 0, 0},
          {d + d * std::cos(kPi * 150 / 180), 0, d * std::sin(kPi * 150 / 180)},
          {0, 0, 5 * d}},
         {83, 0, 0, 0}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        CCarAIPath path;
        path.SetPoints(test.points);
        ASSERT_EQ(path.GetLimits().size(), test.points.size());
        EXPECT_EQ(path.GetTarget(), 1);
        for (size_t i = 0; i < test.limits.size(); ++i) {
            if (test.limits[i] != 0) {
                EXPECT_EQ(path.GetLimits()[i], test.limits[i]) << "point " << i;
            }
        }
    }
    for (const float degrees : {162.0f, 170.0f, 179.9f, 180.0f}) {
        SCOPED_TRACE(degrees);
        const float turn = degrees * kPi / 180.0f;
        CCarAIPath path;
        path.SetPoints({{0, 0, 0}, {d, 0, 0}, {d + d * std::cos(turn), 0, d * std::sin(turn)}});
        EXPECT_EQ(path.GetLimits()[0], 50);
    }
}

TEST(CarAIPath, TheTargetMovesOnOnceAroundAtMostEvenWithEveryPointNear) {
    CCarAIPath path;
    path.SetPoints({{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}});
    const SCarPathAdvance loop = path.Advance({20, 0, 20}, true);
    EXPECT_TRUE(loop.reachedLast);
    EXPECT_TRUE(loop.stop) << "it came round to the start";
    EXPECT_EQ(path.GetTarget(), 1) << "four moves: once round";

    CCarAIPath chase;
    chase.SetPoints({{0, 0, 0}, {40, 0, 0}, {40, 0, 40}, {0, 0, 40}});
    const SCarPathAdvance chased = chase.Advance({20, 0, 20}, false);
    EXPECT_TRUE(chased.chase);
    EXPECT_EQ(chase.GetTarget(), 3) << "without a first waypoint it stops at the last point";
}

TEST(CarAIPath, TheTargetMovesOnPastMostOfItsSegmentOrNearItsPoint) {
    const struct {
        vector3df car;
        int32_t target;
    } cases[] = {
        {{100, 0, 0}, 1},   // early on the segment
        {{800, 0, 0}, 1},   // 0.8 of the way is not past it
        {{801, 0, 500}, 2}, // past 0.8, off to the side
        {{950, 0, 0}, 2},   // near the point
        {{1000, 0, 1000}, 2},  // past its segment, halfway along the next
        {{1000, 0, 1950}, 3},
    };
    for (const auto& test : cases) {
        CCarAIPath path;
        path.SetPoints({{0, 0, 0}, {1000, 0, 0}, {1000, 0, 2000}, {0, 0, 2000}});
        path.Advance(test.car, true);
        EXPECT_EQ(path.GetTarget(), test.target) << test.car.X << ", " << test.car.Z;
    }
}

// A car of the car AI in the zone, with the path's waypoints from id 100 on.
class CarAITest : public CarWorldTest {
protected:
    void SetUp() override {
        CarWorldTest::SetUp();
        global.AddReceiver(CCarAIComponent::kLastPointEvent, &events);
        global.Update();
    }
    CCarAIComponent& MakeDriver(const std::vector<vector3df>& path, const vector3df& start, float heading,
                                int32_t firstWaypoint = 100) {
        AddChain(100, path, false);
        CCarPhysicsComponent& car = MakeCar(7, start, heading);
        auto* ai = AddComponent<CCarAIComponent>(*car.GetOwner(), CCarAIComponent::kTypeId, &Keep(CComponentCarAI{}));
        auto* config = new CComponentCarAI_Config;
        config->startWaypointId = firstWaypoint;
        ai->SetConfiguration(config, true, zone);
        ai->Init();
        return *ai;
    }
    CCarPhysicsComponent& CarOf(const CCarAIComponent& ai) const {
        return *static_cast<CCarPhysicsComponent*>(ai.GetOwner()->GetComponent(CCarPhysicsComponent::kTypeId));
    }
    int LastPointEvents() {
        global.Update();
        return static_cast<int>(std::count(events.ids.begin(), events.ids.end(), CCarAIComponent::kLastPointEvent));
    }

    tests::EventLog events;
};

TEST_F(CarAITest, ThePathIsTheWaypointChainInTheCarFrame) {
    CCarAIComponent& ai = MakeDriver({{0, 1000, 5}, {1000, 1000, 7}, {1000, 3000, 9}}, {0, 0, 0}, 0.0f);
    EXPECT_EQ(ai.GetPath().GetPoints(),
              (std::vector<vector3df>{{0, 5, 1000}, {1000, 7, 1000}, {1000, 9, 3000}}));
    EXPECT_EQ(ai.GetStartWaypoint(), 100);
    // An unknown waypoint keeps the points and forgets the first waypoint.
    Command(*ai.GetOwner(), "SetPath", {paramData{55}});
    EXPECT_EQ(ai.GetPath().GetPointCount(), 3u);
    EXPECT_EQ(ai.GetState(), CCarAIComponent::STATE_WAITING);
}

TEST_F(CarAITest, AChainThatLoopsBackIsTakenOnce) {
    AddChain(300, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}}, true);
    CCarAIComponent& ai = MakeDriver({{0, 2000, 0}, {1000, 2000, 0}}, {0, 0, 0}, 0.0f, 300);
    EXPECT_EQ(ai.GetPath().GetPointCount(), 3u);
}

TEST_F(CarAITest, TheLastPointPostsItsEventOnceAndTheStartStopsTheCar) {
    // A short loop the car is near the end of.
    CCarAIComponent& ai =
        MakeDriver({{0, 0, 0}, {0, 3000, 0}, {0, 6000, 0}, {3000, 6000, 0}}, {3000, 5950, 0}, 90.0f);
    CCarPhysicsComponent& car = CarOf(ai);
    Run(*ai.GetOwner(), 1);
    EXPECT_EQ(ai.GetState(), CCarAIComponent::STATE_DRIVING);
    EXPECT_TRUE(ai.GetOwner()->KeepsZoneActive());
    EXPECT_EQ(LastPointEvents(), 0);
    // Nearly through the segment to point 2: on to the last point, and past it to the start.
    ai.GetPath().SetTarget(2);
    Run(*ai.GetOwner(), 1);
    EXPECT_EQ(LastPointEvents(), 1);
    EXPECT_TRUE(ai.IsStopped()) << "next after the last is the start";
    EXPECT_FALSE(ai.GetOwner()->KeepsZoneActive());
    Run(*ai.GetOwner(), 10);
    EXPECT_EQ(LastPointEvents(), 1) << "once";
    EXPECT_EQ(car.GetDriveFlags(), 0x2u) << "a stopped car brakes";
    EXPECT_EQ(ai.GetSteering(), 0.0f);
}

TEST_F(CarAITest, InReverseTheTargetStays) {
    CCarAIComponent& ai = MakeDriver({{0, 0, 0}, {0, 100, 0}, {0, 200, 0}, {0, 300, 0}}, {0, 90, 0}, 0.0f);
    CCarPhysicsComponent& car = CarOf(ai);
    Run(*ai.GetOwner(), 1);
    car.Simulation().GetDrive().GetState().gear = 0;
    ai.Update(33);
    EXPECT_EQ(ai.GetPath().GetTarget(), 1);
    car.Simulation().GetDrive().GetState().gear = 1;
    ai.Update(33);
    EXPECT_NE(ai.GetPath().GetTarget(), 1);
}

TEST_F(CarAITest, TheSavedStateRebuildsThePathAndChecksItsTarget) {
    CCarAIComponent& ai = MakeDriver({{0, 0, 0}, {0, 3000, 0}, {3000, 3000, 0}}, {0, 0, 0}, 0.0f);
    ai.SetCruiseSpeed(40.0f);
    ai.SetAcceleration(0.5f);
    ai.GetPath().SetTarget(2);
    CDataStream stream(64);
    ai.SaveState(stream);
    ai.Reset();
    ai.GetPath().SetTarget(0);
    CDataStream reader(stream.GetData(), stream.GetSize(), false);
    ai.LoadState(reader);
    EXPECT_EQ(ai.GetPath().GetTarget(), 2);
    EXPECT_EQ(ai.GetCruiseSpeed(), 40.0f);
    EXPECT_EQ(ai.GetAcceleration(), 0.5f);
    EXPECT_EQ(ai.GetBraking(), 1.0f);

    // A target beyond the points, then a record cut short.
    CDataStream bad(64);
    bad.WriteInt(100);
    bad.WriteInt(9);
    bad.WriteByte(0);
    bad.WriteFloat(-1.0f);
    bad.WriteFloat(1.0f);
    bad.WriteFloat(1.0f);
    CDataStream badReader(bad.GetData(), bad.GetSize(), false);
    ai.LoadState(badReader);
    EXPECT_EQ(ai.GetPath().GetTarget(), 1);
    CDataStream cut(stream.GetData(), stream.GetSize() - 1, false);
    ai.LoadState(cut);
    EXPECT_EQ(ai.GetCruiseSpeed(), -1.0f) << "unchanged";
}

TEST_F(CarAITest, ThePathsZoneGoingLeavesTheCarItsPoints) {
    auto* far = new CZone;
    far->SetId(9);
    level.GetZoneManager()->AddZone(far);
    for (int32_t i = 0; i < 3; ++i) {
        auto* waypoint = new CWayPointObject(200 + i, {1000.0f * static_cast<float>(i), 0.0f, 0.0f});
        waypoint->SetNextId(i < 2 ? 201 + i : -1);
        far->AddWaypoint(waypoint);
    }
    for (const TWayPoint& entry : far->GetWaypoints()) {
        entry.waypoint->Init(far);
    }
    CCarAIComponent& ai = MakeDriver({{0, 0, 0}, {0, 100, 0}}, {0, 0, 0}, 0.0f, 200);
    ASSERT_EQ(ai.GetPath().GetPointCount(), 3u);
    level.GetZoneManager()->ForgetZone(far);
    delete far;
    Run(*ai.GetOwner(), 5);
    EXPECT_EQ(ai.GetPath().GetPointCount(), 3u);
}

// A gun (template 80) and a gunner (81) that an armed car takes from their pools.
class ArmedCarTest : public CarAITest {
protected:
    void SetUp() override {
        CarAITest::SetUp();
        CObjectLibraryWriter writer;
        writer.AddTemplate(80).Add(CComponentBase{}, true);
        writer.AddTemplate(81).Add(CComponentBase{}, true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    void TearDown() override {
        level.GetZoneManager()->Clear();
        level.DestroyPools();
        CarAITest::TearDown();
    }
    CCarAIComponent& MakeArmedCar() {
        AddChain(100, {{0, 0, 0}, {0, 3000, 0}}, false);
        CCarPhysicsComponent& car = MakeCar(7, {0, 0, 0}, 0.0f);
        mount = vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(-1));
        mount->setName("gun_mount");
        car.GetOwner()->GetSceneNode()->addChild(mount);
        CComponentCarAI& data = Keep(CComponentCarAI{});
        data.gunTemplateId = 80;
        data.gunnerTemplateId = 81;
        data.mountNodeName = "gun_mount";
        auto* ai = AddComponent<CCarAIComponent>(*car.GetOwner(), CCarAIComponent::kTypeId, &data);
        auto* config = new CComponentCarAI_Config;
        config->startWaypointId = 100;
        config->armed = true;
        ai->SetConfiguration(config, true, zone);
        car.GetOwner()->SetActive(true);
        ai->Init();
        return *ai;
    }

    std::unique_ptr<CGameObjectManager> library;
    vantor::Ptr<vantor::scene::ISceneNode> mount;
};

TEST_F(ArmedCarTest, TheCrewComesFromItsPoolsRidesTheMountAndGoesBackWithTheCarsNode) {
    CCarAIComponent& ai = MakeArmedCar();
    CGameObject& car = *ai.GetOwner();
    EXPECT_EQ(car.GetTeam() & 0x7F, CCarAIComponent::kCrewTeam);
    ai.OnSceneNodeLoaded();
    CGameObject* gun = ai.GetGun();
    CGameObject* gunner = ai.GetGunner();
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gunner, nullptr);
    EXPECT_EQ(gun->GetTemplateId(), 80);
    EXPECT_EQ(gunner->GetTemplateId(), 81);
    EXPECT_EQ(gun->GetParentObject(), &car);
    for (CGameObject* crew : {gun, gunner}) {
        EXPECT_EQ(crew->GetZone(), car.GetZone());
        EXPECT_TRUE(crew->IsActive());
        EXPECT_NE(crew->GetId(), car.GetId());
    }
    ai.OnSceneNodeLoaded();
    EXPECT_EQ(ai.GetGun(), gun) << "one crew";

    // Hidden and shown again.
    bool shown = false;
    car.SendMessage(CGameObject::MSG_VISIBILITY, &shown);
    EXPECT_FALSE(gun->IsActive());
    EXPECT_FALSE(car.KeepsZoneActive());
    shown = true;
    car.SendMessage(CGameObject::MSG_VISIBILITY, &shown);
    EXPECT_TRUE(gunner->IsActive());

    ai.OnSceneNodeUnloaded();
    EXPECT_EQ(ai.GetGun(), nullptr);
    EXPECT_EQ(ai.GetGunner(), nullptr);
    EXPECT_EQ(level.FindObjectPool(80)->GetInUseCount(), 0);
    EXPECT_EQ(level.FindObjectPool(81)->GetInUseCount(), 0);
}

TEST_F(ArmedCarTest, TheCarsDeathStopsItAndHidesItsModel) {
    CCarAIComponent& ai = MakeArmedCar();
    ai.OnSceneNodeLoaded();
    Run(*ai.GetOwner(), 2);
    EXPECT_FALSE(ai.IsStopped());
    ai.OnMessage(CHealthComponent::kMessageDied, nullptr);
    EXPECT_TRUE(ai.IsStopped());
    EXPECT_TRUE(ai.IsStoppedByNavigation());
    EXPECT_FALSE(ai.GetOwner()->KeepsZoneActive());
    ai.OnMessage(CHealthComponent::kMessageDead, nullptr);
    EXPECT_FALSE(ai.GetOwner()->IsActive());
}

TEST_F(CarAITest, ACarDrivesRoundASquareAndStopsWhenItsTargetComesBackToTheStart) {
    // A square of 40 m a side, driven anticlockwise seen from above, at the script's 30 km/h.
    const float side = 4000.0f;
    CCarAIComponent& ai = MakeDriver({{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}}, {-1000, 0, 0}, -90.0f);
    CCarPhysicsComponent& car = CarOf(ai);
    ai.SetCruiseSpeed(30.0f);
    // How far the car is from the square's sides.
    const auto offRoad = [side](const vector3df& p) {
        const float x = std::clamp(p.X, 0.0f, side);
        const float y = std::clamp(p.Y, 0.0f, side);
        const bool within = p.X > 0.0f && p.X < side && p.Y > 0.0f && p.Y < side;
        return within ? std::min({p.X, side - p.X, p.Y, side - p.Y}) : std::hypot(p.X - x, p.Y - y);
    };
    float worst = 0.0f;
    float fastest = 0.0f;
    bool onTheSquare = false;
    // 60 s of 33 ms frames.
    for (int frame = 0; frame < 1818; ++frame) {
        Run(*ai.GetOwner(), 1);
        const vector3df p = ai.GetOwner()->GetPosition();
        // From its first point on (the car starts 10 m before it).
        onTheSquare = onTheSquare || p.X >= 0.0f;
        if (onTheSquare) {
            worst = std::max(worst, offRoad(p));
        }
        fastest = std::max(fastest, car.GetSpeed());
    }
    EXPECT_TRUE(ai.IsStopped());
    EXPECT_EQ(LastPointEvents(), 1);
    EXPECT_GT(fastest, 25.0f);
    EXPECT_LT(fastest, 33.0f) << "the script's speed cap holds";
    // The car heads for a point a fifth of the way along the side after its target, which cuts every corner
    // (here by 8 m / sqrt 2, and a little more as it swings out of the turn); it never strays further.
    EXPECT_LT(worst, 700.0f);
    EXPECT_LT(std::fabs(car.GetSpeed()), 0.5f) << "it stands";
    // The target comes back to the first point from 0.8 of the way to the last one: the car stops by it.
    const vector3df stop = ai.GetOwner()->GetPosition();
    EXPECT_LT(std::hypot(stop.X, stop.Y - side), 1500.0f) << stop.X << ", " << stop.Y;
}

} // namespace

// The air navigation component over voxel spaces, in 33 ms frames: its query from the pool through the scene
// node's life, planning from inside and outside every space, flying round a wall to arrival with one stop
// message, the acceleration limit, two flyers on a head-on course keeping apart, turns the short way and their
// commands for the peers, root motion, and planning again without allocating.
#include "Navigation/AirNavigationComponent.h"
#include "Player/CTargetableComponent.h"

#include "AI/CAIController.h"
#include "Anim/CAnimationComponent.h"
#include "Level/CZone.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CNavSpaceQuery.h"
#include "Objects/Records/CComponentAirNavigation.h"

#include "NavSpaceShapes.h"
#include "tests/src/Multiplayer/QueuedNpcCommands.h"
#include "tests/src/Multiplayer/HostedSession.h"
#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using vantor::core::aabbox3df;
using vantor::core::vector3df;

// Flies components through small voxel spaces and checks their plans, motion, facing and messages.
// One fixture holds two zones, one with a walled space and one without any, and a single set of
// tuning values that the flyers share. A flyer must be initialised and have its scene node loaded
// before it can plan, and a planned path is flown only after StartMotion. Tests then step all
// objects frame by frame until a condition holds, or update one component directly where the exact
// time matters.
constexpr int kFlightFrameMs = 33;

// Counts the stops (message 5) it hears.
class FlightStopCounter : public IComponent {
public:
    FlightStopCounter() : IComponent(nullptr) {}
    void Update(int) override {}
    int32_t GetTypeId() const override { return 95; }
    // The comparison adds 1 for a stop and 0 for other messages, so the count is not disturbed by
    // them.
    void OnMessage(int message, void*) override { stops += message == AirNavigationComponent::kMessageStopped; }
    int stops = 0;
};

class AirNavigationTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        for (CZone* made : {&zone, &bare}) {
            made->SetId(made == &zone ? 4 : 5);
            level.GetZoneManager()->AddZone(made);
        }
        // The space spans z 0 to 3 and has a wall from x = 5 whose gap lies above y = 8, so a
        // flight from x 1.5 to 8.5 has to go up and round.
        zone.SetNavSpace(spaceshapes::WalledGap().BuildSpace());
        data.turnRate = 90.0f;
        data.curveFactor = 0.2f;
        // This becomes the base acceleration; while a flyer avoids another it is multiplied by the
        // factor on the next line, so 12 becomes 24.
        data.steeringAcceleration = 12.0f;
        data.avoidAccelFactor = 2.0f;
        data.detectMargin = 1.5f;
        data.avoidMargin = 2.0f;
        data.avoidStrength = 12.0f;
        data.avoidTimeOffset = 0.5f;
        data.avoidHorizon = 2;
        ai = std::make_unique<CAIController>();
    }
    void TearDown() override {
        // The objects leave their zones before the AI controller and the world go.
        for (auto& object : objects) {
            object->SetZone(nullptr);
        }
        ai.reset();
        ComponentWorldTest::TearDown();
    }

    // A flyer in the zone at the position, its behaviours initialised, active and its node loaded.
    AirNavigationComponent& Flyer(const vector3df& position, CZone* in = nullptr) {
        CZone* home = in != nullptr ? in : &zone;
        CGameObject& object = MakeObject(7);
        object.SetZone(home);
        object.SetPosition(position);
        // The component gets the address of the fixture's record, so a value a test wants changed
        // has to be set before the flyer is made.
        auto* navigation = AddComponent<AirNavigationComponent>(object, COMPONENT_AIR_NAVIGATION, &data);
        object.Init(home);
        object.SetActive(true);
        // Loading the node takes the query from the pool. Without it MoveTo returns false, even in
        // a zone that has a space.
        object.LoadSceneNode();
        // All flyers report to the same counter, so with two of them it holds the sum of their
        // stops.
        navigation->AddListener(&stops);
        navigation->SetSpeed(3.0f);
        return *navigation;
    }
    // Frames of 33 ms for every object until the condition holds; the frames flown, or -1.
    int Fly(int frames, const std::function<bool()>& done, const std::function<void()>& each = {}) {
        // Each frame updates every object, then calls the observer, then tests the condition, so
        // the observer also sees the frame in which the condition comes true. A condition that is
        // never true simply flies all the frames and gives -1.
        for (int frame = 1; frame <= frames; ++frame) {
            for (auto& object : objects) {
                object->Update(kFlightFrameMs);
            }
            if (each) {
                each();
            }
            if (done()) {
                return frame;
            }
        }
        return -1;
    }

    CZone& zone = *new CZone;
    // A zone without a space
    CZone& bare = *new CZone;
    CComponentAirNavigation data;
    std::unique_ptr<CAIController> ai;
    FlightStopCounter stops;
};

TEST_F(AirNavigationTest, TheQueryIsHeldWhileTheSceneNodeIsLoadedAndGoesBackToThePool) {
    CPool<CNavSpaceQuery>& pool = GetNavSpaceQueryPool();
    // Queries are compared with this starting count, not with a fixed number, as the pool is
    // shared beyond this test.
    const size_t free = pool.GetFreeCount();
    CGameObject& object = MakeObject(7);
    object.SetZone(&zone);
    object.SetRotation(0, 0, 45);
    auto* navigation = AddComponent<AirNavigationComponent>(object, COMPONENT_AIR_NAVIGATION, &data);
    object.Init(&zone);
    // Init takes the target angles from the owner's rotation, so a new flyer does not begin to
    // turn by itself.
    EXPECT_EQ(navigation->GetTargetAngles(), vector3df(0, 0, 45));
    EXPECT_EQ(navigation->GetBaseAcceleration(), 12.0f);
    EXPECT_EQ(navigation->GetQuery(), nullptr);
    // The zone has a space and the point can be reached; only the query is still lacking.
    EXPECT_FALSE(navigation->MoveTo({8.5f, 1.5f, 1.5f}, nullptr));

    object.LoadSceneNode();
    ASSERT_NE(navigation->GetQuery(), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), free - 1);
    // The owner is placed only now, after the node was loaded, and the plan starts from where it
    // stands at the call.
    object.SetPosition({1.5f, 1.5f, 1.5f});
    ASSERT_TRUE(navigation->MoveTo({8.5f, 1.5f, 1.5f}, nullptr));
    navigation->StartMotion();
    navigation->AddListener(&stops);
    // Disabling stops without a message and gives the query back; enabling takes one with an empty path.
    navigation->SetEnabled(false);
    EXPECT_FALSE(navigation->IsMoving());
    // The listener was added before the flyer was disabled, so a stop message would have been
    // counted.
    EXPECT_EQ(stops.stops, 0);
    EXPECT_EQ(navigation->GetQuery(), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), free);
    navigation->SetEnabled(true);
    ASSERT_NE(navigation->GetQuery(), nullptr);
    // The path planned before disabling must not come back with the new query.
    EXPECT_TRUE(navigation->GetQuery()->GetPath().IsEmpty());
    // Stopping while not moving says nothing.
    navigation->Stop();
    EXPECT_EQ(stops.stops, 0);
    // The component is destroyed while it holds a query, which also has to return it to the pool.
    objects.clear();
    EXPECT_EQ(pool.GetFreeCount(), free);
}

TEST_F(AirNavigationTest, PlanningNeedsASpaceAroundTheOwnerAndAReachablePoint) {
    AirNavigationComponent& outside = Flyer({1.5f, 1.5f, 1.5f}, &bare);
    vector3df out;
    // The zone passed in has a space, but the owner's own zone has none, and that alone makes
    // planning fail.
    EXPECT_FALSE(outside.MoveTo({8.5f, 1.5f, 1.5f}, &zone));
    EXPECT_FALSE(outside.SetDirectPath({1, 1, 1}, {2, 2, 2}, nullptr));
    EXPECT_FALSE(outside.ContinuePathTo({8.5f, 1.5f, 1.5f}, &zone, false));
    EXPECT_FALSE(outside.IsReachable({8.5f, 1.5f, 1.5f}, &zone));
    EXPECT_FALSE(outside.IsPointFree({1.5f, 1.5f, 1.5f}));
    EXPECT_FALSE(outside.ProjectOnNavSpace({1.5f, 1.5f, 9}, out));
    // A failed projection hands the point back as it was given.
    EXPECT_EQ(out, vector3df(1.5f, 1.5f, 9));
    // Naming the zone makes the projection work even for this owner: height 9 comes down to 3, the
    // top of the space.
    EXPECT_TRUE(outside.ProjectOnZoneNavSpace({1.5f, 1.5f, 9}, &zone, out));
    EXPECT_EQ(out, vector3df(1.5f, 1.5f, 3));
    EXPECT_FALSE(outside.GetPathEnd(out));
    EXPECT_EQ(outside.GetPathLength(), CNavSpaceQuery::kNoPathLength);

    AirNavigationComponent& inside = Flyer({1.5f, 1.5f, 1.5f});
    // Both points lie at the wall's x; at y 8.5 one is in the gap, at 7.5 the other is in the
    // wall.
    EXPECT_TRUE(inside.IsPointFree({5.5f, 8.5f, 1.5f}));
    EXPECT_FALSE(inside.IsPointFree({5.5f, 7.5f, 1.5f}));
    EXPECT_FALSE(inside.MoveTo({20, 1.5f, 1.5f}, nullptr)) << "outside the space";
    EXPECT_TRUE(inside.GetQuery()->GetPath().IsEmpty());
    ASSERT_TRUE(inside.MoveTo({8.5f, 1.5f, 1.5f}, nullptr));
    EXPECT_FALSE(inside.IsMoving()) << "planning does not start the motion";
    CZone* endZone = nullptr;
    ASSERT_TRUE(inside.GetPathEndZone(out, endZone));
    EXPECT_EQ(out, vector3df(8.5f, 1.5f, 1.5f));
    EXPECT_EQ(endZone, &zone);
    // The length is 7 across, 7 up to the gap at y 8.5 and 7 back down, which makes 21; it follows
    // the cells, as straight lines through the gap would be shorter.
    EXPECT_NEAR(inside.GetPathLength(), 21.0f, 1e-4f);
    EXPECT_NEAR(inside.GetRemainingLength(), 21.0f, 1e-4f);
    // A straight flight past the wall is not clear; the test ends on the wall's face.
    vector3df from(1.5f, 1.5f, 1.5f);
    // The start point and the zone are also results: the point moves to where the flight is
    // blocked, x = 5, and the zone is filled in.
    CZone* testZone = nullptr;
    EXPECT_FALSE(inside.IsPathClear(from, testZone, {8.5f, 1.5f, 1.5f}));
    EXPECT_EQ(from, vector3df(5, 1.5f, 1.5f));
    EXPECT_EQ(testZone, &zone);
    ASSERT_TRUE(inside.SetDirectPath({1.5f, 1.5f, 1.5f}, {3.5f, 1.5f, 1.5f}, nullptr));
    // A direct path replaces the planned one and reports length 0, not the 2 units between its
    // ends.
    EXPECT_EQ(inside.GetPathLength(), 0.0f);
}

TEST_F(AirNavigationTest, AFlyerGoesRoundTheWallAndStopsAtTheEndWithOneMessage) {
    AirNavigationComponent& flyer = Flyer({1.5f, 1.5f, 1.5f});
    const vector3df goal(8.5f, 2.0f, 1.5f);
    ASSERT_TRUE(flyer.MoveTo(goal, nullptr));
    flyer.StartMotion();
    CGameObject& owner = *flyer.GetOwner();
    float highest = 0.0f;
    bool armedBeforeTheEnd = false;
    const int frames = Fly(
        600, [&] { return !flyer.IsMoving(); },
        [&] {
            highest = std::max(highest, owner.GetPosition().Y);
            // The flag is gathered over the frames because arrival must be armed while the flyer
            // still moves; looking once after the stop could not show that.
            armedBeforeTheEnd = armedBeforeTheEnd || (flyer.IsArrivalArmed() && flyer.IsMoving());
        });
    ASSERT_GT(frames, 0) << "arrived";
    EXPECT_GT(highest, 8.0f) << "through the gap";
    EXPECT_TRUE(armedBeforeTheEnd);
    EXPECT_LT(owner.GetPosition().getDistanceFrom(goal), 0.3f);
    EXPECT_EQ(stops.stops, 1);
    EXPECT_EQ(flyer.GetVelocity(), vector3df());
    // Velocity is cleared by the stop, while the previous velocity still holds the last movement.
    EXPECT_GT(flyer.GetPrevVelocity().getLength(), 0.0f);
    // Turning to its flight, upright.
    EXPECT_NEAR(std::remainder(owner.GetRotation().X, 360.0f), 0.0f, 1e-3f);
    Fly(10, [] { return false; });
    EXPECT_EQ(stops.stops, 1) << "a stopped flyer says it once";
}

TEST_F(AirNavigationTest, TheVelocityChangesNoFasterThanTheAcceleration) {
    AirNavigationComponent& flyer = Flyer({1.5f, 1.5f, 1.5f});
    flyer.SetSpeed(5.0f);
    flyer.SetAcceleration(10.0f);
    ASSERT_TRUE(flyer.MoveTo({1.5f, 9.5f, 1.5f}, nullptr));
    flyer.StartMotion();
    flyer.Update(16);
    // One frame of 16 ms at acceleration 10 gives 0.16.
    EXPECT_NEAR(flyer.GetVelocity().getLength(), 0.16f, 1e-4f);
    // With the first frame this makes 32, or 0.512 s. The acceleration alone would give 5.12 by
    // then, so the speed limit of 5 is what holds it.
    for (int frame = 1; frame < 32; ++frame) {
        flyer.Update(16);
    }
    EXPECT_NEAR(flyer.GetVelocity().getLength(), 5.0f, 1e-3f) << "half a second from rest";
}

TEST_F(AirNavigationTest, TwoFlyersOnAHeadOnCourseKeepApart) {
    zone.SetNavSpace(NavSpaceBuilder({0, 0, 0}, 24, 24, 6, 1.0f).BuildSpace());
    // The closest the two come, with avoidance and without.
    const auto closest = [&](float strength) {
        // Set before the flyers of this run are made, as they read the shared record.
        data.avoidStrength = strength;
        AirNavigationComponent& west = Flyer({2, 12, 3});
        // The courses are 0.2 apart in y, so without steering the two pass at about that distance,
        // well under the 0.5 checked at the end.
        AirNavigationComponent& east = Flyer({22, 12.2f, 3});
        for (AirNavigationComponent* flyer : {&west, &east}) {
            flyer->SetSpeed(4.0f);
            ai->AddActiveEnemy(flyer->GetOwner());
        }
        EXPECT_TRUE(west.MoveTo({22, 12, 3}, nullptr));
        EXPECT_TRUE(east.MoveTo({2, 12.2f, 3}, nullptr));
        west.StartMotion();
        east.StartMotion();
        float nearest = 100.0f;
        bool avoided = false;
        // The 20 units take about 5 s at speed 4; 300 frames give nearly 10 s, which leaves time
        // for the way round.
        Fly(
            300, [&] { return !west.IsMoving() && !east.IsMoving(); },
            [&] {
                nearest =
                    std::min(nearest, west.GetOwner()->GetPosition().getDistanceFrom(east.GetOwner()->GetPosition()));
                if (west.IsAvoiding()) {
                    avoided = true;
                    EXPECT_EQ(west.GetAcceleration(), 2.0f * west.GetBaseAcceleration());
                }
            });
        // Expected in both runs: a strength of 0 takes away the push, but the flyer still enters
        // the avoiding state.
        EXPECT_TRUE(avoided);
        EXPECT_FALSE(west.IsMoving());
        EXPECT_FALSE(east.IsMoving());
        EXPECT_EQ(west.GetAcceleration(), west.GetBaseAcceleration()) << "back to the base once past";
        for (AirNavigationComponent* flyer : {&west, &east}) {
            // The flyers stay in the world until the test ends. Left active, the west flyer of the
            // first run would stand at (22, 12, 3), right beside the start of the next east flyer.
            ai->RemoveActiveEnemy(flyer->GetOwner());
            flyer->GetOwner()->SetActive(false);
        }
        return nearest;
    };
    const float without = closest(0.0f);
    const float with = closest(12.0f);
    EXPECT_LT(without, 0.5f);
    EXPECT_GT(with, 1.0f);
}

TEST_F(AirNavigationTest, TurnsTakeTheShortWayAndRootMotionMovesAlongTheFacing) {
    AirNavigationComponent& flyer = Flyer({1.5f, 1.5f, 1.5f});
    CGameObject& owner = *flyer.GetOwner();
    owner.SetRotation(0, 0, 170);
    const float radians = -170.0f * 3.14159265f / 180.0f;
    // Yaw 0 faces +y, so a yaw has the direction (-sin, cos); this one points to -170 degrees, the
    // same as 190. From 170 that is 20 degrees onward or 340 back.
    flyer.FaceDirection({-std::sin(radians), std::cos(radians), 0}, false);
    EXPECT_EQ(flyer.GetFacingMode(), AirNavigationComponent::kFacingEuler);
    flyer.Update(kFlightFrameMs);
    EXPECT_GT(owner.GetRotation().Z, 170.0f) << "through 180, not back through 0";
    Fly(10, [&] { return flyer.GetFacingMode() == AirNavigationComponent::kFacingIdle; });
    // The remainder treats 190 and -170 as the same angle, so the test does not depend on which
    // form the rotation is kept in.
    EXPECT_NEAR(std::remainder(owner.GetRotation().Z + 170.0f, 360.0f), 0.0f, 1e-3f);
    // Facing at once; a zero direction changes nothing.
    flyer.FaceDirection({1, 0, 0}, true);
    EXPECT_NEAR(std::remainder(owner.GetRotation().Z + 90.0f, 360.0f), 0.0f, 1e-3f);
    flyer.FaceDirection({0, 0, 0}, true);
    // A direction straight up has no part in the ground plane to turn towards, so it starts no
    // turn either.
    flyer.FaceDirection({0, 0, 1}, false);
    EXPECT_EQ(flyer.GetFacingMode(), AirNavigationComponent::kFacingIdle);

    // Facing +x, one unit of root motion forward moves the owner one unit along +x.
    SRootMotionInfo motion{kFlightFrameMs, {0, 1, 0}, {}, {}};
    // The motion is given in the owner's own axes, where forward is +y; at yaw -90 this becomes
    // +x, from 1.5 to 2.5.
    flyer.OnRootMotion(CAnimationComponent::kMessageRootMotion, &motion);
    EXPECT_NEAR(owner.GetPosition().X, 2.5f, 1e-4f);
    EXPECT_NEAR(owner.GetPosition().Y, 1.5f, 1e-4f);

    // A networked NPC tells the peers each facing: -1 at once, 0 at the turn rate; nothing to face, nothing told.
    tests::HostedSession manager(true);
    owner.AddComponent(new CTargetableComponent(&owner));
    manager.RegisterNetObject(&owner);
    flyer.FaceDirection({0, 1, 0}, true);
    flyer.FaceDirection({0, -1, 2}, false);
    flyer.FaceDirection({0, 0, 0}, true);
    const std::vector<tests::QueuedNpcCommand> commands = tests::QueuedNpcCommands(manager);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].type, AirNavigationComponent::kNpcCommandFace);
    EXPECT_EQ(commands[0].parameters.i1, -1);
    EXPECT_EQ(commands[1].parameters.i1, 0);
    // The direction travels as it was given, with its height and not scaled to length 1.
    EXPECT_EQ(commands[1].parameters.A.Z, 2.0f);
}

TEST_F(AirNavigationTest, PlanningAgainAllocatesNothing) {
    AirNavigationComponent& flyer = Flyer({1.5f, 1.5f, 1.5f});
    const auto plan = [&] {
        const bool planned = flyer.MoveTo({8.5f, 1.5f, 1.5f}, nullptr);
        flyer.StartMotion();
        // One update is part of the measured work, so starting the motion and the first steering
        // step must not allocate either.
        flyer.Update(kFlightFrameMs);
        return planned;
    };
    // The first plan may allocate while its buffers grow; only the second one is measured and has
    // to reuse them.
    ASSERT_TRUE(plan());
    const std::uint64_t before = tests::CountedAllocations();
    ASSERT_TRUE(plan());
    EXPECT_EQ(tests::CountedAllocations() - before, 0u);
}

} // namespace

#include "AI/CActorComponent.h"
#include "AI/TMovementOrder.h"
#include "Level/CWayPointObject.h"
#include "Math/GameRandom.h"

#include "ActorTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using vantor::core::vector3df;

namespace tests {
namespace {

using ActorMovementTest = ActorWorldTest;

// Calls back when the navigation it listens to stops.
class StopProbe : public IComponent {
public:
    explicit StopProbe(std::function<bool()> onStop) : IComponent(nullptr), m_onStop(std::move(onStop)) {}
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return 151; }
    void OnMessage(int message, void* /*parameter*/) override {
        if (message == AirNavigationComponent::kMessageStopped) {
            m_onStop();
        }
    }

private:
    std::function<bool()> m_onStop;
};

TMovementOrder Order(uint8_t type, CGameObject* target = nullptr, float range = 0.0f) {
    TMovementOrder order(type);
    order.SetTarget(target);
    order.SetRange(range);
    order.SetSpeed(3.0f);
    order.SetAcceleration(2.0f);
    return order;
}

TEST_F(ActorMovementTest, PushingReplacesTheOrderAndTheQueriesFollowIt) {
    CActorComponent& actor = MakeActor({0.0f, -20.0f, 5.0f});
    EXPECT_FALSE(actor.HasPendingMovementOrder());
    actor.PushMovementOrder(Order(TMovementOrder::MOVE_IN_TARGET_RANGE, player, 10.0f));
    EXPECT_TRUE(actor.HasPendingMovementOrder());
    EXPECT_TRUE(actor.HasMovementOrder(TMovementOrder::MOVE_IN_TARGET_RANGE));
    EXPECT_EQ(navigation->GetBaseAcceleration(), 2.0f) << "the order's acc";
    EXPECT_FALSE(actor.IsExecutingMovementOrder(0)) << "not started";
    actor.Update(16);
    EXPECT_TRUE(actor.IsExecutingMovementOrder(0));
    EXPECT_TRUE(actor.IsExecutingMovementOrder(TMovementOrder::MOVE_IN_TARGET_RANGE));
    EXPECT_FALSE(actor.IsExecutingMovementOrder(TMovementOrder::PATROL));
    // The navigation stopping ends every order but circling.
    EXPECT_TRUE(navigation->IsMoving());
    navigation->Stop();
    EXPECT_FALSE(actor.HasPendingMovementOrder());
}

TEST_F(ActorMovementTest, OutsideTheRangeTheStraightCandidateComesFirstWithoutTheSpaceTest) {
    // The straight candidate (0, 0, 0) lies in a closed cell, outside the free space; it is taken all the
    // same. The second actor's, (1.64, 0.14, 0), lies in rock that no plan reaches.
    SetNavSpace(OpenSpace().SetCell(64, 64, 0, CNavSpace::kClosed).SetCell(65, 64, 0, CNavSpace::kSolid));
    CActorComponent& actor = MakeActor({0.0f, -20.0f, 0.0f});
    actor.PushMovementOrder(Order(TMovementOrder::MOVE_IN_TARGET_RANGE, player, 10.0f));
    actor.Update(16);
    ASSERT_TRUE(PathEnd());
    EXPECT_NEAR(PathEnd()->Y, 0.0f, 1e-4f);
    EXPECT_NE(actor.GetReservedPosition(), 0);
    EXPECT_TRUE(actor.GetMovementOrder().IsStarted());
    EXPECT_TRUE(navigation->IsMoving());

    // A refused plan is not retried in the same step (the turned candidates, in open air, would be
    // planned), and nothing is reserved for it.
    CActorComponent& other = MakeActor({5.0f, -20.0f, 0.0f});
    other.PushMovementOrder(Order(TMovementOrder::MOVE_IN_TARGET_RANGE, player, 10.0f));
    other.Update(16);
    EXPECT_FALSE(PathEnd());
    EXPECT_EQ(other.GetReservedPosition(), 0);
    EXPECT_FALSE(other.GetMovementOrder().IsStarted());
}

TEST_F(ActorMovementTest, InsideTheRangeATurnedCandidateInSpaceComesFirst) {
    CActorComponent& actor = MakeActor({0.0f, 5.0f, 0.0f});
    TMovementOrder order = Order(TMovementOrder::MOVE_IN_TARGET_RANGE, player, 10.0f);
    order.SetReevaluationIdle(100);
    actor.PushMovementOrder(order);
    // Not started and inside: no idle reevaluation due yet, so the actor stays where it is unless its
    // spot is taken or blind; its spot is free and sees the player, so nothing is planned.
    actor.Update(16);
    EXPECT_FALSE(PathEnd());
}

TEST_F(ActorMovementTest, WayPointOrdersPlanUntilAcceptedAndTheReservationFollows) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 0.0f});
    CWayPointObject waypoint(7, {20.0f, 0.0f, 5.0f});
    TMovementOrder order = Order(TMovementOrder::MOVE_IN_WAY_POINT);
    order.waypoint = &waypoint;
    // Inside rock, the waypoint cannot be reached.
    SetNavSpace(OpenSpace().Fill(vantor::core::aabbox3df({18, -2, 3}, {23, 3, 8}), CNavSpace::kSolid));
    actor.PushMovementOrder(order);
    actor.Update(16);
    actor.Update(16);
    EXPECT_FALSE(PathEnd());
    EXPECT_EQ(actor.GetReservedPosition(), 0);
    EXPECT_FALSE(actor.GetMovementOrder().IsStarted());
    SetNavSpace(OpenSpace());
    actor.Update(16);
    ASSERT_TRUE(PathEnd());
    EXPECT_EQ(*PathEnd(), waypoint.GetPosition());
    const int32_t reserved = actor.GetReservedPosition();
    EXPECT_NE(reserved, 0);
    EXPECT_TRUE(navigation->IsMoving());
    actor.Update(16);
    EXPECT_EQ(actor.GetReservedPosition(), reserved) << "started: no new plan";
}

TEST_F(ActorMovementTest, LeavingMoveToObjectFacesAlongTheObject) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 0.0f});
    CGameObject& post = MakeObject(9);
    post.SetPosition({10.0f, 0.0f, 0.0f});
    post.SetRotation(0.0f, 0.0f, 90.0f);
    TMovementOrder order = Order(TMovementOrder::MOVE_TO_OBJECT);
    order.SetObject(&post);
    actor.PushMovementOrder(order);
    actor.Update(16);
    EXPECT_TRUE(navigation->UsesApproachDirection());
    EXPECT_EQ(navigation->GetApproachDirection(), post.GetForwardAxis());
    actor.CancelAllMovementOrders();
    // Turning to face along the post, (-1, 0, 0): a yaw of 90 degrees.
    EXPECT_EQ(navigation->GetFacingMode(), AirNavigationComponent::kFacingEuler);
    EXPECT_NEAR(std::remainder(navigation->GetTargetAngles().Z - 90.0f, 360.0f), 0.0f, 1e-3f);
    EXPECT_FALSE(navigation->GetFaceMovement());
    EXPECT_FALSE(navigation->IsUpright());
}

TEST_F(ActorMovementTest, APatrolWithoutAPatrolPointEndsInItsFirstStep) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 0.0f});
    actor.PushMovementOrder(Order(TMovementOrder::PATROL));
    actor.Update(16);
    EXPECT_FALSE(actor.HasPendingMovementOrder());
}

TEST_F(ActorMovementTest, DivingNearerThanTheRangeIsCancelledAndFartherPlansTheApproach) {
    CActorComponent& near = MakeActor({0.0f, 5.0f, 0.0f});
    near.PushMovementOrder(Order(TMovementOrder::DIVE_ATTACK, player, 10.0f));
    EXPECT_FALSE(near.HasPendingMovementOrder());

    // In open air the dive flies straight at the target: a direct step, nothing reserved.
    CActorComponent& open = MakeActor({20.0f, -30.0f, 0.0f});
    open.PushMovementOrder(Order(TMovementOrder::DIVE_ATTACK, player, 10.0f));
    ASSERT_TRUE(open.HasPendingMovementOrder());
    EXPECT_EQ(open.GetOrderPhase(), 0);
    EXPECT_EQ(PathEnd(), player->GetPosition());
    EXPECT_EQ(navigation->GetQuery()->GetPath().Get(navigation->GetQuery()->GetCurrentStep()).stepFlags,
              CNavSpaceQuery::kStepDirect);
    EXPECT_EQ(open.GetReservedPosition(), 0);

    // A wall between: the point short of the target is planned round it.
    SetNavSpace(OpenSpace().Fill(vantor::core::aabbox3df({-8, -16, 0}, {8, -15, 10}), CNavSpace::kSolid));
    CActorComponent& far = MakeActor({0.0f, -30.0f, 0.0f});
    far.PushMovementOrder(Order(TMovementOrder::DIVE_ATTACK, player, 10.0f));
    ASSERT_TRUE(far.HasPendingMovementOrder());
    EXPECT_EQ(far.GetOrderPhase(), 1);
    ASSERT_TRUE(PathEnd());
    EXPECT_NEAR(PathEnd()->Y, 0.0f, 1e-4f);
    EXPECT_NE(far.GetReservedPosition(), 0);
    // Leaving the dive releases the reservation.
    far.CancelAllMovementOrders();
    EXPECT_EQ(far.GetReservedPosition(), 0);

    CActorComponent& targetless = MakeActor({0.0f, -60.0f, 0.0f});
    targetless.PushMovementOrder(Order(TMovementOrder::DIVE_ATTACK));
    EXPECT_FALSE(targetless.HasPendingMovementOrder());
}

TEST_F(ActorMovementTest, EvadingPlaysItsStateAndEndsWhenTheStateIsLeft) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 0.0f});
    TMovementOrder none = Order(TMovementOrder::EVADE);
    none.SetAnimState(-1);
    actor.PushMovementOrder(none);
    actor.Update(16);
    EXPECT_FALSE(actor.HasPendingMovementOrder());

    TMovementOrder evade = Order(TMovementOrder::EVADE);
    evade.SetAnimState(ROW_AIM);
    actor.PushMovementOrder(evade);
    actor.Update(16);
    EXPECT_EQ(stateSet->GetCurrentState(0), ROW_AIM);
    EXPECT_TRUE(actor.IsExecutingMovementOrder(TMovementOrder::EVADE));
    EXPECT_NE(actor.GetReservedPosition(), 0);
    stateSet->SetState(0, ROW_IDLE, 0, -1);
    actor.Update(16);
    EXPECT_FALSE(actor.HasPendingMovementOrder());
}

TEST_F(ActorMovementTest, EvadingNeedsTheStateAFreeEndInSpaceAndNoWall) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 10.0f});
    EXPECT_FALSE(actor.CanEvade("Nowhere"));
    EXPECT_TRUE(actor.CanEvade("Aim"));
    SetNavSpace(NavSpaceBuilder({50.0f, 50.0f, 50.0f}, 10, 10, 10, 1.0f));
    EXPECT_FALSE(actor.CanEvade("Aim"));
    SetNavSpace(OpenSpace());
    // Another actor reserved the end point.
    CActorComponent& other = MakeActor({30.0f, 0.0f, 10.0f});
    ai->ReservePosition({0.0f, 0.0f, 10.0f}, other.GetOwner(), 1.0f);
    EXPECT_FALSE(actor.CanEvade("Aim"));
}

TEST_F(ActorMovementTest, FiringPositionsRotateThroughTheTableForActorsOfOneFrame) {
    // Both actors lie straight behind the target, bearing 180: yaw 90 lies off +x, yaw 180 beyond the target.
    TMovementOrder order = Order(TMovementOrder::CHOOSE_LINE_OF_FIRE, player, 10.0f);
    order.directionYaw = {0.0f, 90.0f, 180.0f};
    order.directionForward = {5.0f};
    CActorComponent& first = MakeActor({0.0f, -10.0f, 0.0f});
    AirNavigationComponent* firstNavigation = navigation;
    CActorComponent& second = MakeActor({0.0f, -20.0f, 0.0f});
    first.PushMovementOrder(order);
    second.PushMovementOrder(order);
    first.Update(16);
    second.Update(16);
    vector3df a;
    vector3df b;
    ASSERT_TRUE(firstNavigation->GetPathEnd(a));
    ASSERT_TRUE(navigation->GetPathEnd(b));
    EXPECT_NEAR(a.X, 15.0f, 1e-3f);
    EXPECT_NEAR(a.Y, 10.0f, 1e-3f);
    EXPECT_NEAR(b.X, 0.0f, 1e-3f);
    EXPECT_NEAR(b.Y, 25.0f, 1e-3f);
    EXPECT_TRUE(first.IsExecutingMovementOrder(TMovementOrder::CHOOSE_LINE_OF_FIRE));
    // Planned right after a stop: the speed comes from the clamp of the current speed.
    EXPECT_EQ(firstNavigation->GetBaseAcceleration(), 0.01f);
}

TEST_F(ActorMovementTest, ScramblingSwapsThirtyTimesFromTheGamesGenerator) {
    TMovementOrder order = Order(TMovementOrder::CHOOSE_LINE_OF_FIRE, player, 10.0f);
    order.directionYaw = {0.0f, 90.0f, 180.0f, 270.0f};
    order.directionForward = {5.0f};
    order.SetScrambleDirections(true);
    CActorComponent& actor = MakeActor({0.0f, -10.0f, 0.0f});
    actor.PushMovementOrder(order);
    SetRandomSeed(99);
    actor.Update(16);
    const uint32_t after = GetRandomSeed();
    SetRandomSeed(99);
    for (int i = 0; i < 61; ++i) {
        NextRandom();
    }
    EXPECT_EQ(after, GetRandomSeed()) << "60 draws for the swaps and one for the distance";
}

TEST_F(ActorMovementTest, OrdersWithoutTheirTargetOrListsFinishAtOnce) {
    CActorComponent& actor = MakeActor({0.0f, -10.0f, 0.0f});
    TMovementOrder noTarget = Order(TMovementOrder::CHOOSE_LINE_OF_FIRE);
    noTarget.directionYaw = {0.0f};
    actor.PushMovementOrder(noTarget);
    actor.Update(16);
    EXPECT_FALSE(actor.HasPendingMovementOrder());

    actor.PushMovementOrder(Order(TMovementOrder::MOVE_AROUND_TARGET, player, 5.0f));
    actor.Update(16);
    EXPECT_FALSE(actor.HasPendingMovementOrder());

    TMovementOrder noPitch = Order(TMovementOrder::MOVE_IN_DIVE_ATTACK_POS, player, 5.0f);
    noPitch.directionYaw = {0.0f};
    actor.PushMovementOrder(noPitch);
    EXPECT_FALSE(actor.HasPendingMovementOrder());
    EXPECT_FALSE(PathEnd());
}

TEST_F(ActorMovementTest, CirclingLegsAlternateTheRadiusOverTheFourPhases) {
    // Nearer than the range: the first leg is planned around the target at once; each later leg when the
    // navigation flies the last step of the one before, and after phase 3 when it stops.
    CActorComponent& actor = MakeActor({0.0f, 5.0f, 0.0f});
    TMovementOrder order = Order(TMovementOrder::MOVE_AROUND_TARGET, player, 10.0f);
    order.SetRange2(20.0f);
    order.SetSpeed(12.0f);
    order.SetAcceleration(30.0f);
    order.directionYaw = {30.0f, -30.0f, 60.0f};
    actor.PushMovementOrder(order);
    const vector3df centre = player->GetPosition();
    std::vector<float> radii;
    std::vector<int32_t> phases;
    // Each new phase with the end of the leg planned for it; the last is planned on the stop, which the
    // probe hears after the actor.
    const auto note = [&] {
        const std::optional<vector3df> end = PathEnd();
        if (end && phases.size() < 4 && (phases.empty() || actor.GetOrderPhase() != phases.back())) {
            radii.push_back(end->getDistanceFrom(centre));
            phases.push_back(actor.GetOrderPhase());
        }
        return phases.size() == 4;
    };
    StopProbe probe(note);
    navigation->AddListener(&probe);
    actor.Update(16);
    note();
    EXPECT_GT(RunFrames(900, 33, note), 0);
    EXPECT_EQ(phases, (std::vector<int32_t>{1, 2, 3, 0}));
    ASSERT_EQ(radii.size(), 4u);
    EXPECT_NEAR(radii[0], 10.0f, 1e-3f);
    EXPECT_NEAR(radii[1], 20.0f, 1e-3f);
    EXPECT_NEAR(radii[2], 20.0f, 1e-3f);
    EXPECT_NEAR(radii[3], 10.0f, 1e-3f);
    EXPECT_TRUE(actor.HasMovementOrder(TMovementOrder::MOVE_AROUND_TARGET));

    // Out of every space no leg can be planned: the stop ends the order.
    CZone& bare = *new CZone;
    bare.SetId(2);
    level.GetZoneManager()->AddZone(&bare);
    actor.GetOwner()->SetZone(&bare);
    RunFrames(2, 33, [] { return false; });
    EXPECT_FALSE(actor.HasPendingMovementOrder());
}

} // namespace
} // namespace tests

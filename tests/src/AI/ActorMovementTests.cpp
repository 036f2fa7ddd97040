#include "AI/CActorComponent.h"
#include "AI/TMovementOrder.h"
#include "Level/CWayPointObject.h"
#include "Math/GameRandom.h"

#include "ActorTestWorld.h"

#include <gtest/gtest.h>

using vantor::core::vector3df;

namespace tests {
namespace {

using ActorMovementTest = ActorWorldTest;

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
    EXPECT_EQ(navigation->GetSpeedSetting(), 2.0f) << "the order's acc";
    EXPECT_FALSE(actor.IsExecutingMovementOrder(0)) << "not started";
    actor.Update(16);
    EXPECT_TRUE(actor.IsExecutingMovementOrder(0));
    EXPECT_TRUE(actor.IsExecutingMovementOrder(TMovementOrder::MOVE_IN_TARGET_RANGE));
    EXPECT_FALSE(actor.IsExecutingMovementOrder(TMovementOrder::PATROL));
    // The navigation stopping ends every order but circling.
    EXPECT_TRUE(navigation->IsMoving());
    navigation->StopMoving();
    EXPECT_FALSE(actor.HasPendingMovementOrder());
}

TEST_F(ActorMovementTest, OutsideTheRangeTheStraightCandidateComesFirstWithoutTheSpaceTest) {
    CActorComponent& actor = MakeActor({0.0f, -20.0f, 0.0f});
    // The straight candidate (0, 0, 0) lies outside this space; it is taken all the same.
    navigation->space = {{-100.0f, -100.0f, 1.0f}, {100.0f, 100.0f, 50.0f}};
    actor.PushMovementOrder(Order(TMovementOrder::MOVE_IN_TARGET_RANGE, player, 10.0f));
    actor.Update(16);
    ASSERT_EQ(navigation->plans.size(), 1u);
    EXPECT_NEAR(navigation->plans[0].Y, 0.0f, 1e-4f);
    EXPECT_NE(actor.GetReservedPosition(), 0);
    EXPECT_TRUE(actor.GetMovementOrder().IsStarted());

    // A refused plan is not retried in the same step, and nothing is reserved for it.
    CActorComponent& other = MakeActor({5.0f, -20.0f, 0.0f});
    navigation->accept = false;
    other.PushMovementOrder(Order(TMovementOrder::MOVE_IN_TARGET_RANGE, player, 10.0f));
    other.Update(16);
    EXPECT_EQ(navigation->plans.size(), 1u);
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
    EXPECT_TRUE(navigation->plans.empty());
}

TEST_F(ActorMovementTest, WayPointOrdersPlanUntilAcceptedAndTheReservationFollows) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 0.0f});
    CWayPointObject waypoint(7, {20.0f, 0.0f, 5.0f});
    TMovementOrder order = Order(TMovementOrder::MOVE_IN_WAY_POINT);
    order.waypoint = &waypoint;
    navigation->accept = false;
    actor.PushMovementOrder(order);
    actor.Update(16);
    actor.Update(16);
    EXPECT_EQ(navigation->plans.size(), 2u);
    EXPECT_EQ(actor.GetReservedPosition(), 0);
    navigation->accept = true;
    actor.Update(16);
    EXPECT_EQ(navigation->plans.size(), 3u);
    EXPECT_NE(actor.GetReservedPosition(), 0);
    actor.Update(16);
    EXPECT_EQ(navigation->plans.size(), 3u) << "started: no new plan";
}

TEST_F(ActorMovementTest, LeavingMoveToObjectFacesAlongTheObject) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 0.0f});
    CGameObject& post = MakeObject(9);
    post.SetPosition({10.0f, 0.0f, 0.0f});
    TMovementOrder order = Order(TMovementOrder::MOVE_TO_OBJECT);
    order.SetObject(&post);
    actor.PushMovementOrder(order);
    actor.Update(16);
    EXPECT_TRUE(navigation->IsFacingDirection());
    EXPECT_EQ(navigation->GetFaceDirection(), post.GetForwardAxis());
    actor.CancelAllMovementOrders();
    EXPECT_EQ(navigation->GetFacePoint(), actor.GetOwner()->GetPosition() + post.GetForwardAxis());
    EXPECT_FALSE(navigation->IsFacingTravelDirection());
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

    CActorComponent& far = MakeActor({0.0f, -30.0f, 0.0f});
    far.PushMovementOrder(Order(TMovementOrder::DIVE_ATTACK, player, 10.0f));
    ASSERT_TRUE(far.HasPendingMovementOrder());
    EXPECT_EQ(far.GetOrderPhase(), 1);
    ASSERT_FALSE(navigation->plans.empty());
    EXPECT_NEAR(navigation->plans.back().Y, 0.0f, 1e-4f);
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
    navigation->space = {{50.0f, 50.0f, 50.0f}, {60.0f, 60.0f, 60.0f}};
    EXPECT_FALSE(actor.CanEvade("Aim"));
    navigation->space = {{-100.0f, -100.0f, 0.0f}, {100.0f, 100.0f, 50.0f}};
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
    FakeNavigation* firstNavigation = navigation;
    CActorComponent& second = MakeActor({0.0f, -20.0f, 0.0f});
    first.PushMovementOrder(order);
    second.PushMovementOrder(order);
    first.Update(16);
    second.Update(16);
    ASSERT_EQ(firstNavigation->plans.size(), 1u);
    ASSERT_EQ(navigation->plans.size(), 1u);
    const vector3df a = firstNavigation->plans[0];
    const vector3df b = navigation->plans[0];
    EXPECT_NEAR(a.X, 15.0f, 1e-3f);
    EXPECT_NEAR(a.Y, 10.0f, 1e-3f);
    EXPECT_NEAR(b.X, 0.0f, 1e-3f);
    EXPECT_NEAR(b.Y, 25.0f, 1e-3f);
    EXPECT_TRUE(first.IsExecutingMovementOrder(TMovementOrder::CHOOSE_LINE_OF_FIRE));
    // Planned right after a stop: the speed comes from the clamp of the current speed.
    EXPECT_EQ(firstNavigation->GetSpeedSetting(), 0.01f);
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
    EXPECT_TRUE(navigation->plans.empty());
}

TEST_F(ActorMovementTest, CirclingLegsAlternateTheRadiusOverTheFourPhases) {
    // Nearer than the range: the first leg is planned around the target at once.
    CActorComponent& actor = MakeActor({0.0f, 5.0f, 0.0f});
    TMovementOrder order = Order(TMovementOrder::MOVE_AROUND_TARGET, player, 10.0f);
    order.SetRange2(20.0f);
    order.directionYaw = {30.0f, -30.0f, 60.0f};
    actor.PushMovementOrder(order);
    const vector3df centre = player->GetPosition();
    std::vector<float> radii;
    std::vector<int32_t> phases;
    actor.Update(16);
    radii.push_back(navigation->plans.back().getDistanceFrom(centre));
    phases.push_back(actor.GetOrderPhase());
    for (int leg = 0; leg < 2; ++leg) {
        navigation->SetArrived(true);
        actor.Update(16);
        radii.push_back(navigation->plans.back().getDistanceFrom(centre));
        phases.push_back(actor.GetOrderPhase());
    }
    // Phase 3 only faces the target; the stop plans the next leg.
    actor.Update(16);
    EXPECT_EQ(navigation->plans.size(), 3u);
    EXPECT_TRUE(navigation->IsFacingDirection());
    navigation->StopMoving();
    radii.push_back(navigation->plans.back().getDistanceFrom(centre));
    phases.push_back(actor.GetOrderPhase());
    EXPECT_EQ(phases, (std::vector<int32_t>{1, 2, 3, 0}));
    ASSERT_EQ(radii.size(), 4u);
    EXPECT_NEAR(radii[0], 10.0f, 1e-3f);
    EXPECT_NEAR(radii[1], 20.0f, 1e-3f);
    EXPECT_NEAR(radii[2], 20.0f, 1e-3f);
    EXPECT_NEAR(radii[3], 10.0f, 1e-3f);
    EXPECT_TRUE(actor.HasMovementOrder(TMovementOrder::MOVE_AROUND_TARGET));

    // A leg that cannot be planned ends the order.
    navigation->accept = false;
    navigation->SetArrived(true);
    actor.Update(16);
    actor.Update(16);
    EXPECT_FALSE(actor.HasPendingMovementOrder());
}

} // namespace
} // namespace tests

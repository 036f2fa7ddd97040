// The actor commands of the state-machine scripts, on real actors: objects and waypoints go by handle, a
// stale or forged number does nothing, and movement orders are built from script tables.
#include "Level/CWayPointObject.h"
#include "Script/CScriptManager.h"

#include "ActorTestWorld.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace tests {
namespace {

// Runs short Lua chunks through the script manager against an actor of the base world, then checks
// the actor itself or the Lua globals the chunk set. Objects reach the scripts as handle numbers
// in globals, which must be set before the chunk runs.
class ActorCommandTest : public ActorWorldTest {
protected:
    void SetUp() override {
        ActorWorldTest::SetUp();
        // Looked up after the base set-up and not owned here. If it is null, gtest skips the test
        // body, so the helpers can use it unchecked.
        host = CScriptManager::GetInstance();
        ASSERT_NE(host, nullptr);
    }

    // The assertion leaves only this helper, so the test goes on after a failed chunk, and globals
    // set by earlier chunks keep their old values.
    void Run(const std::string& text) { ASSERT_EQ(host->LoadChunk(text.data(), text.size(), "test", true), 0) << text; }
    // Sets the global to the object's handle number.
    void SetHandle(const char* name, const CGameObject* object) {
        lua_pushnumber(host->GetState(),
                       object != nullptr ? static_cast<lua_Number>(object->GetHandle().ToNumber()) : 0);
        lua_setglobal(host->GetState(), name);
    }
    void SetNumber(const char* name, double value) {
        lua_pushnumber(host->GetState(), value);
        lua_setglobal(host->GetState(), name);
    }
    // A global as text: its tostring.
    std::string Text(const char* name) {
        lua_State* state = host->GetState();
        // The function goes on the stack before its argument, as lua_call expects. An unset global
        // reads as "nil", so a missing answer can be told from "false".
        lua_getglobal(state, "tostring");
        lua_getglobal(state, name);
        lua_call(state, 1, 1);
        // Copied into a string before the pop, since Lua may free its text once the value leaves
        // the stack.
        std::string value = lua_tostring(state, -1);
        lua_pop(state, 1);
        return value;
    }

    CScriptManager* host = nullptr;
};

TEST_F(ActorCommandTest, AnOrderNeedsAValidTypeAndTakesOnlyTheFieldsOfItsType) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 10.0f});
    SetHandle("a", actor.GetOwner());
    SetHandle("p", player);
    CWayPointObject waypoint(7, {20.0f, 0.0f, 5.0f});
    SetNumber("w", static_cast<double>(waypoint.GetHandle().ToNumber()));

    Run("Actor_PushMovementOrder(a, {type = MO.MoveInTargetRange, target = p, speed = 3, acc = 2, range = 8,"
        "  range2 = 12, reevaluation_interval = 400, winding = true, anim_state = 'Aim',"
        "  directionYaw = {0, 90, 180}, waypoint_ptr = w})");
    const TMovementOrder& order = actor.GetMovementOrder();
    ASSERT_EQ(order.GetType(), TMovementOrder::MOVE_IN_TARGET_RANGE);
    EXPECT_EQ(order.GetTarget(), player);
    EXPECT_EQ(order.GetSpeed(), 3.0f);
    EXPECT_EQ(order.GetAcceleration(), 2.0f);
    EXPECT_EQ(order.GetRange(), 8.0f);
    EXPECT_EQ(order.GetRange2(), 12.0f);
    EXPECT_EQ(order.reevaluationInterval, 400);
    EXPECT_TRUE(order.IsWinding());
    EXPECT_FALSE(order.IsScrambleDirections());
    EXPECT_EQ(order.GetAnimState(), ROW_AIM);
    EXPECT_EQ(order.directionYaw, (std::vector<float>{0.0f, 90.0f, 180.0f}));
    EXPECT_EQ(order.waypoint, nullptr) << "only a way-point order takes the waypoint";

    // Without a type, with type 10 or without a table: the order stays.
    for (const char* call : {"Actor_PushMovementOrder(a, {speed = 1})", "Actor_PushMovementOrder(a, {type = 10})",
                             "Actor_PushMovementOrder(a, 3)", "Actor_PushMovementOrder(0, {type = 2})",
                             "Actor_PushMovementOrder(12345, {type = 2})"}) {
        SCOPED_TRACE(call);
        // Run demands that the chunk succeeds, so a refused order must be ignored quietly and not
        // raise a Lua error.
        Run(call);
        EXPECT_EQ(actor.GetMovementOrder().GetType(), TMovementOrder::MOVE_IN_TARGET_RANGE);
    }

    Run("Actor_PushMovementOrder(a, {type = MO.ChooseLineofFire, waypoint_ptr = w, anim_state = 'nothing'})");
    EXPECT_EQ(actor.GetMovementOrder().GetType(), TMovementOrder::CHOOSE_LINE_OF_FIRE);
    EXPECT_EQ(actor.GetMovementOrder().waypoint, nullptr);
    // An unknown state name becomes -1, where 'Aim' above was turned into its row.
    EXPECT_EQ(actor.GetMovementOrder().GetAnimState(), -1);

    Run("Actor_PushMovementOrder(a, {type = MO.MoveInWayPoint, waypoint_ptr = w})");
    EXPECT_EQ(actor.GetMovementOrder().waypoint, &waypoint);
    // A waypoint number of another kind or a stale one names nothing.
    Run("Actor_PushMovementOrder(a, {type = MO.MoveInWayPoint, waypoint_ptr = p})");
    // The order before held the waypoint, so null here shows that a new order took its place
    // without one.
    EXPECT_EQ(actor.GetMovementOrder().waypoint, nullptr);
    // The temporary owner dies at the end of this statement, so the number outlives the object it
    // named.
    const double stale =
        static_cast<double>(std::make_unique<CWayPointObject>(8, vantor::core::vector3df())->GetHandle().ToNumber());
    SetNumber("gone", stale);
    Run("Actor_PushMovementOrder(a, {type = MO.MoveInWayPoint, waypoint_ptr = gone})");
    EXPECT_EQ(actor.GetMovementOrder().waypoint, nullptr);

    Run("Actor_PushMovementOrder(a, {type = MO.MoveToObject, toobject_ptr = p})");
    EXPECT_EQ(actor.GetMovementOrder().GetObject(), player);

    // The statements run in order: pending and has are read before the cancel, after follows it.
    // No actor gives nil, not false.
    Run("pending = Actor_HasPendingMovementOrder(a) has = Actor_HasMovementOrder(a, MO.MoveToObject)"
        " Actor_CancelAllMovementOrders(a) after = Actor_HasPendingMovementOrder(a)"
        " nothing = Actor_HasPendingMovementOrder(0)");
    EXPECT_EQ(Text("pending"), "true");
    EXPECT_EQ(Text("has"), "true");
    EXPECT_EQ(Text("after"), "false");
    EXPECT_EQ(Text("nothing"), "nil");
}

TEST_F(ActorCommandTest, QueriesOfDistancesAnglesAndTargets) {
    // The player stands at (0, 10, 0); the actor faces +y from a point 25 degrees off the line to it.
    const float offset = 10.0f * std::tan(25.0f * 3.14159265f / 180.0f);
    // The offset is about 4.66, which puts the player 11.03 away: inside a range of 12, outside 5.
    // The 25 degrees are likewise bracketed by 24 and 26.
    CActorComponent& actor = MakeActor({offset, 0.0f, 0.0f});
    SetHandle("a", actor.GetOwner());
    SetHandle("p", player);
    actor.SetTarget(player);
    See(actor, *player);

    Run("near = Actor_IsTargetInRange(a, p, 12) far = Actor_IsTargetInRange(a, p, 5)"
        " none = Actor_IsTargetInRange(a, 0, 100)"
        " canNone = Actor_CanAttack(0)"
        " facing = Actor_IsFacingTarget(a, p, 26) notFacing = Actor_IsFacingTarget(a, p, 24)"
        " target = Actor_GetCurrentTarget(a) range = Actor_GetPreferredRange(a)"
        " stale = Actor_GetCurrentTarget(123456789)");
    EXPECT_EQ(Text("near"), "true");
    EXPECT_EQ(Text("far"), "false");
    EXPECT_EQ(Text("none"), "false");
    EXPECT_EQ(Text("canNone"), "nil");
    EXPECT_EQ(Text("facing"), "true");
    EXPECT_EQ(Text("notFacing"), "false");
    EXPECT_EQ(Text("target"), std::to_string(player->GetHandle().ToNumber()));
    EXPECT_EQ(Text("range"), "10");
    EXPECT_EQ(Text("stale"), "nil");

    // The player now stands 4 below the actor, and the distance comes out positive. With no target
    // given the answer is 0: the actor's own target, which would give 4, does not stand in.
    player->SetPosition({0.0f, 10.0f, -4.0f});
    Run("dz = Actor_GetZDistance(a, p) dzNone = Actor_GetZDistance(a) dzGone = Actor_GetZDistance(a, 999)");
    EXPECT_EQ(Text("dz"), "4");
    EXPECT_EQ(Text("dzNone"), "0");
    EXPECT_EQ(Text("dzGone"), "0");
}

// "Actor_CanAttack": a seen, living target within the angle (30 degrees when none is given) while the upper
// layer plays an attack state.
TEST_F(ActorCommandTest, CanAttackTakesThirtyDegreesWithoutAnAngle) {
    twoLayers = true;
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 0.0f});
    ASSERT_EQ(stateSet->GetLayerCount(), 2);
    SetHandle("a", actor.GetOwner());
    actor.SetTarget(player);
    See(actor, *player);
    stateSet->SetState(1, stateSet->FindState("Aim"), 0, -1);
    // Moves the actor sideways while the player stays 10 ahead along +y. 25 degrees gives x = 4.66
    // and 35 gives 7.00, on either side of the 30-degree default.
    const auto offBy = [&](float degrees) {
        actor.GetOwner()->SetPosition({10.0f * std::tan(degrees * 3.14159265f / 180.0f), 0.0f, 0.0f});
    };
    offBy(25.0f);
    Run("plain = Actor_CanAttack(a) narrow = Actor_CanAttack(a, 20)");
    EXPECT_EQ(Text("plain"), "true");
    EXPECT_EQ(Text("narrow"), "false");
    offBy(35.0f);
    Run("plain = Actor_CanAttack(a) wide = Actor_CanAttack(a, 40)");
    EXPECT_EQ(Text("plain"), "false");
    EXPECT_EQ(Text("wide"), "true");
    // The actor is still 35 degrees off, which passed with 40 a moment ago, so the refusal comes
    // from the state alone.
    stateSet->SetState(1, stateSet->FindState("Idle"), 0, -1);
    Run("wide = Actor_CanAttack(a, 40)");
    EXPECT_EQ(Text("wide"), "false") << "no attack state above";
}

// "Actor_MoveInPosition" with flag 2 plans a real path through the zone's space, which the moving navigation
// flies: round a wall to the point, where it stops.
TEST_F(ActorCommandTest, MoveInPositionPlansAPathTheNavigationFliesRoundAWall) {
    // The wall spans x -2 to 2 and y -64 to 8, so the straight line from (-10, 0) to (10, 0) is
    // blocked and the way round leads past y = 8.
    SetNavSpace(OpenSpace().Fill(vantor::core::aabbox3df({-2, -64, 0}, {2, 8, 32}), CNavSpace::kSolid));
    CActorComponent& actor = MakeActor({-10.0f, 0.0f, 5.0f});
    SetHandle("a", actor.GetOwner());
    navigation->SetSpeed(6.0f);
    navigation->StartMotion();
    Run("planned = Actor_MoveInPosition(a, 10, 0, 5, 2) walled = Actor_MoveInPosition(a, 0, 0, 5, 2)");
    EXPECT_EQ(Text("walled"), "false") << "inside the wall";
    // The refused call inside the wall came last, so the path is planned afresh before the flight
    // below.
    Run("planned = Actor_MoveInPosition(a, 10, 0, 5, 2)");
    ASSERT_EQ(Text("planned"), "true");
    const CGameObject& owner = *actor.GetOwner();
    // Start and goal both have y = 0, so the end position cannot show the route. The callback
    // keeps the largest y seen and returns true once the navigation has stopped.
    float farthest = owner.GetPosition().Y;
    ASSERT_GT(RunFrames(400, 33,
                        [&] {
                            farthest = std::max(farthest, owner.GetPosition().Y);
                            return !navigation->IsMoving();
                        }),
              0);
    EXPECT_GT(farthest, 8.0f) << "round the wall's end";
    EXPECT_LT(owner.GetPosition().getDistanceFrom({10.0f, 0.0f, 5.0f}), 0.3f);
}

TEST_F(ActorCommandTest, ASetterReachesOnlyALiveActor) {
    CActorComponent& actor = MakeActor({0.0f, 0.0f, 4.0f});
    actor.GetOwner()->SetId(31);
    SetHandle("a", actor.GetOwner());
    Run("Actor_LockCurrentTarget(a, true) Actor_KeepTargetInSight(a, 1) Actor_SetPatrolArea(a, 5)"
        " Actor_SetAnimState(a, 'Attack') spawn = Actor_GetStartSpawn(a) patrol = Actor_HasPatrolPoint(a)"
        " attacking = Actor_IsAttacking(a)");
    EXPECT_TRUE(actor.IsTargetLocked());
    EXPECT_TRUE(actor.IsKeepingTargetInSight());
    EXPECT_EQ(stateSet->GetCurrentState(0), ROW_ATTACK);
    // The actor is alive but has no start spawn or patrol point, so these are false; nil stands
    // for a number that names no actor.
    EXPECT_EQ(Text("spawn"), "false");
    EXPECT_EQ(Text("patrol"), "false");
    EXPECT_EQ(Text("attacking"), "true");

    // The handle of a destroyed actor acts as 0.
    Destroy(*actor.GetOwner());
    // The global still holds the old number, while the C++ reference now points at a destroyed
    // object, so the checks go through the script alone. Lua fills missing results with nil.
    Run("Actor_LockCurrentTarget(a, false) gone = Actor_IsAttacking(a) x, y, z = Actor_GetPatrolRandomPoint(a)");
    EXPECT_EQ(Text("gone"), "nil");
    EXPECT_EQ(Text("x"), "nil");
}

} // namespace
} // namespace tests

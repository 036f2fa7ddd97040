// The soldier's frame on its real template: the behaviour states fed by the action queue, the urgency a near
// player gives, hits answered by the body part they hit, death without a ragdoll, and the script switches of
// message 18.
#include "AI/CAIComponent.h"
#include "AI/CNPCComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Events/GameEvents.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/GameMpManager.h"
#include "tests/src/Multiplayer/QueuedNpcCommands.h"
#include "tests/src/Multiplayer/HostedSession.h"
#include "Navigation/CCoverPoint.h"
#include "Objects/Records/CComponentBuiltinCover.h"
#include "Objects/SScriptCommand.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"

#include "tests/src/AI/SoldierTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using vantor::core::vector3df;

namespace tests {
namespace {

class SoldierBehaviourTest : public SoldierTest {
protected:
    void SetUp() override {
        SoldierTest::SetUp();
        global.AddReceiver(EVENT_BARK, &barks);
        global.Update();
        player->SetActive(true);
        AddComponent(*player, COMPONENT_PLAYER, nullptr);
        MakePlayer(*player);
        level.GetZoneManager()->AddZone(&zone);
    }
    void TearDown() override {
        global.RemoveReceiver(EVENT_BARK, &barks);
        level.SetPlayer(nullptr);
        SoldierTest::TearDown();
    }
    std::vector<int32_t> Barks() const {
        std::vector<int32_t> kinds;
        for (size_t i = 0; i < barks.ids.size(); ++i) {
            kinds.push_back(barks.As<EvBark>(i).kind);
        }
        return kinds;
    }
    // A hit of the amount on the body part, through the health.
    static void Hit(CNPCComponent& npc, int32_t bodyPart, float amount = 1.0f) {
        TDamageInfo damage;
        damage.amount = amount;
        damage.hit.bodyIndex = bodyPart;
        npc.GetOwner()->ApplyDamage(&damage, false, false);
    }
    static int32_t FullBodyRow(const CNPCComponent& npc) {
        return StatesOf(npc).GetCurrentState(npc.GetFullBodyLayer());
    }
    static paramData Number(int32_t value) {
        paramData param;
        param.intValue = value;
        return param;
    }
    static paramData Flag(bool value) {
        paramData param;
        param.flag = value;
        return param;
    }
    static paramData Text(const char* value) {
        paramData param;
        param.text = value;
        return param;
    }
    // Frames of 33 ms.
    static void Frames(CNPCComponent& npc, int count) {
        for (int i = 0; i < count; ++i) {
            npc.Update(33);
        }
    }

    EventLog barks;
    CZone& zone = *new CZone;
};

// --- States and the queue --------------------------------------------------------------------------------------

// A queued action enters its state in the frame it is queued for, is carried out, leaves the queue and frees its
// slot when done, and the free state follows; a second action goes on in the same frame the first ends.
TEST_F(SoldierBehaviourTest, TheQueueFeedsItsFrontActionIntoTheStatesAndFreesTheSlotWhenDone) {
    CNPCComponent& npc = Soldier();
    CGameObject& owner = *npc.GetOwner();
    npc.Update(33);
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_IDLE);
    EXPECT_TRUE(npc.IsStateEntered());
    EXPECT_EQ(FullBodyRow(npc), npc.AnimRow(NPCAnim::Idle)) << "the idle state's entry row";

    ASSERT_TRUE(npc.AddRunToPoint({0.0f, 10.0f, 0.0f}, nullptr, 0));
    ASSERT_TRUE(npc.AddRunToWaypoint({0.0f, 1.0f, 0.0f}, nullptr, 0, -1, {}));
    npc.Update(100); // 0.5 units at the run's 5 units a second
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_RUN_TO_WAYPOINT);
    EXPECT_EQ(npc.GetCurrentActionType(), NPCAction::TYPE_RUN_TO_WAYPOINT);
    EXPECT_EQ(npc.GetQueuedAction(0)->status, NPCAction::STATUS_RUNNING);
    npc.Update(100);
    EXPECT_EQ(owner.GetPosition(), vector3df(0.0f, 1.0f, 0.0f));
    ASSERT_EQ(npc.GetActionCount(), 1) << "the first left the queue in the frame it ended";
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_STRAFE_TO_WAYPOINT) << "the second entered at once";
    EXPECT_EQ(npc.GetUsedSlots(), 1u << 0) << "the first one's slot is free again";
    Frames(npc, 60);
    EXPECT_EQ(npc.GetActionCount(), 0);
    EXPECT_EQ(npc.GetUsedSlots(), 0u);
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_IDLE);

    // The same state again changes nothing and does not rerun its entry work; another state and back does.
    EXPECT_FALSE(npc.SetBehaviorState(CNPCComponent::STATE_IDLE));
    EXPECT_TRUE(npc.IsStateEntered());
    EXPECT_TRUE(npc.SetBehaviorState(CNPCComponent::STATE_SCRIPTED_ANIMATION));
    npc.Update(33);
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_SCRIPTED_ANIMATION) << "no handler leaves it";
    EXPECT_TRUE(npc.SetBehaviorState(CNPCComponent::STATE_IDLE));
    EXPECT_FALSE(npc.IsStateEntered());
}

// A networked soldier tells its peers its behaviour states, its weapon's aim switched off once when it leaves
// the free states, and where it stopped; one that is not networked tells nothing.
TEST_F(SoldierBehaviourTest, ANetworkedSoldierTellsItsPeersItsStatesAndStops) {
    CNPCComponent& alone = Soldier();
    CNPCComponent& npc = Soldier();
    CGameObject& owner = *npc.GetOwner();
    HostedSession manager(true);
    manager.RegisterNetObject(&owner);
    ASSERT_TRUE(alone.AddRunToPoint({0.0f, 1.0f, 0.0f}, nullptr, 0));
    alone.Update(33);
    EXPECT_TRUE(manager.GetNPCCommands().empty());

    ASSERT_TRUE(npc.AddRunToPoint({0.0f, 1.0f, 0.0f}, nullptr, 0));
    ASSERT_TRUE(npc.AddTurnToObject(player));
    npc.Update(33); // the turn enters and ends, the run enters
    owner.SetPosition({0.0f, 0.5f, 0.0f});
    npc.StopMoving();
    npc.StopMoving();
    std::vector<std::pair<int32_t, int32_t>> sent;
    for (const tests::QueuedNpcCommand& command : tests::QueuedNpcCommands(manager)) {
        EXPECT_EQ(command.object.Get(), &owner);
        // The animation's own commands (the blenders') aside.
        if (command.type == 11 || command.type == 19 || command.type == 21) {
            sent.emplace_back(command.type, command.parameters.i1);
        }
    }
    EXPECT_EQ(sent, (std::vector<std::pair<int32_t, int32_t>>{{19, 0},
                                                              {21, CNPCComponent::STATE_TURN},
                                                              {21, CNPCComponent::STATE_STRAFE_TO_WAYPOINT},
                                                              {21, CNPCComponent::STATE_IDLE},
                                                              {11, 0}}));
    EXPECT_EQ(tests::QueuedNpcCommands(manager).back().parameters.A.Y, 0.5f) << "where it stopped";
}

// A held front action leaves no current action and the state as it was; a target ahead has the idle soldier cry
// out first (its row plays out), then engage, and engaging drops whatever was queued before its first run.
TEST_F(SoldierBehaviourTest, HeldActionsWaitAndATargetEngagesDroppingTheQueue) {
    CNPCComponent& npc = Soldier();
    ASSERT_TRUE(npc.AddRunToPoint({0.0f, 10.0f, 0.0f}, nullptr, 0));
    npc.HoldFrontAction();
    npc.Update(33);
    EXPECT_EQ(npc.GetCurrentActionType(), NPCAction::TYPE_NONE);
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_IDLE);
    EXPECT_EQ(npc.GetOwner()->GetPosition(), vector3df());

    player->SetPosition({0.0f, 5.0f, 0.0f});
    npc.ChangeTarget(player);
    npc.Update(33);
    EXPECT_EQ(npc.GetCurrentActionType(), NPCAction::TYPE_FULL_BODY_TRANSITION) << "the battle cry";
    for (int step = 0; step < 20 && npc.GetCurrentActionType() == NPCAction::TYPE_FULL_BODY_TRANSITION; ++step) {
        npc.Update(33);
    }
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_ENGAGE);
    npc.Update(33);
    EXPECT_EQ(npc.GetActionCount(), 0) << "the held run dropped";
    EXPECT_EQ(npc.GetMode(), CNPCComponent::MODE_ENGAGED);

    npc.GetOwner()->SetActive(true);
    player->SetActive(false);
    npc.Update(33);
    EXPECT_EQ(npc.GetTarget(), nullptr) << "an inactive target is dropped";
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_IDLE);
    EXPECT_EQ(npc.GetMode(), CNPCComponent::MODE_CALM);
}

// Only a player target that the soldier is not passive towards makes the urgent timers run faster.
TEST_F(SoldierBehaviourTest, ANearPlayerTargetRaisesTheUrgency) {
    CNPCComponent& npc = Soldier();
    CGameObject& crate = MakeObject(80);
    crate.SetActive(true);
    crate.SetPosition({0.0f, 0.5f, 0.0f});
    npc.ChangeTarget(&crate);
    npc.Update(33);
    EXPECT_EQ(npc.GetUrgency(), 1.0f) << "not a player";
    npc.ChangeTarget(player);
    for (const auto& [distance, urgency] : std::map<float, float>{{0.5f, 10.0f}, {10.0f, 5.7368f}, {20.0f, 1.0f}}) {
        player->SetPosition({0.0f, distance, 0.0f});
        const float timer = npc.GetTimer(CNPCComponent::kUrgentTimerAtStart);
        npc.Update(33);
        EXPECT_NEAR(npc.GetUrgency(), urgency, 1e-3f) << distance;
        EXPECT_NEAR(timer - npc.GetTimer(CNPCComponent::kUrgentTimerAtStart), 33.0f * urgency, 0.05f) << distance;
    }
}

// A turn plays the row of its angle on the idle-movement layers and ends facing the target; 30 degrees is
// too small a turn for any row.
TEST_F(SoldierBehaviourTest, ATurnPlaysTheRowOfItsAngleAndEndsFacingTheTarget) {
    struct Case {
        float degrees;
        NPCAnim row;
    };
    for (const Case& entry : {Case{120.0f, NPCAnim::RotateRight90}, Case{-150.0f, NPCAnim::RotateLeft135},
                              Case{175.0f, NPCAnim::Rotate180}, Case{30.0f, NPCAnim::Count}}) {
        SCOPED_TRACE(entry.degrees);
        CNPCComponent& npc = Soldier();
        CGameObject& owner = *npc.GetOwner();
        owner.SetActive(true);
        const float radians = entry.degrees * 0.017453292f;
        player->SetPosition(owner.GetRightAxis() * (std::sin(radians) * 5.0f) +
                            owner.GetForwardAxis() * (std::cos(radians) * 5.0f));
        ASSERT_TRUE(npc.AddTurnToObject(player));
        owner.Update(33);
        const CStatesSetComponent& states = StatesOf(npc);
        if (entry.row == NPCAnim::Count) {
            EXPECT_EQ(npc.GetActionCount(), 0) << "no row: done at once";
            continue;
        }
        EXPECT_EQ(states.GetCurrentState(npc.GetIdleMovementLayer()), npc.AnimRow(entry.row));
        EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_TURN);
        // Over the row's 200 ms the body turns; then the row ends (as its clip's end ends it in a level).
        for (int frame = 0; frame < 7; ++frame) {
            owner.Update(33);
        }
        EXPECT_EQ(npc.GetActionCount(), 1) << "the row still plays";
        StatesOf(npc).SetState(npc.GetIdleMovementLayer(), npc.AnimRow(NPCAnim::AttackIdle), 0, -1);
        owner.Update(33);
        EXPECT_EQ(npc.GetActionCount(), 0) << "facing: no further row";
        const vector3df toPlayer = (player->GetPosition() - owner.GetPosition()).normalize();
        EXPECT_NEAR(owner.GetForwardAxis().dotProduct(toPlayer), 1.0f, 1e-3f);
    }
}

// A jump flies for the time its length and drop give and lands exactly on the waypoint, playing the landing row
// (a roll after a deep drop) and queueing the landing transition behind it.
TEST_F(SoldierBehaviourTest, AJumpLandsOnItsWaypointAfterItsFlightTime) {
    struct Case {
        vector3df landing;
        // Game milliseconds of the flight.
        int flightMs;
        NPCAnim row;
    };
    // 6 units at equal height: sqrt(6 / 1.2 * 2 / 9.8) = 1.01 jump units; 4 units out and 5 down:
    // sqrt((4 / 1.2 + 5) * 2 / 9.8) = 1.30.
    for (const Case& entry : {Case{{0.0f, 6.0f, 0.0f}, 505, NPCAnim::JumpUpDownStop},
                              Case{{0.0f, 4.0f, -5.0f}, 652, NPCAnim::JumpUpDownStopRoll}}) {
        SCOPED_TRACE(entry.flightMs);
        CNPCComponent& npc = Soldier();
        CGameObject& owner = *npc.GetOwner();
        CWayPointObject waypoint(9, entry.landing);
        ASSERT_TRUE(npc.AddJumpToWaypoint(waypoint, -1));
        // The take-off row plays out first.
        for (int step = 0; step < 100 && npc.GetCurrentActionType() != NPCAction::TYPE_JUMP_TO_WAYPOINT; ++step) {
            npc.Update(10);
        }
        ASSERT_EQ(npc.GetCurrentActionType(), NPCAction::TYPE_JUMP_TO_WAYPOINT);
        int elapsed = 0;
        float highest = 0.0f;
        while (elapsed < 2000 && owner.GetPosition() != entry.landing) {
            npc.Update(10);
            elapsed += 10;
            highest = std::max(highest, owner.GetPosition().Z);
        }
        EXPECT_NEAR(elapsed, entry.flightMs, 10);
        EXPECT_GT(highest, 0.25f) << "a flight, not a slide";
        EXPECT_EQ(FullBodyRow(npc), npc.AnimRow(entry.row));
        ASSERT_EQ(npc.GetActionCount(), 1);
        EXPECT_EQ(npc.GetQueuedAction(0)->type, NPCAction::TYPE_FULL_BODY_TRANSITION);
        EXPECT_EQ(npc.GetQueuedAction(0)->row, npc.AnimRow(entry.row));
    }
}

// --- Hits ------------------------------------------------------------------------------------------------------

// The row a hit plays by the body part, each hit calling out; the leg's 70/30 draw, with the other row when the
// drawn one is missing; no row gives the spine, and without that nothing plays.
TEST_F(SoldierBehaviourTest, AHitPlaysTheRowOfTheBodyPartItHit) {
    struct Case {
        int32_t bodyPart;
        int32_t templateId;
        NPCAnim row;
    };
    const Case cases[] = {
        {3, kSoldier, NPCAnim::HurtHead},
        {10, kSoldier, NPCAnim::HurtLeftHand},
        {13, kSoldier, NPCAnim::HurtRightHand},
        {1, kSoldier, NPCAnim::HurtSpine},
        {4, kUnsteady, NPCAnim::HurtToGroundLeftLeg},
        {5, kUnsteady, NPCAnim::HurtToGroundLeftLeg},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.bodyPart);
        CNPCComponent& npc = Soldier(entry.templateId);
        const_cast<CComponentNPC&>(*npc.GetNpcData()).headHurtChance = 100.0f;
        barks.ids.clear();
        barks.records.clear();
        Hit(npc, entry.bodyPart);
        EXPECT_NE(npc.GetFlags() & CNPCComponent::FLAG_REACTION, 0u);
        EXPECT_EQ(npc.GetReactionRow(), npc.AnimRow(entry.row));
        EXPECT_EQ(FullBodyRow(npc), npc.AnimRow(entry.row));
        EXPECT_EQ(npc.GetNoFireFrames(), 2);
        EXPECT_EQ(Barks(), std::vector<int32_t>{CNPCComponent::BARK_HURT});
    }

    // Seeded draws of the left leg: about seven in ten stand, the rest go to the ground.
    SetRandomSeed(5);
    std::map<int32_t, int> rows;
    for (int i = 0; i < 200; ++i) {
        CNPCComponent& npc = Soldier();
        Hit(npc, 4 + i % 2);
        ++rows[npc.GetReactionRow()];
    }
    const CNPCComponent& any = Soldier();
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[any.AnimRow(NPCAnim::HurtLeftLeg)], 140, 25);
    EXPECT_NEAR(rows[any.AnimRow(NPCAnim::HurtToGroundLeftLeg)], 60, 25);

    CNPCComponent& unsteady = Soldier(kUnsteady);
    Hit(unsteady, 3);
    Hit(unsteady, 2);
    EXPECT_EQ(unsteady.GetFlags() & CNPCComponent::FLAG_REACTION, 0u) << "no head row and no spine row";
}

// A playing flinch is not replaced (unless it is a light one), crouched soldiers flinch in place, and the
// reaction ends in the free state when the full-body layer moves on, restarting the action it interrupted.
TEST_F(SoldierBehaviourTest, AReactionHoldsTheBehaviourUntilItsRowEnds) {
    CNPCComponent& npc = Soldier();
    Hit(npc, 2);
    ASSERT_EQ(npc.GetReactionRow(), npc.AnimRow(NPCAnim::HurtSpine));
    Hit(npc, 10);
    EXPECT_EQ(npc.GetReactionRow(), npc.AnimRow(NPCAnim::HurtSpine)) << "the spine's flinch is not cut";
    ASSERT_TRUE(npc.AddRunToPoint({0.0f, 10.0f, 0.0f}, nullptr, 0));
    npc.Update(33);
    EXPECT_EQ(npc.GetOwner()->GetPosition(), vector3df()) << "the reaction holds the queue";
    StatesOf(npc).SetState(npc.GetFullBodyLayer(), npc.AnimRow(NPCAnim::Idle), 0, -1);
    npc.Update(33);
    EXPECT_EQ(npc.GetFlags() & CNPCComponent::FLAG_REACTION, 0u);
    npc.Update(33);
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_STRAFE_TO_WAYPOINT) << "the run goes on";
    EXPECT_GT(npc.GetOwner()->GetPosition().Y, 0.0f);

    CNPCComponent& crouched = Soldier();
    crouched.SetPosture(CNPCComponent::POSTURE_CROUCH);
    Hit(crouched, 7);
    EXPECT_EQ(crouched.GetFlags() & CNPCComponent::FLAG_REACTION, 0u) << "a leg is not a crouched part";
    Hit(crouched, 2);
    EXPECT_EQ(crouched.GetReactionRow(), crouched.AnimRow(NPCAnim::CrouchHurt));
    EXPECT_EQ(FullBodyRow(crouched), crouched.AnimRow(NPCAnim::CrouchHurt));

    CNPCComponent& covered = Soldier();
    covered.SetPosture(CNPCComponent::POSTURE_HIGH_COVER);
    Hit(covered, 2);
    EXPECT_EQ(covered.GetFlags() & CNPCComponent::FLAG_REACTION, 0u);

    Command(*covered.GetOwner(), "hurt", {Flag(false)});
    covered.SetPosture(CNPCComponent::POSTURE_STAND);
    Hit(covered, 2);
    EXPECT_EQ(covered.GetFlags() & CNPCComponent::FLAG_REACTION, 0u) << "hurt reactions switched off";
}

// --- Death -----------------------------------------------------------------------------------------------------

// Without a ragdoll the soldier is dying at once: nothing of its behaviour runs again, its weapons go away, and
// its body takes the health's way (hidden once the fade is over; back to its pool when it came from one).
TEST_F(SoldierBehaviourTest, ASoldierWithoutARagdollDiesThroughItsHealth) {
    CNPCComponent& npc = Soldier();
    CGameObject& owner = *npc.GetOwner();
    owner.SetActive(true);
    ASSERT_TRUE(npc.AddRunToPoint({0.0f, 10.0f, 0.0f}, nullptr, 0));
    Hit(npc, 3, 500.0f);
    EXPECT_EQ(npc.GetDeathState(), CNPCComponent::DEATH_DYING);
    EXPECT_FALSE(npc.GetWeapon(0)->IsActive());
    Command(owner, "set_target", {Number(0)});
    EXPECT_EQ(npc.GetTarget(), nullptr) << "a dead soldier takes no orders";
    npc.Update(33);
    EXPECT_EQ(owner.GetPosition(), vector3df()) << "the run is not carried out";
    EXPECT_EQ(npc.GetDeathState(), CNPCComponent::DEATH_FADING);
    auto& health = *static_cast<CHealthComponent*>(owner.GetComponent(COMPONENT_HEALTH));
    EXPECT_EQ(health.GetState(), CHealthComponent::STATE_DEAD);
    npc.Update(33);
    EXPECT_EQ(npc.GetDeathState(), CNPCComponent::DEATH_GONE);
    EXPECT_FALSE(owner.IsActive());

    // A pooled soldier goes back to its pool during its own death and comes out of it alive.
    CGameObject* pooled = level.AcquireObject(kSoldier);
    ASSERT_NE(pooled, nullptr);
    auto* pooledNpc = static_cast<CNPCComponent*>(pooled->GetComponent(COMPONENT_NPC));
    pooledNpc->ChangeTarget(player);
    TDamageInfo lethal;
    lethal.amount = 500.0f;
    pooled->ApplyDamage(&lethal, false, false);
    pooledNpc->Update(33);
    pooledNpc->Update(33);
    EXPECT_FALSE(pooled->IsTakenFromPool());
    EXPECT_EQ(level.FindObjectPool(kSoldier)->GetInUseCount(), 0);
}

// --- Script switches -------------------------------------------------------------------------------------------

TEST_F(SoldierBehaviourTest, ScriptSwitchesActOnlyOnWhatTheyName) {
    CNPCComponent& npc = Soldier();
    CGameObject& owner = *npc.GetOwner();
    owner.SetId(7);
    zone.AddWaypoint(new CWayPointObject(5, {3.0f, 0.0f, 0.0f}));

    Command(owner, "set_target", {Number(99)});
    EXPECT_EQ(npc.GetTarget(), nullptr) << "an id naming nothing";
    EXPECT_TRUE(Barks().empty());
    Command(owner, "run", {Number(6)});
    EXPECT_EQ(npc.GetActionCount(), 0) << "no such waypoint";
    Command(owner, "set_state", {Text("NoSuchState")});
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_IDLE);

    Command(owner, "run", {Number(5)});
    ASSERT_EQ(npc.GetActionCount(), 1);
    EXPECT_EQ(npc.GetQueuedAction(0)->type, NPCAction::TYPE_RUN_TO_WAYPOINT);
    Frames(npc, 20);
    EXPECT_LT(owner.GetPosition().getDistanceFrom({3.0f, 0.0f, 0.0f}), 0.05f);
    EXPECT_EQ(npc.GetActionCount(), 0);
    Command(owner, "run", {Number(5)});
    EXPECT_EQ(npc.GetActionCount(), 0) << "already there";

    Command(owner, "set_state", {Text("Patrol")});
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_SCRIPTED_ANIMATION);
    EXPECT_EQ(StatesOf(npc).GetCurrentState(0), npc.AnimRow(NPCAnim::Patrol));
    npc.SetBehaviorState(CNPCComponent::STATE_IDLE);

    Command(owner, "set_target", {Number(0)});
    EXPECT_EQ(npc.GetTarget(), player);
    EXPECT_EQ(Barks().size(), 1u) << "one spotting call-out";
    npc.Update(33);
    Command(owner, "set_state", {Text("Patrol")});
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_ENGAGE) << "not while engaged";

    const std::pair<const char*, uint32_t> switches[] = {
        {"imobile", CNPCComponent::FLAG_IMMOBILE},
        {"invisible_behavior", CNPCComponent::FLAG_CAN_CLOAK},
        {"attack_invisible", CNPCComponent::FLAG_ATTACK_INVISIBLE},
        {"use_ranged_weapons", CNPCComponent::FLAG_USE_RANGED_WEAPONS},
    };
    for (const auto& [name, flag] : switches) {
        SCOPED_TRACE(name);
        Command(owner, name, {Flag(true)});
        EXPECT_NE(npc.GetFlags() & flag, 0u);
        Command(owner, name, {Flag(false)});
        EXPECT_EQ(npc.GetFlags() & flag, 0u);
    }
    Command(owner, "aggressive_behavior", {Flag(false)});
    EXPECT_NE(npc.GetFlags() & CNPCComponent::FLAG_PASSIVE, 0u);
    Command(owner, "show_weapons", {Flag(false)});
    EXPECT_FALSE(npc.GetWeapon(0)->IsActive());
    Command(owner, "show_weapons", {Flag(true)});
    EXPECT_TRUE(npc.GetWeapon(0)->IsActive());
}

// "jump" and "run" by where the soldier stands: a jump takes the waypoint's link (a run there first when away
// from it); "run" at a linked waypoint jumps on; no link or no waypoint queues nothing.
TEST_F(SoldierBehaviourTest, JumpAndRunOrdersTakeTheWaypointsLink) {
    CNPCComponent& npc = Soldier();
    CGameObject& owner = *npc.GetOwner();
    auto* takeOff = new CWayPointObject(5, {3.0f, 0.0f, 0.0f});
    takeOff->SetNextId(6);
    auto* landing = new CWayPointObject(6, {3.0f, 6.0f, 0.0f});
    auto* lone = new CWayPointObject(7, {0.0f, 0.0f, 0.0f});
    for (CWayPointObject* waypoint : {takeOff, landing, lone}) {
        zone.AddWaypoint(waypoint);
    }
    for (CWayPointObject* waypoint : {takeOff, landing, lone}) {
        waypoint->Init(&zone);
        waypoint->SetEnabled(true);
    }
    ASSERT_EQ(takeOff->GetNextWaypoint(), landing);
    constexpr int32_t kRun = NPCAction::TYPE_RUN_TO_WAYPOINT;
    constexpr int32_t kTakeOff = NPCAction::TYPE_FULL_BODY_TRANSITION;
    constexpr int32_t kJump = NPCAction::TYPE_JUMP_TO_WAYPOINT;
    struct Case {
        const char* command;
        int32_t waypoint;
        vector3df standing;
        std::vector<int32_t> queued;
        // The purpose of the queued run, when one is queued.
        int32_t runPurpose = 0;
    };
    const Case cases[] = {
        {"jump", 9, {}, {}},
        {"jump", 7, {}, {}},
        {"jump", 5, {}, {kRun, kTakeOff, kJump}, CNPCComponent::kPurposeScriptJump},
        {"jump", 5, {3.0f, 0.0f, 0.0f}, {kTakeOff, kJump}},
        {"run", 5, {3.0f, 0.0f, 0.0f}, {kTakeOff, kJump}},
        {"run", 7, {}, {}},
        {"run", 6, {}, {kRun}, CNPCComponent::kPurposeScriptRun},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(entry.command) + " " + std::to_string(entry.waypoint));
        npc.ResetActions(true);
        owner.SetPosition(entry.standing);
        Command(owner, entry.command, {Number(entry.waypoint)});
        std::vector<int32_t> queued;
        for (int place = 0; place < npc.GetActionCount(); ++place) {
            queued.push_back(npc.GetQueuedAction(place)->type);
        }
        EXPECT_EQ(queued, entry.queued);
        if (!queued.empty() && queued[0] == kRun) {
            EXPECT_EQ(npc.GetQueuedAction(0)->param, entry.runPurpose);
        }
        if (!queued.empty()) {
            // Last carried out: the jump onto the landing, or the run to it.
            const NPCAction& last = *npc.GetQueuedAction(npc.GetActionCount() - 1);
            if (last.type == kRun) {
                EXPECT_EQ(last.waypoint.Get(), landing);
            } else {
                EXPECT_EQ(last.destination, landing->GetPosition());
            }
        }
    }

    // Carried out: the run to the take-off point, the jump, and the soldier stands on the landing.
    npc.ResetActions(true);
    owner.SetPosition({});
    Command(owner, "jump", {Number(5)});
    for (int frame = 0; frame < 300 && npc.GetActionCount() > 0; ++frame) {
        npc.Update(33);
    }
    EXPECT_EQ(npc.GetActionCount(), 0);
    EXPECT_LT(owner.GetPosition().getDistanceFrom(landing->GetPosition()), 0.05f);
}

// "take_cover" drops the orders and looks for cover, but not while the body is unloaded or already in low cover.
TEST_F(SoldierBehaviourTest, TakeCoverDropsTheOrdersUnlessUnloadedOrInLowCover) {
    CNPCComponent& npc = Soldier();
    CGameObject& owner = *npc.GetOwner();
    CGameObject& wall = MakeObject(95);
    CContainerCoverPoint low;
    low.position = {3.0f, 2.0f, 0.0f};
    low.flags = {true, false, false, false};
    CCoverPoint point(&wall, 0);
    point.Setup(low, vantor::core::matrix4(), vantor::core::matrix4(), vector3df(1.0f, 1.0f, 1.0f));
    struct Case {
        const char* situation;
        bool loaded;
        bool inLowCover;
        int queueAfter;
    };
    for (const Case& entry : {Case{"unloaded", false, false, 1}, Case{"in low cover", true, true, 1},
                              Case{"in the open", true, false, 0}}) {
        SCOPED_TRACE(entry.situation);
        if (!entry.loaded) {
            owner.UnloadSceneNode();
        } else if (!owner.IsSceneNodeLoaded()) {
            owner.LoadSceneNode();
        }
        npc.SetCoverPoint(entry.inLowCover ? &point : nullptr);
        npc.SetPosture(entry.inLowCover ? CNPCComponent::POSTURE_COVER : CNPCComponent::POSTURE_STAND);
        npc.ResetActions(true);
        ASSERT_TRUE(npc.AddRunToPoint({0.0f, 10.0f, 0.0f}, nullptr, 0));
        Command(owner, "take_cover");
        EXPECT_EQ(npc.GetActionCount(), entry.queueAfter);
        if (entry.queueAfter == 0) {
            EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_IDLE) << "no cover here: it stays free";
        }
    }
    npc.SetCoverPoint(nullptr);
}

// The ragdoll at rest stops the fight; taking over shows the ragdoll's row; handing back empties the queue,
// plays the getting-up row and holds the behaviour until that row says it is up.
TEST_F(SoldierBehaviourTest, TheRagdollTakesTheBodyAndGivesItBackOnItsFeet) {
    CNPCComponent& npc = Soldier();
    npc.ChangeTarget(player);
    npc.Update(33);
    ASSERT_TRUE(npc.AddRunToPoint({0.0f, 10.0f, 0.0f}, nullptr, 0));
    npc.OnMessage(CPhysicsRagdollComponent::kMessageKnockedDown, nullptr);
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_RAGDOLL_RECOVER);
    EXPECT_EQ(npc.GetNoFireFrames(), 2) << "the weapons stopped firing";
    npc.OnMessage(CPhysicsRagdollComponent::kMessageStarted, nullptr);
    EXPECT_EQ(FullBodyRow(npc), npc.AnimRow(NPCAnim::RagdollIdle));

    ASSERT_TRUE(npc.AddRunToPoint({0.0f, 10.0f, 0.0f}, nullptr, 0));
    npc.OnMessage(CPhysicsRagdollComponent::kMessageGotUp, nullptr);
    EXPECT_EQ(npc.GetActionCount(), 0);
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_ENGAGE) << "with its target";
    EXPECT_EQ(FullBodyRow(npc), npc.AnimRow(NPCAnim::RepelToIdle_Up));
    EXPECT_NE(npc.GetFlags() & CNPCComponent::FLAG_SUSPENDED, 0u);
    ASSERT_TRUE(npc.AddRunToPoint({0.0f, 10.0f, 0.0f}, nullptr, 0));
    Frames(npc, 3);
    EXPECT_EQ(npc.GetOwner()->GetPosition(), vector3df()) << "still getting up: no run";
    CStatesSetComponent::STrackEvent up{57, 0, npc.GetFullBodyLayer()};
    npc.OnMessage(CStatesSetComponent::kMessageTrackEvent, &up);
    EXPECT_EQ(npc.GetFlags() & CNPCComponent::FLAG_SUSPENDED, 0u);
}

// A physics reaction that ends hands a hurt reaction back to the animation; without one it changes nothing.
TEST_F(SoldierBehaviourTest, APhysicsReactionEndEndsTheHurtReaction) {
    CNPCComponent& npc = Soldier();
    npc.OnMessage(30, nullptr);
    EXPECT_EQ(npc.GetFlags() & CNPCComponent::FLAG_REACTION, 0u);
    Hit(npc, 4);
    ASSERT_NE(npc.GetFlags() & CNPCComponent::FLAG_REACTION, 0u);
    npc.OnMessage(30, nullptr);
    EXPECT_EQ(npc.GetFlags() & CNPCComponent::FLAG_REACTION, 0u);
}

// A change of posture calls out the cover left and the cover taken: leaving low or high cover for the open or
// a crouch, and entering high or low cover (its own call or the shared one, one in two); moving within low cover
// or between the open and a crouch says nothing.
TEST_F(SoldierBehaviourTest, PostureChangesCallOutTheCoverLeftAndTaken) {
    CNPCComponent& npc = Soldier();
    constexpr int32_t kStand = CNPCComponent::POSTURE_STAND;
    constexpr int32_t kLow = CNPCComponent::POSTURE_COVER;
    constexpr int32_t kLowFire = CNPCComponent::POSTURE_COVER_FIRE;
    constexpr int32_t kHigh = CNPCComponent::POSTURE_HIGH_COVER;
    constexpr int32_t kCrouch = CNPCComponent::POSTURE_CROUCH;
    struct Case {
        int32_t from;
        int32_t to;
        bool leaving;
        // The entering call of the posture, 0 for none; the shared call may come in its place.
        int32_t entering;
    };
    const Case cases[] = {
        {kStand, kLow, false, CNPCComponent::BARK_LOW_COVER},
        {kCrouch, kLowFire, false, CNPCComponent::BARK_LOW_COVER},
        {kStand, kHigh, false, CNPCComponent::BARK_HIGH_COVER},
        {kLow, kHigh, false, CNPCComponent::BARK_HIGH_COVER},
        {kHigh, kLow, false, CNPCComponent::BARK_LOW_COVER},
        {kLow, kLowFire, false, 0},
        {kLowFire, kLow, false, 0},
        {kHigh, kHigh, false, 0},
        {kStand, kCrouch, false, 0},
        {kLow, kStand, true, 0},
        {kLowFire, kCrouch, true, 0},
        {kHigh, kStand, true, 0},
    };
    SetRandomSeed(3);
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::to_string(entry.from) + " -> " + std::to_string(entry.to));
        std::map<int32_t, int> entered;
        for (int draw = 0; draw < 20; ++draw) {
            npc.SetPosture(entry.from);
            barks.ids.clear();
            barks.records.clear();
            npc.SetCoverState(entry.to);
            EXPECT_EQ(npc.GetPosture(), entry.to);
            std::vector<int32_t> kinds = Barks();
            if (entry.leaving) {
                ASSERT_FALSE(kinds.empty());
                EXPECT_EQ(kinds.front(), CNPCComponent::BARK_LEAVING_COVER);
                kinds.erase(kinds.begin());
            }
            if (entry.entering == 0) {
                EXPECT_TRUE(kinds.empty());
                continue;
            }
            ASSERT_EQ(kinds.size(), 1u);
            EXPECT_TRUE(kinds[0] == entry.entering || kinds[0] == CNPCComponent::BARK_TAKING_COVER) << kinds[0];
            ++entered[kinds[0]];
        }
        if (entry.entering != 0) {
            EXPECT_EQ(entered.size(), 2u) << "both calls come up in twenty changes";
        }
    }
}

// A crouched soldier's flinch ends its crouched attack first, which gives the attack slot back.
TEST_F(SoldierBehaviourTest, ACrouchedFlinchEndsTheCrouchedAttack) {
    StartDirector();
    CNPCComponent& npc = Soldier(kFighter);
    npc.SetPosture(CNPCComponent::POSTURE_CROUCH);
    ASSERT_TRUE(controller->RequestAttackSlot(npc.GetOwner(), player));
    Hit(npc, 7);
    EXPECT_TRUE(controller->HasAttackSlot(npc.GetOwner())) << "a leg is not a crouched part: no flinch";
    Hit(npc, 2);
    ASSERT_EQ(npc.GetReactionRow(), npc.AnimRow(NPCAnim::CrouchHurt));
    EXPECT_FALSE(controller->HasAttackSlot(npc.GetOwner()));
}

// --- Requests --------------------------------------------------------------------------------------------------

// A requested target makes the mind choose again and is forgotten once dead; the mind's accuracy reaches
// every weapon.
TEST_F(SoldierBehaviourTest, ARequestedTargetAsksTheMindAgainAndIsForgottenWhenDead) {
    CNPCComponent& npc = Soldier(kFighter);
    auto& mind = *static_cast<CAIComponent*>(npc.GetOwner()->GetComponent(CAIComponent::kTypeId));
    npc.SetTarget(nullptr);
    EXPECT_FALSE(mind.IsReevaluationRequested()) << "no one asked for";
    CNPCComponent& other = Soldier();
    npc.SetTarget(other.GetOwner());
    EXPECT_TRUE(mind.IsReevaluationRequested());
    EXPECT_EQ(npc.GetRequestedTarget(), other.GetOwner());
    Hit(other, 3, 500.0f);
    other.Update(33);
    ASSERT_TRUE(other.GetOwner()->IsDead());
    npc.Update(33);
    EXPECT_EQ(npc.GetRequestedTarget(), nullptr);

    npc.SetWeaponAccuracy(0.75f);
    EXPECT_EQ(RifleOf(npc).GetAccuracy(), 0.75f);
}

} // namespace
} // namespace tests

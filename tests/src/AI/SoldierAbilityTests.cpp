// The soldier's special abilities on the walkable test level: the super-speed dash with the director's dash
// tokens, invulnerable on its way, and the lift power's hover and landing.
#include "AI/CNPCComponent.h"
#include "Events/GameEvents.h"
#include "Player/CHealthComponent.h"

#include "SoldierMindWorld.h"
#include "SoldierTestWorld.h"

#include <gtest/gtest.h>

namespace tests {
namespace {

class SoldierAbilityTest : public SoldierMindTest {
protected:
    void SetUp() override {
        SoldierMindTest::SetUp();
        // The ground the dash's landing ray meets; the director's tokens ready.
        BuildWorld(100.0f, 0, {});
        ai->Reset();
        ai->Update(1000);
        mind.switchB = true;
        mind.rollValue = 2000;
        mind.superSpeedValue = 3000;
        body.superSpeedRate = 12.0f;
        body.superSpeedDistance = 1.5f;
        body.sideStepDistance = 3.0f;
    }
    CComponentAI mind;
    CComponentNPC body;
};

// A dash takes a token, runs at super speed to the mesh point, keeps the soldier unhurt on its way and ends in
// the free state with the cooldown running; without a token, too near, or a second dash at once: refused.
TEST_F(SoldierAbilityTest, ADashTakesATokenAndArrivesUnhurt) {
    CGameObject& soldier = Soldier({2.0f, 2.0f, 0.0f}, kNoPatrol, mind, &body);
    CNPCComponent& npc = *Npc(soldier);
    npc.SetTimer(2, -1.0f);
    ASSERT_TRUE(ai->IsTicketAvailable(0));
    const int32_t tokens = ai->GetTicketPool(0).count;
    EXPECT_FALSE(npc.StartSuperSpeedDash({2.5f, 2.5f, 0.0f}, false, true)) << "nearer than the dash's distance";
    EXPECT_EQ(ai->GetTicketPool(0).count, tokens);
    ASSERT_TRUE(npc.StartSuperSpeedDash({14.0f, 2.0f, 0.0f}, false, true));
    EXPECT_NE(ai->GetTicketPool(0).count, tokens) << "a token was taken";
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_SUPER_SPEED_DASH);
    EXPECT_FALSE(npc.StartSuperSpeedDash({2.0f, 8.0f, 0.0f}, true, true)) << "one dash at a time";

    TDamageInfo shot;
    shot.amount = 30.0f;
    soldier.ApplyDamage(&shot, false, false);
    EXPECT_EQ(soldier.GetHealth(), 100.0f) << "invulnerable while it dashes";
    int frames = 0;
    for (; frames < 100 && npc.IsSuperSpeedActive(); ++frames) {
        npc.Update(33);
    }
    EXPECT_EQ(frames, 31) << "12 units at 12 a second";
    EXPECT_EQ(soldier.GetPosition(), npc.GetSuperSpeedTarget());
    EXPECT_NEAR(soldier.GetPosition().X, 14.0f, 1e-3f);
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_IDLE);
    EXPECT_GE(npc.GetTimer(2), 1900.0f) << "the cooldown runs";
    soldier.ApplyDamage(&shot, false, false);
    EXPECT_LT(soldier.GetHealth(), 100.0f) << "vulnerable again";

    // No token left: no dash.
    npc.SetTimer(2, -1.0f);
    while (ai->IsTicketAvailable(0)) {
        ai->UseTicket(0);
    }
    EXPECT_FALSE(npc.StartSuperSpeedDash({2.0f, 2.0f, 0.0f}, false, true));
    EXPECT_FALSE(npc.IsSuperSpeedActive());
    EXPECT_TRUE(npc.StartSuperSpeedDash({2.0f, 2.0f, 0.0f}, true, false)) << "a forced dash needs no token";
}

// A lifted soldier rises at one unit a second to at most 2.6, falls once its six seconds are up and lands where
// it was lifted; lifted again while it hovers it is slammed down. The rows stay as set: the state set does not
// run between the passes.
TEST_F(SoldierTest, ALiftedSoldierHoversAndLandsAndASecondLiftSlamsItDown) {
    CNPCComponent& npc = Soldier();
    global.Update();
    CStatesSetComponent& states = StatesOf(npc);
    CGameObject& soldier = *npc.GetOwner();
    soldier.SetPosition({0.0f, 0.0f, 1.0f});
    CGameObject& lifter = MakeObject(42);
    lifter.SetPosition({3.0f, 0.0f, 0.0f});
    const auto lift = [&] {
        EvPowerLift event;
        event.player = lifter.GetHandle().ToNumber();
        global.SendEvent(event);
    };
    const auto row = [&] { return states.GetCurrentState(npc.GetFullBodyLayer()); };
    lift();
    ASSERT_EQ(row(), npc.AnimRow(NPCAnim::LiftLevitateStart));
    npc.UpdateLevitation(500);
    npc.UpdateLevitation(500);
    EXPECT_NEAR(soldier.GetPosition().Z, 2.0f, 1e-4f);
    states.SetState(npc.GetFullBodyLayer(), npc.AnimRow(NPCAnim::LiftLevitate), 0, -1);
    for (int i = 0; i < 11; ++i) {
        npc.UpdateLevitation(500);
    }
    EXPECT_NEAR(soldier.GetPosition().Z, 3.6f, 1e-4f) << "no higher than 2.6";
    EXPECT_EQ(row(), npc.AnimRow(NPCAnim::LiftLevitateStop)) << "six seconds aloft";
    int frames = 0;
    for (; frames < 100 && npc.GetLiftHeight() > 0.0f; ++frames) {
        npc.UpdateLevitation(33);
    }
    EXPECT_LT(frames, 30);
    EXPECT_EQ(soldier.GetPosition(), vector3df(0.0f, 0.0f, 1.0f)) << "landed where it was lifted";

    npc.SetBehaviorState(CNPCComponent::STATE_IDLE);
    states.SetState(npc.GetFullBodyLayer(), npc.AnimRow(NPCAnim::Idle), 0, -1);
    lift();
    npc.UpdateLevitation(1000);
    states.SetState(npc.GetFullBodyLayer(), npc.AnimRow(NPCAnim::LiftLevitate), 0, -1);
    lift();
    ASSERT_EQ(row(), npc.AnimRow(NPCAnim::LiftLevitateHitGround));
    npc.UpdateLevitation(100);
    EXPECT_LT(soldier.GetPosition().Z, 2.0f) << "slammed down at once";
    for (frames = 0; frames < 100 && npc.GetLiftHeight() > 0.0f; ++frames) {
        npc.UpdateLevitation(33);
    }
    EXPECT_EQ(soldier.GetPosition().Z, 1.0f);
}

} // namespace
} // namespace tests

// The soldier's special abilities on the walkable test level: the super-speed dash with the director's dash
// tokens, invulnerable on its way, and the lift power's hover and landing.
#include "AI/CNPCComponent.h"
#include "Events/GameEvents.h"
#include "Level/CWayPointObject.h"
#include "Objects/CDamageComponent.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentDamage.h"
#include "Objects/Records/CComponentHealth.h"
#include "Player/CHealthComponent.h"
#include "Script/CScriptManager.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include "SoldierMindWorld.h"
#include "SoldierTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
        mind.evasionCooldownMin = 2000;
        mind.evasionCooldownMax = 3000;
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

    // A level script's dash needs no token.
    soldier.SetId(1);
    auto* far = new CWayPointObject(41, {2.0f, 6.0f, 0.0f});
    zone.AddWaypoint(far);
    far->Init(&zone);
    const std::string script = "NPCSuperSpeedToWaypoint(1, 41)";
    ASSERT_EQ(CScriptManager::GetInstance()->LoadChunk(script.data(), script.size(), "test", true), 0);
    EXPECT_TRUE(npc.IsSuperSpeedActive());
    EXPECT_NEAR(npc.GetSuperSpeedTarget().Y, 6.0f, 1e-3f);
    for (int i = 0; i < 100 && npc.IsSuperSpeedActive(); ++i) {
        npc.Update(33);
    }

    // No token left: no dash.
    npc.SetTimer(2, -1.0f);
    while (ai->IsTicketAvailable(0)) {
        ai->UseTicket(0);
    }
    EXPECT_FALSE(npc.StartSuperSpeedDash({2.0f, 2.0f, 0.0f}, false, true));
    EXPECT_FALSE(npc.IsSuperSpeedActive());
    EXPECT_TRUE(npc.StartSuperSpeedDash({2.0f, 2.0f, 0.0f}, true, false)) << "a forced dash needs no token";
}

// On arrival the dash cooldown and the cover time are drawn from their ranges; a range whose upper bound is -1
// or not above its lower bound gives the lower bound.
TEST_F(SoldierAbilityTest, TheTimersADashRestartsTakeTheLowerBoundOfAnEmptyRange) {
    struct SCase {
        int32_t cooldownMin, cooldownMax, coverMin, coverMax;
        bool exact;
    };
    float y = 2.0f;
    for (const SCase& c :
         {SCase{2000, -1, 500, -1, true}, SCase{2000, 1000, 500, 500, true}, SCase{2000, 3000, 500, 900, false}}) {
        SCOPED_TRACE(std::to_string(c.cooldownMin) + ".." + std::to_string(c.cooldownMax));
        mind.evasionCooldownMin = c.cooldownMin;
        mind.evasionCooldownMax = c.cooldownMax;
        mind.lowCoverPauseMin = c.coverMin;
        mind.lowCoverPauseMax = c.coverMax;
        // Each soldier on a lane of its own, clear of the ones before.
        CGameObject& soldier = Soldier({2.0f, y, 0.0f}, kNoPatrol, mind, &body);
        CNPCComponent& npc = *Npc(soldier);
        ASSERT_TRUE(npc.StartSuperSpeedDash({8.0f, y, 0.0f}, true, true));
        y += 3.0f;
        for (int i = 0; i < 100 && npc.IsSuperSpeedActive(); ++i) {
            npc.Update(33);
        }
        ASSERT_FALSE(npc.IsSuperSpeedActive());
        // The arrival's frame has already counted the timers down a little.
        const int32_t cooldownTop = c.exact ? c.cooldownMin : c.cooldownMax;
        const int32_t coverTop = c.exact ? c.coverMin : c.coverMax;
        EXPECT_GT(npc.GetTimer(2), static_cast<float>(c.cooldownMin - 100));
        EXPECT_LE(npc.GetTimer(2), static_cast<float>(cooldownTop));
        EXPECT_GT(npc.GetTimer(7), static_cast<float>(c.coverMin - 100));
        EXPECT_LE(npc.GetTimer(7), static_cast<float>(coverTop));
    }
}

// A hit in the open is answered first by a side-step dash when one may start; while it runs, further hits
// start nothing else.
TEST_F(SoldierAbilityTest, AHitInTheOpenIsAnsweredByASideStepDash) {
    CGameObject& soldier = Soldier({2.0f, 2.0f, 0.0f}, kNoPatrol, mind, &body);
    CNPCComponent& npc = *Npc(soldier);
    player->SetPosition({12.0f, 2.0f, 0.0f});
    npc.ChangeTarget(player);
    npc.SetTimer(2, -1.0f);
    npc.ReactToHit();
    ASSERT_TRUE(npc.IsSuperSpeedActive());
    EXPECT_NEAR(std::abs(npc.GetSuperSpeedTarget().Y - 2.0f), 3.0f, 1e-3f) << "three units to one side";
    EXPECT_NEAR(npc.GetSuperSpeedTarget().X, 2.0f, 1e-3f);
    npc.ReactToHit();
    EXPECT_FALSE(npc.IsSplitActive());
    EXPECT_EQ(npc.GetBehaviorState(), CNPCComponent::STATE_SUPER_SPEED_DASH);
}

// The mind hands a hit on to the soldier's own answer (here a dash aside), except a hit from a damage zone.
TEST_F(SoldierAbilityTest, TheMindLetsTheSoldierAnswerAHitUnlessADamageZoneDealtIt) {
    CGameObject& burner = MakeObject(80);
    AddComponent<CDamageComponent>(burner, CDamageComponent::kTypeId, &Keep(CComponentDamage{}));
    player->SetPosition({12.0f, 2.0f, 0.0f});
    for (const bool fromZone : {true, false}) {
        SCOPED_TRACE(fromZone ? "from a damage zone" : "from the player");
        CGameObject& soldier = Soldier({2.0f, 2.0f, 0.0f}, kNoPatrol, mind, &body);
        CNPCComponent& npc = *Npc(soldier);
        npc.ChangeTarget(player);
        npc.SetTimer(2, -1.0f);
        TDamageInfo hit = Damage(10.0f, fromZone ? &burner : player);
        Mind(soldier).OnMessage(CHealthComponent::kMessageHit, &hit);
        EXPECT_EQ(npc.IsSuperSpeedActive(), !fromZone);
    }
}

// The split: three clones from the level's pool dash out to clear, separate points round the hidden soldier;
// one that goes back to its pool early is dropped; when the split's time is up the others dash back together
// and the soldier reappears there with their health, the clones back in their pool.
TEST_F(SoldierAbilityTest, ASplitScattersClonesThatRegroupEvenWhenOneIsPooledEarly) {
    constexpr int32_t kClone = 6000;
    CObjectLibraryWriter writer;
    CComponentHealth health;
    health.maxHealth = 100.0f;
    writer.AddTemplate(kClone).Add(health, true).Add(walking, true).Add(body, true).Add(mind, true);
    std::unique_ptr<CGameObjectManager> library = writer.BuildManager();
    level.SetObjectManager(library.get());
    body.cloneTemplate = kClone;
    body.splitDuration = 1000.0f;
    body.splitCooldown = 5000.0f;
    mind.switchI = true;
    CGameObject& soldier = Soldier({5.0f, 5.0f, 0.0f}, kNoPatrol, mind, &body);
    CNPCComponent& npc = *Npc(soldier);
    EXPECT_FALSE(npc.StartSplit()) << "the first split waits its cooldown";
    for (int i = 0; i < 5; ++i) {
        npc.Update(1000);
    }
    // A target far off on open ground: the clones are asked to fight it too.
    player->SetPosition({5.0f, 40.0f, 0.0f});
    npc.ChangeTarget(player);
    ASSERT_TRUE(npc.StartSplit());
    EXPECT_FALSE(npc.StartSplit()) << "one split at a time";
    const auto frame = [&] {
        npc.Update(33);
        for (const ObjectHandle& handle : npc.GetSplitClones()) {
            if (CGameObject* clone = handle.Get()) {
                Npc(*clone)->Update(33);
            }
        }
    };
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    ASSERT_EQ(npc.GetSplitPhase(), 4);
    ASSERT_EQ(npc.GetSplitClones().size(), 3u);
    EXPECT_FALSE(soldier.IsVisible());
    for (const ObjectHandle& handle : npc.GetSplitClones()) {
        EXPECT_EQ(Npc(*handle.Get())->GetRequestedTarget(), player) << "the soldier's target, asked for";
    }
    for (int i = 0; i < 10; ++i) {
        frame();
    }
    std::vector<vector3df> spots;
    for (const ObjectHandle& handle : npc.GetSplitClones()) {
        const CGameObject* clone = handle.Get();
        ASSERT_NE(clone, nullptr);
        EXPECT_TRUE(clone->IsVisible());
        EXPECT_NEAR(clone->GetHealth(), 100.0f / 3.0f, 1e-3f);
        EXPECT_GE(clone->GetPosition().getDistanceFrom(soldier.GetPosition()), 1.5f);
        for (const vector3df& other : spots) {
            EXPECT_GT(clone->GetPosition().getDistanceFrom(other), 1.0f);
        }
        spots.push_back(clone->GetPosition());
    }
    npc.GetSplitClones()[1].Get()->ReturnToPool();
    for (int i = 0; i < 60 && npc.IsSplitActive(); ++i) {
        frame();
    }
    EXPECT_FALSE(npc.IsSplitActive());
    EXPECT_TRUE(soldier.IsVisible());
    EXPECT_TRUE(soldier.IsActive()) << "two clones were left";
    EXPECT_NEAR(soldier.GetHealth(), 200.0f / 3.0f, 1e-3f);
    EXPECT_LT(soldier.GetPosition().getDistanceFrom((spots[0] + spots[2]) * 0.5f), 0.5f) << "where they met";
    EXPECT_TRUE(npc.GetSplitClones().empty());
    EXPECT_FALSE(npc.StartSplit()) << "the cooldown runs";
    level.DestroyPools();
    level.SetObjectManager(nullptr);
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

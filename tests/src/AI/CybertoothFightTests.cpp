// The cybertooth's leap at its target (where it aims for a standing and a moving target, leading only where the led
// point can be reached), its mid-air strike, a target destroyed under a leap, and its life in a level frame by frame.
#include "AI/CCybertoothAiComponent.h"

#include "Player/CHealthComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/TDamageInfo.h"

#include "tests/src/AI/CreatureScenario.h"
#include "tests/src/AI/CybertoothTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using vantor::core::vector3df;

namespace tests {
namespace {

class CybertoothFightTest : public CybertoothTest {
protected:
    // A chasing cybertooth at the origin facing +y, its leap ready, with the target.
    Cybertooth& Ready(CGameObject& target) {
        Cybertooth& cybertooth = MakeCybertooth();
        cybertooth.SetTarget(&target);
        cybertooth.SetMode(Cybertooth::MODE_CHASE);
        cybertooth.SetJumpCooldown(-1);
        return cybertooth;
    }
    // The player standing at the point.
    CGameObject& StandingPlayer(const vector3df& at) {
        player->SetPosition(at);
        player->PreUpdate();
        player->SetVelocity({});
        return *player;
    }
    // Where the creature's feet come down after t seconds on the launch velocity under the gravity.
    static vector3df Ballistic(const Cybertooth& cybertooth, float t, float gravity) {
        return cybertooth.GetOwner()->GetPosition() + cybertooth.GetJumpVelocity() * t -
               vector3df(0.0f, 0.0f, 0.5f * gravity * t * t);
    }
};

TEST_F(CybertoothFightTest, ALeapAtAStandingTargetGoesToItsMeleeApproachPoint) {
    CGameObject& target = StandingPlayer({0.0f, 10.0f, 0.0f});
    Cybertooth& cybertooth = Ready(target);
    ASSERT_TRUE(cybertooth.TryJumpAttack());
    EXPECT_EQ(cybertooth.GetState(), Cybertooth::STATE_JUMP_ATTACK);
    EXPECT_EQ(PlayingRow(cybertooth), "JumpAttackStart");
    EXPECT_EQ(cybertooth.GetJumpTarget(), nullptr);
    ASSERT_GE(cybertooth.GetMeleeSector(), 0);
    const auto& targetable = *static_cast<CTargetableComponent*>(target.GetComponent(COMPONENT_TARGETABLE));
    // The approach point lies at the mean attack distance (2 and 4).
    const vector3df approach = targetable.GetMeleeSectorPoint(cybertooth.GetMeleeSector(), 3.0f);
    EXPECT_LT(cybertooth.GetJumpPoint().getDistanceFrom(approach), 1e-4f);
    EXPECT_GE(cybertooth.GetJumpCooldown(), 2000) << "the cooldown restarts with the leap";

    // It flies there and lands.
    int frames = 0;
    const std::set<std::string> seen = RunWhileIn(cybertooth, Cybertooth::STATE_JUMP_ATTACK, 150, frames);
    EXPECT_TRUE(seen.contains("JumpAir"));
    EXPECT_TRUE(seen.contains("JumpAttackLand"));
    EXPECT_NE(cybertooth.GetState(), Cybertooth::STATE_JUMP_ATTACK) << frames;
    vector3df landed = cybertooth.GetOwner()->GetPosition();
    landed.Z = approach.Z;
    EXPECT_LT(landed.getDistanceFrom(approach), 1.0f);

    // Refused: cooldown running, too near, too far, not in front.
    struct SCase {
        const char* name;
        vector3df at;
        int32_t cooldown;
    };
    for (const SCase& test : {SCase{"cooldown", {0.0f, 10.0f, 0.0f}, 500}, SCase{"near", {0.0f, 5.0f, 0.0f}, -1},
                              SCase{"far", {0.0f, 16.0f, 0.0f}, -1}, SCase{"aside", {6.0f, 8.0f, 0.0f}, -1}}) {
        SCOPED_TRACE(test.name);
        Cybertooth& other = Ready(StandingPlayer(test.at));
        other.SetJumpCooldown(test.cooldown);
        EXPECT_FALSE(other.TryJumpAttack());
        EXPECT_NE(other.GetState(), Cybertooth::STATE_JUMP_ATTACK);
    }
}

TEST_F(CybertoothFightTest, ALeapAtAMovingTargetLandsShortOfItLeadingOnlyWhereReachable) {
    struct SCase {
        const char* name;
        vector3df at;
        vector3df velocity;
        bool leads;
    };
    const SCase cases[] = {
        {"walking across", {0.0f, 10.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, true},
        // Led 300 a second to the side, the point lies far off the mesh: it aims where the target is.
        {"led off the mesh", {0.0f, 10.0f, 0.0f}, {300.0f, 0.0f, 0.0f}, false},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        Cybertooth& cybertooth = MakeCybertooth();
        CGameObject& target = Runner(test.at, test.velocity);
        cybertooth.SetTarget(&target);
        cybertooth.SetMode(Cybertooth::MODE_CHASE);
        cybertooth.SetJumpCooldown(-1);
        ASSERT_TRUE(cybertooth.TryJumpAttack());
        EXPECT_EQ(cybertooth.GetJumpTarget(), &target);
        const CComponentCybertoothAi& data = *cybertooth.GetCybertoothData();
        const float t = cybertooth.ComputeJumpVelocity(data.jumpAttackSpeed, data.jumpAttackGravity);
        ASSERT_GT(t, 0.0f);
        // Below the top of the target, the landing offset short of it on the creature's side (-y), where the
        // target will be when it leads, else where it is.
        const vector3df top = test.at + vector3df(0.0f, 0.0f, target.GetCollisionHeight() - data.aimDrop);
        const vector3df shortOf = top + vector3df(0.0f, -1.0f, 0.0f) * data.landingOffset;
        const vector3df expected = test.leads ? shortOf + test.velocity * t : shortOf;
        const vector3df reached = Ballistic(cybertooth, t, data.jumpAttackGravity);
        EXPECT_LT(reached.getDistanceFrom(expected), 0.01f);
        if (!test.leads) {
            EXPECT_NEAR(t, expected.getLength() / data.jumpAttackSpeed, 1e-4f) << "straight at the launch speed";
        }
        objects.pop_back();
    }

    // With "jump at target" set, a standing target is leapt at as a moving one.
    CComponentCybertoothAi& data = DataOf(MakeCybertooth());
    objects.pop_back();
    data.jumpAtTarget = true;
    Cybertooth& cybertooth = Ready(StandingPlayer({0.0f, 10.0f, 0.0f}));
    EXPECT_TRUE(cybertooth.TryJumpAttack());
    EXPECT_EQ(cybertooth.GetJumpTarget(), player);
    data.jumpAtTarget = false;
}

TEST_F(CybertoothFightTest, AMidAirStrikeLandsInReachAndRestartsTheCooldownOnlyThen) {
    struct SCase {
        vector3df at;
        bool lands;
    };
    // Reach: the target's capsule radius, the strike margin (1) and the strike reach (1) around its top.
    for (const SCase test : {SCase{{0.0f, 1.0f, -1.0f}, true}, SCase{{0.0f, 6.0f, 0.0f}, false}}) {
        SCOPED_TRACE(test.at.Y);
        Cybertooth& cybertooth = MakeCybertooth();
        CGameObject& target = Runner({0.0f, 9.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        cybertooth.SetTarget(&target);
        cybertooth.SetJumpCooldown(-1);
        ASSERT_TRUE(cybertooth.TryJumpAttack());
        cybertooth.SetJumpCooldown(-1);
        target.SetPosition(test.at);
        const auto& health = *static_cast<CHealthComponent*>(target.GetComponent(COMPONENT_HEALTH));
        const float before = health.GetHealth();
        cybertooth.Strike();
        EXPECT_EQ(health.GetHealth() < before, test.lands);
        if (test.lands) {
            EXPECT_GE(cybertooth.GetJumpCooldown(), 2000);
        } else {
            EXPECT_EQ(cybertooth.GetJumpCooldown(), -1);
        }
        objects.pop_back();
    }
}

// The target goes away in mid-flight: the creature flies on and lands without touching it.
TEST_F(CybertoothFightTest, ATargetDestroyedUnderALeapIsLetGo) {
    Cybertooth& cybertooth = MakeCybertooth();
    CGameObject& target = Runner({0.0f, 10.0f, 0.0f}, {2.0f, 0.0f, 0.0f});
    cybertooth.SetTarget(&target);
    cybertooth.SetJumpCooldown(-1);
    ASSERT_TRUE(cybertooth.TryJumpAttack());
    int frames = 0;
    for (; cybertooth.GetJumpKind() < 0 && frames < 60; ++frames) {
        cybertooth.GetOwner()->Update(33);
    }
    ASSERT_EQ(cybertooth.GetJumpKind(), 0) << "airborne";
    Destroy(target);
    EXPECT_EQ(cybertooth.GetTarget(), nullptr);
    EXPECT_EQ(cybertooth.GetJumpTarget(), nullptr);
    RunWhileIn(cybertooth, Cybertooth::STATE_JUMP_ATTACK, 150, frames);
    EXPECT_NE(cybertooth.GetState(), Cybertooth::STATE_JUMP_ATTACK);
    EXPECT_LT(cybertooth.GetOwner()->GetPosition().Z, 0.5f) << "back on the ground";
}

// The cybertooth's life in a level (the walking creatures' scenario): it patrols, notices the player, runs at him,
// bites, leaps at him, is set on fire and dies burning. The log is the same in every run.
class CybertoothScenarioTest : public CybertoothTest {
protected:
    SCreatureScenarioResult Play() {
        SCreatureScenario steps;
        steps.patrolFrames = 70;
        steps.closeInFrames = 250;
        steps.leapFrames = 150;
        steps.deathKind = Cybertooth::kKindFlames;
        SCreatureScenarioResult result = PlayCreatureScenario<Cybertooth>(
            *player, steps,
            [this]() -> Cybertooth& {
                return MakeCybertooth({0.0f, 0.0f, 0.0f}, kWithFlames, kPatrolPoint);
            },
            PlayingRow);
        objects.pop_back();
        return result;
    }
};

TEST_F(CybertoothScenarioTest, ItPatrolsNoticesRunsBitesLeapsAndDiesBurningTheSameWayEveryRun) {
    const SCreatureScenarioResult first = Play();
    const SCreatureScenarioResult second = Play();
    EXPECT_EQ(first.lines, second.lines);
    SCOPED_TRACE(first.Joined());
    const auto has = [&](const std::string& text) { return first.Has(text); };
    EXPECT_TRUE(has("mode 1 state 1")) << "patrols";
    EXPECT_TRUE(has("mode 3 state 1") || has("mode 3 state 2") || has("mode 4 state 1") || has("mode 4 state 2"))
        << "notices the player and runs at him";
    EXPECT_TRUE(has("state 3 Attack")) << "bites";
    EXPECT_TRUE(has("player hurt")) << "the bite lands";
    EXPECT_TRUE(has("state 5 JumpAttackStart") && has("state 5 JumpAir") && has("state 5 JumpAttackLand")) << "leaps";
    EXPECT_TRUE(has("mode 7 state 8 DeathFlames")) << "dies burning";
    EXPECT_EQ(first.lines.back(), "dead");
    EXPECT_LT(first.patrolled.Y, -1.0f) << "walked towards its patrol point at (0, -10)";
    EXPECT_LT(first.closedIn.getDistanceFrom(vector3df(0.0f, 20.0f, 0.0f)), 5.0f) << "ran up to the player";
}

} // namespace
} // namespace tests

// The cybertooth made from its template: jumps to points by height and their landings (and the cap on a flight
// never passed), its plain, burning and thrown deaths, the level's "SetState", script orders and messages, and its
// return to its pool.
#include "AI/CCybertoothAiComponent.h"

#include "AI/CAwarenessComponent.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"
#include "Script/CScriptManager.h"

#include "tests/src/AI/CybertoothTestWorld.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using vantor::core::vector3df;

namespace tests {
namespace {

using Cybertooth = CCybertoothAiComponent;

// The height difference alone picks the three rows of a jump, since the horizontal distance is 8
// in each case. A rise of 3 takes the up rows, a drop of 3 the down rows, and a rise of 0.5 still
// counts as level, so the limit for a climb lies somewhere between 0.5 and 3.
TEST_F(CybertoothTest, JumpsStartByHeightAndEndInTheirLandState) {
    // Nobody in sight: after landing it has no target to run at and idles.
    player->SetPosition({0.0f, 80.0f, 0.0f});
    struct SCase {
        float dz;
        const char* start;
        const char* air;
        const char* land;
    };
    for (const SCase test : {SCase{3.0f, "JumpUpStart", "JumpUpAir", "JumpUpLand"},
                             SCase{-3.0f, "JumpDownStart", "JumpDownAir", "JumpDownLand"},
                             SCase{0.5f, "JumpStart", "JumpAir", "JumpLand"}}) {
        SCOPED_TRACE(test.start);
        // Starting at height 10 leaves room for the downward case, whose point lies at 10 - 3 = 7,
        // still well above the floor at 0.
        Cybertooth& cybertooth = MakeCybertooth({0.0f, 0.0f, 10.0f});
        ASSERT_FALSE(cybertooth.IsInert());
        ASSERT_TRUE(cybertooth.JumpToPoint({0.0f, 8.0f, 10.0f + test.dz}));
        EXPECT_EQ(PlayingRow(cybertooth), test.start);
        int frames = 0;
        // The helper notes the playing row after each update, so the start row has to be checked
        // before this call, while the air and land rows are gathered on the way. The limit of 200
        // frames (6.6 s) turns a jump that hangs into a failed check instead of an endless loop.
        const std::set<std::string> seen = RunWhileIn(cybertooth, Cybertooth::STATE_JUMP_TO_POINT, 200, frames);
        EXPECT_TRUE(seen.contains(test.air));
        EXPECT_TRUE(seen.contains(test.land));
        EXPECT_EQ(cybertooth.GetState(), Cybertooth::STATE_IDLE) << "after " << frames << " frames";
        // A negative jump kind means that no flight is under way. The jump straight up below
        // relies on this to tell the launch and the landing apart.
        EXPECT_EQ(cybertooth.GetJumpKind(), -1);
        // It flew to the point: landed past it horizontally, within a frame's flight.
        EXPECT_NEAR(cybertooth.GetOwner()->GetPosition().Y, 8.0f, 1.0f);
        // Destroys this case's cybertooth, so the next case starts with a fresh one; the reference
        // taken above must not be used after this.
        objects.pop_back();
    }
}

TEST_F(CybertoothTest, AJumpStraightUpEndsByTheCapAndFallsToTheGround) {
    player->SetPosition({0.0f, 80.0f, 0.0f});
    Cybertooth& cybertooth = MakeCybertooth({0.0f, 0.0f, 0.0f});
    // The point is directly overhead, so there is no horizontal distance to cover and passing the
    // point cannot end the flight. That leaves the cap on the flight time to bring it down.
    ASSERT_TRUE(cybertooth.JumpToPoint({0.0f, 0.0f, 5.0f}));
    EXPECT_EQ(PlayingRow(cybertooth), "JumpUpStart");
    int launchFrames = 0;
    // The jump state begins on the ground with the start row, and the creature is airborne only
    // once the jump kind is no longer negative. These frames are counted apart so that they don't
    // lengthen the measured flight.
    for (; cybertooth.GetJumpKind() < 0 && launchFrames < 60; ++launchFrames) {
        cybertooth.GetOwner()->Update(33);
    }
    ASSERT_EQ(cybertooth.GetJumpKind(), 1) << "airborne, jumping up";
    // Flight time 5 / 20 = 0.25 s, capped at 1.25 s: about 38 frames.
    int flightFrames = 0;
    // Counts the frames in the air alone: 1250 ms / 33 ms is 37.9, so the cap falls in the 38th
    // frame. The bounds of 37 and 40 below leave room for the frames in which the flight starts
    // and ends.
    for (; cybertooth.GetJumpKind() >= 0 && flightFrames < 100; ++flightFrames) {
        cybertooth.GetOwner()->Update(33);
    }
    EXPECT_GE(flightFrames, 37);
    EXPECT_LE(flightFrames, 40);
    EXPECT_EQ(PlayingRow(cybertooth), "JumpUpLand");
    EXPECT_NEAR(cybertooth.GetOwner()->GetPosition().Z, 0.0f, 0.01f) << "back on the floor";
    int frames = 0;
    RunWhileIn(cybertooth, Cybertooth::STATE_JUMP_TO_POINT, 100, frames);
    EXPECT_EQ(cybertooth.GetState(), Cybertooth::STATE_IDLE);
}

// A burning death needs both the flames kind and a template that has the flames row; without the
// row it falls back to the plain death. A thrown death is tested apart, because it passes through
// recovery before it reaches the death state.
TEST_F(CybertoothTest, ItDiesPlainlyBurningOrThrown) {
    struct SCase {
        const char* name;
        int32_t templateId;
        int32_t kind;
        const char* playing;
        int32_t fadeMs;
    };
    const SCase cases[] = {
        {"plain", kWithFlames, 0, "Death", 0},
        {"burning", kWithFlames, Cybertooth::kKindFlames, "DeathFlames", 250},
        {"burning without flames", kWithoutFlames, Cybertooth::kKindFlames, "Death", 0},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        Cybertooth& cybertooth = MakeCybertooth({}, test.templateId);
        // The row index is negative when the template lacks the state. Checking it here shows that
        // the third case plays the plain death because the row is absent, not because the kind was
        // overlooked.
        EXPECT_EQ(cybertooth.GetRow(Cybertooth::ROW_DEATH_FLAMES) >= 0, test.templateId == kWithFlames);
        TDamageInfo damage;
        damage.kind = test.kind;
        // The death message goes straight to the component, so no health has to be taken off
        // first. The damage travels as a pointer to a local, which stays alive for the whole call.
        cybertooth.OnMessage(CHealthComponent::kMessageDied, &damage);
        EXPECT_EQ(cybertooth.GetMode(), Cybertooth::MODE_DYING);
        EXPECT_EQ(cybertooth.GetState(), Cybertooth::STATE_DEATH);
        EXPECT_EQ(PlayingRow(cybertooth), test.playing);
        // A fade of 0 in the table means that the blend time is left unchecked for that case, not
        // that it is expected to be zero.
        if (test.fadeMs > 0) {
            const SCreatureActionLayers& layers = cybertooth.GetLayers();
            EXPECT_EQ(StatesOf(cybertooth).GetTransitionals()[static_cast<size_t>(layers.actionRoot)].duration,
                      test.fadeMs);
        }
        objects.pop_back();
    }
    // Thrown: recovery first (the ragdoll and getting up), then death.
    Cybertooth& cybertooth = MakeCybertooth();
    TDamageInfo thrown;
    thrown.kind = Cybertooth::kKindRagdollDeath;
    cybertooth.OnMessage(CHealthComponent::kMessageDied, &thrown);
    EXPECT_EQ(cybertooth.GetState(), Cybertooth::STATE_RECOVER);
    // The ragdoll's two messages are sent by hand, in the order in which a real fall would give
    // them: started, then got up. The creature stays in recovery through both, and the death state
    // comes when the getting-up row has run out.
    cybertooth.OnMessage(CPhysicsRagdollComponent::kMessageStarted, nullptr);
    EXPECT_EQ(PlayingRow(cybertooth), "RagdollPosture");
    cybertooth.OnMessage(CPhysicsRagdollComponent::kMessageGotUp, nullptr);
    EXPECT_EQ(PlayingRow(cybertooth), "GetUpAfterRepel");
    int frames = 0;
    RunWhileIn(cybertooth, Cybertooth::STATE_RECOVER, 60, frames);
    EXPECT_EQ(cybertooth.GetState(), Cybertooth::STATE_DEATH);
}

// Two of the cases show that range and facing are separate conditions. The target at (1.5, 2.5) is
// 2.92 away with a cosine of 2.5 / 2.92 = 0.86, so the bite lands. The one at (2, 2) is nearer, at
// 2.83, but its cosine is 0.71 and the bite misses.
TEST_F(CybertoothTest, ABiteNeedsRangeAndFacingAtTheEventAndOnlyALandedOneRestartsTheCooldown) {
    struct SCase {
        vector3df at;
        bool lands;
    };
    // Facing +y: reach 4, and a cosine above 0.819 to the target.
    const SCase cases[] = {
        {{0.0f, 3.0f, 0.0f}, true},   {{1.5f, 2.5f, 0.0f}, true},  {{0.0f, 4.5f, 0.0f}, false},
        {{2.0f, 2.0f, 0.0f}, false},  {{3.0f, 0.5f, 0.0f}, false}, {{0.0f, -3.0f, 0.0f}, false},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.at.X * 100.0f + test.at.Y);
        Cybertooth& cybertooth = MakeCybertooth();
        // The target first stands 3 straight ahead, where the bite state is accepted, and is moved
        // to the case's position only after the bite has begun. The outcome thus depends on where
        // it is when the strike falls, not on where it was at the start.
        CGameObject& target = Runner({0.0f, 3.0f, 0.0f});
        cybertooth.SetTarget(&target);
        ASSERT_TRUE(cybertooth.SetBehaviourState(Cybertooth::STATE_BITE));
        const std::string playing = PlayingRow(cybertooth);
        EXPECT_TRUE(playing == "AttackLeft" || playing == "AttackRight") << playing;
        target.SetPosition(test.at);
        // The value -1 serves as a marker. No frame runs between here and the checks, so it can
        // change only through the bite itself: a miss leaves exactly -1, a hit puts a new time of
        // 2000 to 4000 ms in its place.
        cybertooth.SetJumpCooldown(-1);
        const auto& health = *static_cast<CHealthComponent*>(target.GetComponent(COMPONENT_HEALTH));
        const float before = health.GetHealth();
        cybertooth.Bite();
        EXPECT_EQ(health.GetHealth() < before, test.lands);
        if (test.lands) {
            EXPECT_GE(cybertooth.GetJumpCooldown(), 2000);
            EXPECT_LE(cybertooth.GetJumpCooldown(), 4000);
        } else {
            EXPECT_EQ(cybertooth.GetJumpCooldown(), -1);
        }
        objects.pop_back();
    }
    // Out of the attack band, the bite is refused.
    Cybertooth& cybertooth = MakeCybertooth();
    cybertooth.SetTarget(&Runner({0.0f, 9.0f, 0.0f}));
    EXPECT_FALSE(cybertooth.SetBehaviourState(Cybertooth::STATE_BITE));
}

// The states are entered by different routes, since the leap, the jump and the recovery need a
// target, a point or a hit to begin with. Whatever the route, the end must be the idle state with
// the immobile mode kept, until the order is lifted.
TEST_F(CybertoothTest, HeldImmobileEveryFinishedStateGoesBackToIdle) {
    for (const int32_t state : {Cybertooth::STATE_BITE, Cybertooth::STATE_JUMP_TO_POINT, Cybertooth::STATE_RECOVER,
                                Cybertooth::STATE_CIRCLE, Cybertooth::STATE_JUMP_ATTACK}) {
        SCOPED_TRACE(state);
        Cybertooth& cybertooth = MakeCybertooth();
        Command(*cybertooth.GetOwner(), "imobile", {Flag(true)});
        EXPECT_EQ(cybertooth.GetMode(), Cybertooth::MODE_IMMOBILE);
        // At 3 ahead the target is within the attack band, which the bite state demands. The leap
        // needs more distance, so its branch replaces this target with one at 10.
        cybertooth.SetTarget(&Runner({0.0f, 3.0f, 0.0f}));
        if (state == Cybertooth::STATE_JUMP_ATTACK) {
            // A leap at a target walking by, landing short of it.
            cybertooth.SetTarget(&Runner({0.0f, 10.0f, 0.0f}, {1.0f, 0.0f, 0.0f}));
            cybertooth.SetJumpCooldown(-1);
            ASSERT_TRUE(cybertooth.TryJumpAttack());
        } else if (state == Cybertooth::STATE_JUMP_TO_POINT) {
            ASSERT_TRUE(cybertooth.JumpToPoint({0.0f, 6.0f, 0.0f}));
        } else if (state == Cybertooth::STATE_RECOVER) {
            TDamageInfo hit;
            hit.amount = 1.0f;
            cybertooth.OnMessage(CHealthComponent::kMessageHit, &hit);
            EXPECT_EQ(PlayingRow(cybertooth), "HurtBody");
        } else {
            ASSERT_TRUE(cybertooth.SetBehaviourState(state));
        }
        // Without this check a state that was refused would go unnoticed: the loop below would
        // stop at once, and the creature, still idle, would pass.
        ASSERT_EQ(cybertooth.GetState(), state);
        int frames = 0;
        RunWhileIn(cybertooth, state, 150, frames);
        EXPECT_EQ(cybertooth.GetState(), Cybertooth::STATE_IDLE);
        EXPECT_EQ(cybertooth.GetMode(), Cybertooth::MODE_IMMOBILE);
        Command(*cybertooth.GetOwner(), "imobile", {Flag(false)});
        EXPECT_EQ(cybertooth.GetMode(), Cybertooth::MODE_IDLE);
        objects.pop_back();
    }
}

TEST_F(CybertoothTest, ALevelScriptsSetStateBlendsACybertooth) {
    CScriptManager* scripts = CScriptManager::GetInstance();
    ASSERT_NE(scripts, nullptr);
    Cybertooth& cybertooth = MakeCybertooth();
    cybertooth.SetMode(Cybertooth::MODE_CHASE);
    const int32_t id = cybertooth.GetOwner()->GetId();
    // For an id of 951 the chunk reads SetState(951, 'HurtBody').
    const std::string run = "SetState(" + std::to_string(id) + ", 'HurtBody')";
    ASSERT_EQ(scripts->LoadChunk(run.data(), run.size(), "test", true), 0);
    // The order ends the chase, and the named row plays while mode and state are both idle. The
    // playing row therefore doesn't have to belong to the behaviour state.
    EXPECT_EQ(cybertooth.GetMode(), Cybertooth::MODE_IDLE);
    EXPECT_EQ(cybertooth.GetState(), Cybertooth::STATE_IDLE);
    EXPECT_EQ(PlayingRow(cybertooth), "HurtBody");
    const SCreatureActionLayers& layers = cybertooth.GetLayers();
    EXPECT_EQ(StatesOf(cybertooth).GetTransitionals()[static_cast<size_t>(layers.actionRoot)].duration, 250);
}

TEST_F(CybertoothTest, ScriptOrdersAndMessagesSteerIt) {
    player->SetPosition({0.0f, 80.0f, 0.0f});
    Waypoint(32, {6.0f, 12.0f, 3.0f});
    Waypoint(31, {0.0f, 12.0f, 0.0f}, 32);

    // "run": the waypoint becomes the goal (with its chain when asked) and it runs there from idle.
    Cybertooth& runner = MakeCybertooth();
    Command(*runner.GetOwner(), "run", {Number(31), Flag(true)});
    EXPECT_EQ(runner.GetMode(), Cybertooth::MODE_RUN);
    EXPECT_EQ(runner.GetMovePoint(), vector3df(0.0f, 12.0f, 0.0f));
    ASSERT_NE(runner.GetWaypoint(), nullptr);
    EXPECT_EQ(runner.GetSpeedFactor(), runner.GetCybertoothData()->runSpeedFactor);
    int frames = 0;
    RunWhileIn(runner, Cybertooth::STATE_IDLE, 40, frames);
    EXPECT_EQ(runner.GetState(), Cybertooth::STATE_MOVE);
    // Unknown waypoint, no exit point in its zone: one line each, nothing changes.
    EXPECT_EQ(LinesWith("ignored", [&] {
                  Command(*runner.GetOwner(), "run", {Number(99)});
                  Command(*runner.GetOwner(), "exit_area");
              }),
              2);
    EXPECT_EQ(runner.GetMode(), Cybertooth::MODE_RUN);
    // At 31 it runs on to 32; there its waypoints run out, and with nobody to chase it idles.
    runner.OnMessage(GroundNavigationComponent::kMessageStopped, nullptr);
    EXPECT_EQ(runner.GetMovePoint(), vector3df(6.0f, 12.0f, 3.0f));
    EXPECT_FALSE(runner.GetModeFlag());
    runner.OnMessage(GroundNavigationComponent::kMessageStopped, nullptr);
    EXPECT_TRUE(runner.GetModeFlag());
    runner.GetOwner()->Update(33);
    EXPECT_EQ(runner.GetMode(), Cybertooth::MODE_IDLE);

    // A jump link of the navigation: it jumps to the linked waypoint, here a climb.
    Cybertooth& jumper = MakeCybertooth();
    int32_t id = 31;
    GroundNavigationComponent::SLinkReached link;
    // The link hands over its waypoint id as raw bytes, so this points at the local id, which must
    // outlive both messages. The id names waypoint 31, yet the jump goes to (6, 12, 3), the place
    // of 32, because 31 chains on to it.
    link.linkData = reinterpret_cast<const uint8_t*>(&id);
    link.linkType = 0;
    jumper.OnMessage(GroundNavigationComponent::kMessageLinkReached, &link);
    EXPECT_EQ(jumper.GetState(), Cybertooth::STATE_IDLE) << "not a jump link";
    link.linkType = 1;
    jumper.OnMessage(GroundNavigationComponent::kMessageLinkReached, &link);
    EXPECT_EQ(jumper.GetState(), Cybertooth::STATE_JUMP_TO_POINT);
    EXPECT_EQ(jumper.GetJumpPoint(), vector3df(6.0f, 12.0f, 3.0f));

    // "jump_attack": at the player, at once.
    Cybertooth& leaper = MakeCybertooth();
    // The player still stands 80 away, much farther than the 16 at which the creature's own leap
    // is refused. The order leaps all the same and sets target, jump target and chase mode itself.
    Command(*leaper.GetOwner(), "jump_attack");
    EXPECT_EQ(leaper.GetTarget(), player);
    EXPECT_EQ(leaper.GetJumpTarget(), player);
    EXPECT_EQ(leaper.GetMode(), Cybertooth::MODE_CHASE);
    EXPECT_EQ(leaper.GetState(), Cybertooth::STATE_JUMP_ATTACK);
    EXPECT_EQ(PlayingRow(leaper), "JumpAttackStart");

    // An alert while idling: the awareness's target is chased.
    player->SetPosition({0.0f, 10.0f, 0.0f});
    Cybertooth& alerted = MakeCybertooth();
    auto& awareness = *static_cast<CAwarenessComponent*>(alerted.GetOwner()->GetComponent(COMPONENT_AWARENESS));
    awareness.BecomeAware(player);
    ASSERT_EQ(awareness.GetTarget(), player);
    // The message carries no data, so the target has to come from the awareness component, which
    // is why that is filled and checked first.
    alerted.OnMessage(CAwarenessComponent::kAlertMessage, nullptr);
    EXPECT_EQ(alerted.GetTarget(), player);
    EXPECT_EQ(alerted.GetMode(), Cybertooth::MODE_CHASE);
    // Chasing without a melee place it searches; the search finds the way and a place and chases again.
    alerted.GetOwner()->Update(33);
    EXPECT_EQ(alerted.GetMode(), Cybertooth::MODE_SEARCH);
    alerted.GetOwner()->Update(33);
    EXPECT_EQ(alerted.GetMode(), Cybertooth::MODE_CHASE);
    EXPECT_GE(alerted.GetMeleeSector(), 0);
}

// Given back to its pool while thrown as a ragdoll, with its target going away, it touches nothing that is gone;
// taken again it runs.
TEST_F(CybertoothTest, ReturnedToItsPoolWhileThrownItLeavesNothingBehind) {
    // This object belongs to the level's pool and not to the fixture's list. It is therefore set
    // up by hand in the same order as the others: skeleton, Init, scene node, then active.
    CGameObject* pooled = level.AcquireObject(kWithFlames);
    ASSERT_NE(pooled, nullptr);
    pooled->AttachSceneNode(Skeleton());
    pooled->Init(&zone);
    pooled->LoadSceneNode();
    pooled->SetActive(true);
    auto& cybertooth = *static_cast<Cybertooth*>(pooled->GetComponent(Cybertooth::kTypeId));
    ASSERT_FALSE(cybertooth.IsInert());
    CGameObject& target = Runner({0.0f, 3.0f, 0.0f});
    cybertooth.SetTarget(&target);
    cybertooth.OnMessage(CPhysicsRagdollComponent::kMessageStarted, nullptr);
    ASSERT_EQ(cybertooth.GetState(), Cybertooth::STATE_RECOVER);
    // The order matters here: the creature goes back first, then its target is destroyed, and only
    // then does the late ragdoll message arrive. The 30 frames after it (about 1 s) give a
    // leftover target pointer the chance to be used.
    pooled->ReturnToPool();
    Destroy(target);
    cybertooth.OnMessage(CPhysicsRagdollComponent::kMessageGotUp, nullptr);
    for (int i = 0; i < 30; ++i) {
        pooled->Update(33);
    }
    EXPECT_EQ(cybertooth.GetTarget(), nullptr);
    CGameObject* again = level.AcquireObject(kWithFlames);
    // The pool must hand out the very same object, since the component reference taken above is
    // used again below. It is only activated this time, without a new skeleton or Init.
    ASSERT_EQ(again, pooled);
    again->SetActive(true);
    for (int i = 0; i < 30; ++i) {
        again->Update(33);
    }
    EXPECT_NE(cybertooth.GetState(), Cybertooth::STATE_RECOVER) << "its recovery ended";
}

TEST_F(CybertoothTest, ItCirclesItsTargetUntilItsLeapHasBeenReadyAWhile) {
    CGameObject& target = *player;
    target.SetPosition({-3.0f, 12.0f, 0.0f});
    target.PreUpdate();
    Cybertooth& cybertooth = MakeCybertooth();
    cybertooth.SetTarget(&target);
    cybertooth.SetMode(Cybertooth::MODE_CHASE);
    // With 3 s still to wait, the leap stays unready through the few frames run below (5 x 33 =
    // 165 ms), so the circling isn't cut short.
    cybertooth.SetJumpCooldown(3000);
    ASSERT_TRUE(cybertooth.SetBehaviourState(Cybertooth::STATE_CIRCLE));
    GroundNavigationComponent& navigation = NavigationOf(cybertooth);
    EXPECT_TRUE(navigation.IsMoving());
    // The circling side records the target on its left (facing +y).
    EXPECT_TRUE(cybertooth.GetCirclingSide());
    vector3df first;
    ASSERT_TRUE(navigation.GetPathEnd(first));
    // The target at (-3, 12) is 12.4 from the creature's start at the origin, so a ring point less
    // than 12 from the target lies nearer to it than the creature does now.
    EXPECT_LT(first.getDistanceFrom(target.GetPosition()), 12.0f) << "the ring point draws it in";
    // Arrived, it plans the next ring point from there and goes on.
    cybertooth.OnMessage(GroundNavigationComponent::kMessageStopped, nullptr);
    vector3df next;
    ASSERT_TRUE(navigation.GetPathEnd(next));
    EXPECT_NE(next, first);
    for (int i = 0; i < 5; ++i) {
        cybertooth.GetOwner()->Update(33);
    }
    EXPECT_EQ(cybertooth.GetState(), Cybertooth::STATE_CIRCLE);
    // Its leap ready for longer than field 21 (in ms): it runs in.
    cybertooth.SetJumpCooldown(-5);
    cybertooth.GetOwner()->Update(33);
    EXPECT_EQ(cybertooth.GetState(), Cybertooth::STATE_MOVE);
}

} // namespace
} // namespace tests

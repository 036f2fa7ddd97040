// The spider drone in combat: the mid-air strike (once per leap, only when contact falls within its hit time),
// the bite (range and facing), hits and staggers, the thrown death through the ragdoll, the explosion, and a target
// or waypoint that goes away under it.
#include "AI/CBigSpiderAiComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"

#include "tests/src/AI/SpiderTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using vantor::core::vector3df;

namespace tests {
namespace {

// Each test builds its spiders and runners in the shared test world, brings a spider to the wanted
// state through a command, a message or SetBehaviourState, and then drives it by hand. Play puts a
// given clip on, Event fires that clip's track event, and UpdateState lets the spider react. The
// outcome is read from health, state, row and clip name. Tests that loop over cases pop what they
// made from the shared objects list, so the pops must match the objects created.
class BigSpiderCombatTest : public SpiderTest {
protected:
    // Hands the event straight to the state machine for the spider's current layer, so a test need
    // not run the clip up to the moment where the event sits.
    static void Event(Spider& spider, int32_t id) {
        StatesOf(spider).TellTrackEvent(id, 0, spider.GetLayers().current);
    }
    // The angle is measured from +Y, which is straight ahead of a new spider, and turns towards
    // +X. At(30, 5.5) gives about (2.75, 4.76, 0).
    static vector3df At(float degrees, float distance) {
        const float radians = degrees * std::numbers::pi_v<float> / 180.0f;
        return {std::sin(radians) * distance, std::cos(radians) * distance, 0.0f};
    }
};

TEST_F(BigSpiderCombatTest, TheMidAirStrikeIsChosenOnceAndOnlyWhenContactFallsWithinItsHitTime) {
    // A target standing 12 ahead: the leap meets the top of it, and the strike starts shortly before.
    Spider& spider = MakeSpider({0.0f, 0.0f, 0.0f});
    CGameObject& runner = Runner({0.0f, 12.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
    spider.SetTarget(&runner);
    Command(spider, "jump_attack");
    spider.SetTarget(&runner);
    spider.SetJumpTarget(&runner);
    ASSERT_EQ(spider.GetState(), Spider::STATE_JUMP);
    Play(spider, Spider::ROW_JUMP_AIR);
    // An update of zero length lets the spider react to the flight clip and take off before any
    // flight time passes.
    spider.UpdateState(0);
    ASSERT_TRUE(spider.IsAirborne());
    int strikes = 0;
    int32_t previous = spider.GetActionRow();
    // The leap ends the loop; the 60 frames, about 2 seconds, only bound it should the spider stay
    // up.
    for (int frame = 0; frame < 60 && spider.IsAirborne(); ++frame) {
        spider.UpdateState(33);
        const int32_t row = spider.GetActionRow();
        const bool striking = row == spider.GetRow(Spider::ROW_JUMP_AIR_ATTACK_LEFT) ||
                              row == spider.GetRow(Spider::ROW_JUMP_AIR_ATTACK_RIGHT);
        // A strike counts only on the frame its row first appears, whichever of the two sides was
        // picked.
        if (striking && row != previous) {
            ++strikes;
            const float toTop = spider.GetOwner()->GetPosition().getDistanceFrom(runner.GetPosition());
            // The allowed distance grows with the time until the strike's event: an event at 0.2
            // would allow 30 * 0.2 + 4 = 10.
            EXPECT_LT(toTop, 30.0f * spider.GetStrikeEventTime(false) + 4.0f) << "close when it starts";
        }
        // The strike plays out; the flight clip comes back, and no second strike is chosen.
        if (striking) {
            Play(spider, Spider::ROW_JUMP_AIR);
        }
        // Read after the flight clip is put back, so a strike chosen again on the very next frame
        // would differ from it and be counted.
        previous = spider.GetActionRow();
    }
    EXPECT_EQ(strikes, 1);
    EXPECT_TRUE(spider.HasStruck());
    // Its event lands on the target's top, once in reach.
    const float before = runner.GetHealth();
    // The spider is placed by hand, half a unit short of the target and 0.8 above it, so the hit
    // does not depend on where the flight ended.
    spider.GetOwner()->SetPosition(runner.GetPosition() + vector3df(0.0f, -0.5f, 0.8f));
    Play(spider, Spider::ROW_JUMP_AIR_ATTACK_LEFT);
    Event(spider, Spider::kEventStrike);
    EXPECT_FLOAT_EQ(runner.GetHealth(), before - 20.0f);
    // Out of reach it misses.
    spider.GetOwner()->SetPosition(runner.GetPosition() + vector3df(0.0f, -6.0f, 0.8f));
    Event(spider, Spider::kEventStrike);
    EXPECT_FLOAT_EQ(runner.GetHealth(), before - 20.0f);
}

TEST_F(BigSpiderCombatTest, ABiteNeedsRangeAndFacing) {
    struct SCase {
        float degrees;
        float distance;
        bool bites;
    };
    // The cases bracket both limits: 5.5 bites and 6.5 does not, 30 degrees bites and 40 does not.
    // The last one is close but directly behind.
    const SCase cases[] = {{0.0f, 3.0f, true}, {30.0f, 5.5f, true}, {0.0f, 6.5f, false}, {40.0f, 3.0f, false},
                           {180.0f, 2.0f, false}};
    for (const SCase& test : cases) {
        Spider& spider = MakeSpider({0.0f, 0.0f, 0.0f});
        CGameObject& runner = Runner(At(test.degrees, test.distance));
        spider.SetTarget(&runner);
        spider.SetBehaviourState(Spider::STATE_IDLE);
        // The target stands close in front while the attack state is entered, since that must
        // succeed in every case. It then moves to the tested place with no update in between, so
        // the spider gets no frame to turn and the event alone decides.
        runner.SetPosition(At(0.0f, 1.0f));
        ASSERT_TRUE(spider.SetBehaviourState(Spider::STATE_ATTACK));
        runner.SetPosition(At(test.degrees, test.distance));
        Event(spider, Spider::kEventBiteLeft);
        EXPECT_FLOAT_EQ(runner.GetHealth(), test.bites ? 80.0f : 100.0f) << test.degrees << " " << test.distance;
        objects.pop_back();
        objects.pop_back();
    }
}

TEST_F(BigSpiderCombatTest, HitsStaggerByTheBodyPartButNeverWhileLeapingRecoveringOrDying) {
    struct SCase {
        int32_t state;
        int32_t part;
        const char* playing;
    };
    // Parts 12 and 11 have leg clips of their own, while -1 and 4 fall back to the body clip. In
    // the last three rows the clip already playing must stay on.
    const SCase cases[] = {
        {Spider::STATE_IDLE, -1, "HurtBody"},        {Spider::STATE_IDLE, 12, "HurtFrontRightLeg"},
        {Spider::STATE_IDLE, 11, "HurtFrontLeftLeg"}, {Spider::STATE_IDLE, 4, "HurtBody"},
        {Spider::STATE_JUMP, -1, "JumpStart"},       {Spider::STATE_RECOVER, 12, "Idle"},
        {Spider::STATE_DEATH, 10, "Death"},
    };
    for (const SCase& test : cases) {
        Spider& spider = MakeSpider({0.0f, 0.0f, 0.0f});
        player->SetPosition({0.0f, 60.0f, 0.0f});
        ASSERT_TRUE(spider.SetBehaviourState(test.state));
        TDamageInfo damage = Hit(test.part, player);
        spider.OnMessage(CHealthComponent::kMessageHit, &damage);
        EXPECT_EQ(Playing(spider), test.playing) << test.state << " " << test.part;
        // The hurt clips are the only names here starting with H, so the first letter tells
        // whether the hit should have led to recovery or left the state alone.
        EXPECT_EQ(spider.GetState(), test.playing[0] == 'H' ? Spider::STATE_RECOVER : test.state);
        // In modes 0 and 1 a hit alerts its awareness, hurt state or not.
        EXPECT_TRUE(Awareness(*spider.GetOwner()).IsAlerted()) << test.state;
        objects.pop_back();
    }
    // Recovered: back to moving on once "Idle" returns.
    Spider& spider = MakeSpider({0.0f, 0.0f, 0.0f});
    TDamageInfo damage = Hit(-1, player);
    spider.OnMessage(CHealthComponent::kMessageHit, &damage);
    Play(spider, Spider::ROW_IDLE);
    spider.UpdateState(33);
    // Only leaving recovery is checked; which state follows is left open.
    EXPECT_NE(spider.GetState(), Spider::STATE_RECOVER);
}

TEST_F(BigSpiderCombatTest, AThrownDeathGoesThroughTheRagdollAndRecoveryBeforeItExplodes) {
    Spider& spider = MakeSpider({0.0f, 0.0f, 0.0f});
    CGameObject& runner = Runner({0.0f, 3.0f, 0.0f});
    spider.SetTarget(&runner);
    // The slot is taken by hand so that the death has one to give back.
    ai->TakeAttackSlot(spider.GetOwner(), &runner);
    TDamageInfo death = Hit(-1, player, Spider::kKindRagdollDeath);
    spider.OnMessage(CHealthComponent::kMessageDied, &death);
    // The mode turns to dying at once, while the state is still recovery; the death state waits
    // until the spider is up again.
    EXPECT_EQ(spider.GetMode(), Spider::MODE_DYING);
    EXPECT_EQ(spider.GetState(), Spider::STATE_RECOVER);
    EXPECT_FALSE(ai->HasAttackSlot(spider.GetOwner()));
    EXPECT_FALSE(ai->IsActiveEnemy(spider.GetOwner()));
    spider.OnMessage(CPhysicsRagdollComponent::kMessageStarted, nullptr);
    EXPECT_EQ(Playing(spider), "RagdollPose");
    spider.OnMessage(CPhysicsRagdollComponent::kMessageGotUp, nullptr);
    EXPECT_EQ(Playing(spider), "GetUpAfterRepel");
    const auto& physicsRoot = StatesOf(spider).GetTransitionals()[static_cast<size_t>(spider.GetLayers().physicsRoot)];
    EXPECT_EQ(physicsRoot.direction, -1);
    EXPECT_EQ(physicsRoot.duration, 400);
    EXPECT_EQ(spider.GetState(), Spider::STATE_RECOVER);
    const auto& animation =
        *static_cast<const CAnimationComponent*>(spider.GetOwner()->GetComponent(COMPONENT_ANIMATED));
    EXPECT_TRUE(animation.IsLayerFiltered(spider.GetLayers().physics)) << "the get-up starts from the ragdoll's pose";
    // Up again: death, the body swapped for its debris.
    Play(spider, Spider::ROW_IDLE);
    // The idle clip ends recovery here as after an ordinary hit, but in the dying mode the next
    // state is death.
    spider.UpdateState(33);
    EXPECT_EQ(spider.GetState(), Spider::STATE_DEATH);
    EXPECT_FALSE(animation.IsLayerFiltered(spider.GetLayers().physics));
    EXPECT_EQ(Playing(spider), "Death");
    vantor::scene::ISceneNode* model = spider.GetOwner()->GetSceneNode().get();
    EXPECT_FALSE(model->getSceneNodeFromName("spider_drone_LOD1")->isVisible());
    EXPECT_TRUE(model->getSceneNodeFromName("spider_drone_OBJ02")->isVisible());
    // Its event sets off the explosion; the end of the clip kills it.
    Event(spider, Spider::kEventExplosion);
    // The runner is the target and stands 3 away, within the explosion's reach.
    EXPECT_FLOAT_EQ(runner.GetHealth(), 80.0f);
    Play(spider, Spider::ROW_NONE);
    spider.UpdateState(33);
    EXPECT_TRUE(spider.GetOwner()->IsDead());
}

TEST_F(BigSpiderCombatTest, TheExplosionHurtsOnlyItsTargetWithinReachAndAlwaysItself) {
    struct SCase {
        float targetDistance;
        bool hurt;
    };
    // The two distances bracket a reach of about 4.
    for (const SCase test : {SCase{3.9f, true}, SCase{4.1f, false}}) {
        Spider& spider = MakeSpider({0.0f, 0.0f, 0.0f});
        CGameObject& target = Runner({0.0f, test.targetDistance, 0.0f});
        // Nearer than the target in both cases, so being close is not enough to be hurt.
        CGameObject& bystander = Runner({1.0f, 0.0f, 0.0f});
        spider.SetTarget(&target);
        // Damage of the default kind leads straight to the death state, without the ragdoll and
        // recovery of a thrown death.
        TDamageInfo death;
        spider.OnMessage(CHealthComponent::kMessageDied, &death);
        ASSERT_EQ(spider.GetState(), Spider::STATE_DEATH);
        spider.Explode();
        EXPECT_FLOAT_EQ(target.GetHealth(), test.hurt ? 80.0f : 100.0f) << test.targetDistance;
        EXPECT_FLOAT_EQ(bystander.GetHealth(), 100.0f) << "only the target";
        EXPECT_TRUE(spider.GetOwner()->IsDead()) << "it always takes the blast itself";
        objects.pop_back();
        objects.pop_back();
        objects.pop_back();
    }
}

TEST_F(BigSpiderCombatTest, ATargetDestroyedMidLeapOrAWaypointGoneWhileWalkingLeavesNothingDangling) {
    Spider& spider = MakeSpider({0.0f, 0.0f, 0.0f});
    CGameObject& runner = Runner({0.0f, 10.0f, 0.0f}, {2.0f, 0.0f, 0.0f});
    spider.SetTarget(&runner);
    // A negative cooldown counts as run out, so the leap is not held back by it.
    spider.SetJumpCooldown(-1);
    ASSERT_TRUE(spider.TryJumpAttack());
    Play(spider, Spider::ROW_JUMP_AIR);
    spider.UpdateState(33);
    ASSERT_TRUE(spider.IsAirborne());
    // From here on the runner reference must not be used; the spider has to drop both its target
    // and its jump target.
    Destroy(runner);
    EXPECT_EQ(spider.GetTarget(), nullptr);
    EXPECT_EQ(spider.GetJumpTarget(), nullptr);
    FlyUntilLanded(spider, 200);
    EXPECT_FALSE(spider.IsAirborne());
    // A few more frames after the landing make the spider choose what to do next with no target
    // left.
    Frames(spider, 5);

    // Its zone's part of the scene unloaded while it walks to its patrol point: the navigation gives its query
    // back and the spider leaves the active enemies; it walks on once loaded again.
    Spider& walker = MakeSpider({0.0f, 0.0f, 0.0f}, kPatrolPoint);
    player->SetPosition({0.0f, 90.0f, 0.0f});
    Frames(walker, 1);
    ASSERT_EQ(walker.GetState(), Spider::STATE_MOVE);
    walker.GetOwner()->UnloadSceneNode();
    EXPECT_FALSE(ai->IsActiveEnemy(walker.GetOwner()));
    // Updates keep coming while the scene node is unloaded, and the walker has to get through them
    // without it.
    Frames(walker, 10);
    walker.GetOwner()->LoadSceneNode();
    EXPECT_TRUE(ai->IsActiveEnemy(walker.GetOwner()));
    Frames(walker, 10);
    NavigationOf(walker).Stop();
}

} // namespace
} // namespace tests

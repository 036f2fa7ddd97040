// The spider drone's body in motion and in combat: the ring it circles on, its leaps (aimed through a melee place,
// leading a moving target, aimed plainly at one it cannot catch, with the orders' speed and gravity), the flight's
// landing, slide and cap, the mid-air strike and the bite, hits and staggers, the thrown death and the explosion,
// and what it does when its target or its waypoint goes away.
#include "AI/CBigSpiderAiComponent.h"

#include "Objects/Records/CComponentActorsCollision.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/TDamageInfo.h"

#include "tests/src/AI/SpiderTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using vantor::core::vector3df;

namespace tests {
namespace {

class BigSpiderMotionTest : public SpiderTest {};

TEST_F(BigSpiderMotionTest, TheRingBandKeepsToTheRingOrApproachesIt) {
    struct SCase {
        const char* name;
        float d, radius, step, low, high;
        float bandLow, bandHigh;
    };
    const SCase cases[] = {
        // On the ring counts as inside: m = 5, w = 2, and the ring is not within reach of a step outward.
        {"on the ring, fractions 0 and 1", 5.0f, 5.0f, 2.0f, 0.0f, 1.0f, 5.0f, 7.0f},
        {"on the ring, fractions 0.25 and 0.75", 5.0f, 5.0f, 2.0f, 0.25f, 0.75f, 5.5f, 6.5f},
        {"inside, the ring within the band", 5.0f, 6.0f, 2.0f, 0.0f, 1.0f, 6.0f, 6.0f},
        {"inside, a step longer than the distance", 1.0f, 6.0f, 4.0f, 0.0f, 1.0f, 3.0f, 5.0f},
        {"outside, fractions 0 and 1", 10.0f, 5.0f, 2.0f, 0.0f, 1.0f, 8.0f, 10.0f},
        {"outside, a step reaching the ring", 6.0f, 5.0f, 3.0f, 0.0f, 1.0f, 5.0f, 5.0f},
    };
    for (const SCase& test : cases) {
        const Spider::SRingBand band = Spider::RingBand(test.d, test.radius, test.step, test.low, test.high);
        EXPECT_FLOAT_EQ(band.low, test.bandLow) << test.name;
        EXPECT_FLOAT_EQ(band.high, test.bandHigh) << test.name;
    }
}

TEST_F(BigSpiderMotionTest, TheRingPointIsAStepAwayAtTheDrawnDistanceAndNeverNaN) {
    const vector3df from(0.0f, 0.0f, 0.0f);
    const vector3df centre(0.0f, 10.0f, 0.0f);
    for (const bool side : {false, true}) {
        vector3df point;
        ASSERT_TRUE(Spider::RingPoint(from, centre, 3.0f, 8.0f, side, point));
        EXPECT_NEAR(point.getDistanceFrom(from), 3.0f, 1e-4f);
        EXPECT_NEAR(point.getDistanceFrom(centre), 8.0f, 1e-4f);
        EXPECT_EQ(point.X > 0.0f, side) << "the side picks the half";
    }
    // Exactly above the centre: no direction, a failed choice.
    vector3df point(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(Spider::RingPoint({0.0f, 10.0f, 5.0f}, centre, 3.0f, 8.0f, true, point));
    // Circles that do not meet give a finite point on the line through both centres.
    ASSERT_TRUE(Spider::RingPoint(from, centre, 1.0f, 20.0f, true, point));
    EXPECT_TRUE(std::isfinite(point.X) && std::isfinite(point.Y) && std::isfinite(point.Z));
    // The spider on its target: a failed choice that leaves no NaN behind.
    Spider& spider = MakeSpider({0.0f, 10.0f, 0.0f});
    CZone* outZone = nullptr;
    vector3df out;
    EXPECT_FALSE(spider.ChooseRepositionPoint(centre, 6.0f, outZone, out));
    // Off the target it finds a point on the mesh 2 to 4 away.
    spider.GetOwner()->SetPosition({0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(spider.ChooseRepositionPoint(centre, 6.0f, outZone, out));
    EXPECT_EQ(outZone, &zone);
    EXPECT_GE(out.getDistanceFrom({0.0f, 0.0f, 0.0f}), 1.9f);
    EXPECT_LE(out.getDistanceFrom({0.0f, 0.0f, 0.0f}), 4.1f);
    // Circling needs a target; it walks to a ring point, its side set by where the target lies.
    EXPECT_FALSE(spider.SetBehaviourState(Spider::STATE_CIRCLE));
    for (const float x : {-3.0f, 3.0f}) {
        player->SetPosition({x, 10.0f, 0.0f});
        spider.SetTarget(player);
        spider.SetBehaviourState(Spider::STATE_IDLE);
        ASSERT_TRUE(spider.SetBehaviourState(Spider::STATE_CIRCLE)) << x;
        EXPECT_TRUE(NavigationOf(spider).IsMoving());
        EXPECT_EQ(spider.GetCirclingSide(), x < 0.0f) << "set when the target lies on its left";
        NavigationOf(spider).Stop();
    }
}

TEST_F(BigSpiderMotionTest, ALeapAimsThroughAMeleePlaceLeadsAMovingTargetAndAimsPlainlyAtAFastOne) {
    // Standing still, 10 ahead: through a melee place, with a cooldown of 20 to 25 s.
    Spider& spider = MakeSpider({0.0f, 0.0f, 0.0f});
    player->PreUpdate();
    spider.SetTarget(player);
    spider.SetJumpCooldown(-1);
    ASSERT_TRUE(spider.TryJumpAttack());
    EXPECT_EQ(spider.GetState(), Spider::STATE_JUMP);
    EXPECT_FALSE(NavigationOf(spider).GetGroundSnap()) << "no ground probe in the air";
    EXPECT_EQ(spider.GetJumpTarget(), nullptr);
    ASSERT_GE(spider.GetMeleeSector(), 0);
    const auto& targetable = *static_cast<CTargetableComponent*>(player->GetComponent(COMPONENT_TARGETABLE));
    EXPECT_EQ(spider.GetJumpPoint(), targetable.GetMeleeSectorPos(spider.GetMeleeSector()));
    EXPECT_GE(spider.GetJumpCooldown(), 20000);
    EXPECT_LE(spider.GetJumpCooldown(), 25000);
    // Not while the cooldown runs, nor out of its distance band, nor off to the side.
    EXPECT_FALSE(spider.TryJumpAttack());
    spider.SetBehaviourState(Spider::STATE_IDLE);
    EXPECT_TRUE(NavigationOf(spider).GetGroundSnap()) << "the probe is back once the jump is left";
    objects.pop_back();

    struct SCase {
        const char* name;
        vector3df at;
        vector3df velocity;
        bool led;
    };
    const SCase cases[] = {
        {"moving across", {0.0f, 10.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, true},
        {"too fast to catch", {0.0f, 10.0f, 0.0f}, {0.0f, 40.0f, 0.0f}, false},
    };
    for (const SCase& test : cases) {
        Spider& leaper = MakeSpider({0.0f, 0.0f, 0.0f});
        CGameObject& runner = Runner(test.at, test.velocity);
        leaper.SetTarget(&runner);
        leaper.SetJumpCooldown(-1);
        ASSERT_TRUE(leaper.TryJumpAttack()) << test.name;
        EXPECT_EQ(leaper.GetJumpTarget(), &runner) << test.name;
        const float u = Spider::kDefaultLaunchSpeed;
        const float g = Spider::kDefaultGravity;
        const float t = leaper.ComputeJumpVelocity(u, g);
        // The aim point: 1.2 below the top of the capsule.
        const vector3df aim = test.at + vector3df(0.0f, 0.0f, runner.GetCollisionHeight() - 1.2f);
        const vector3df d = aim - leaper.GetOwner()->GetPosition();
        const vector3df flat = leaper.GetJumpVelocity() - vector3df(0.0f, 0.0f, g * t * 0.5f);
        if (test.led) {
            EXPECT_NEAR((d + test.velocity * t).getLength(), u * t, 1e-3f) << test.name;
            const vector3df meets = flat * t;
            EXPECT_NEAR(meets.getDistanceFrom(d + test.velocity * t), 0.0f, 1e-3f) << "it meets the target";
        } else {
            EXPECT_NEAR(t, d.getLength() / u, 1e-5f) << test.name;
            EXPECT_NEAR((flat * t).getDistanceFrom(d), 0.0f, 1e-3f) << test.name;
        }
        objects.pop_back();
        objects.pop_back();
    }
}

TEST_F(BigSpiderMotionTest, JumpAtUsesItsSpeedAndGravityForThatVeryLeapAndLandsOnTheFloor) {
    Waypoint(60, {0.0f, 12.0f, 0.0f});
    Spider& spider = MakeSpider({0.0f, 0.0f, 0.0f});
    Launch(spider, 60, {Number(12.0f), Number(9.0f)});
    EXPECT_FLOAT_EQ(spider.GetLaunchSpeed(), 12.0f);
    EXPECT_FLOAT_EQ(spider.GetGravity(), 9.0f);
    EXPECT_EQ(spider.GetMode(), Spider::MODE_JUMP_TO);
    // 12 away at 12 a second: one second of flight, lifted by g t / 2.
    EXPECT_NEAR(spider.GetJumpVelocity().Y, 12.0f, 1e-3f);
    EXPECT_NEAR(spider.GetJumpVelocity().Z, 4.5f, 1e-3f);
    const int frames = FlyUntilLanded(spider, 100);
    EXPECT_FALSE(spider.IsAirborne());
    EXPECT_NEAR(frames * 0.033f, 1.0f, 0.1f) << "landed as it came down";
    EXPECT_EQ(Playing(spider), "JumpLand");
    EXPECT_NEAR(spider.GetOwner()->GetPosition().Y, 12.0f, 0.5f);
    EXPECT_EQ(spider.GetJumpVelocity(), vector3df());
    // The landing clip ends: the order is done, and the spider looks for its target.
    Play(spider, Spider::ROW_NONE);
    spider.UpdateState(33);
    EXPECT_TRUE(spider.GetModeFlag());
    spider.UpdateMode(33);
    EXPECT_EQ(spider.GetMode(), Spider::MODE_SEARCH);
}

TEST_F(BigSpiderMotionTest, ItNeverLandsOnItsJumpTargetAndAPitEndsTheLeapByTheCap) {
    Waypoint(61, {0.0f, 4.0f, 0.0f});
    // The level itself as the jump target: the floor it comes down on is then the target, which it slides along
    // and never lands on, until the cap ends the flight.
    Spider& spider = MakeSpider({0.0f, 0.0f, 0.0f});
    Launch(spider, 61);
    spider.SetJumpTarget(world);
    const float flight = spider.GetFlightLeft();
    const int slid = FlyUntilLanded(spider, 400);
    EXPECT_NEAR(slid * 0.033f, flight, 0.05f) << "no landing on the jump target";
    EXPECT_GT(spider.GetOwner()->GetPosition().Z, -0.5f) << "it slid on the floor, not through it";
    objects.pop_back();

    // A leap out over nothing: past the floor's edge the spider falls until the cap ends its flight.
    Waypoint(62, {140.0f, 0.0f, 0.0f});
    Spider& faller = MakeSpider({99.0f, 0.0f, 0.0f});
    Launch(faller, 62, {Number(30.0f)});
    const float cap = faller.GetFlightLeft();
    const int frames = FlyUntilLanded(faller, 400);
    EXPECT_FALSE(faller.IsAirborne());
    EXPECT_NEAR(frames * 0.033f, cap, 0.05f) << "the predicted flight plus one second";
    EXPECT_EQ(Playing(faller), "JumpLand");
    EXPECT_TRUE(std::isfinite(faller.GetOwner()->GetPosition().Z));
}

} // namespace
} // namespace tests

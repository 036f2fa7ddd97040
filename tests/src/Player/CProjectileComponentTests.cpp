// Shots fly: damage over distance, range and lifetime, walls at the muzzle, catch-up, homing and Advance.
#include "Player/CProjectileComponent.h"

#include "Data/CDataStream.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Objects/Records/CComponentProjectile.h"

#include "ProjectileTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vantor::core::vector3df;

// Fixture for shots in flight. It records every bullet travel event that reaches the global
// manager, so a test can count launches and steps besides reading positions off the component.
class ProjectileFlightTest : public tests::ProjectileWorldTest {
protected:
    void SetUp() override {
        ProjectileWorldTest::SetUp();
        // The receiver is in place before any test body fires a shot, so the counts of travel
        // events start from zero and include the launch.
        global.AddReceiver(EVENT_BULLET_TRAVEL, &events);
        global.Update();
    }
};

// Big-endian fields of a stream without a dictionary; strings inline: their length in bytes (four per
// character), then each character as a 32-bit little-endian value.
const std::vector<uint8_t> kProjectileBytes = {
    0x01,                                           // Placed
    0x40, 0x00, 0x00, 0x00,                         // FarDamage 2
    0x40, 0x80, 0x00, 0x00,                         // NearDamage 4
    0, 0, 0, 0, 0, 0, 0, 0,                         // FarDistance, NearDistance
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,             // ContactDamage, ExplosionDamage, ExplosionRadius
    0x42, 0xC8, 0x00, 0x00,                         // Speed 100
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,             // Length, Radius, ScaleGrowth
    0x00, 0x00, 0x00, 0x04, 0x61, 0x00, 0x00, 0x00, // FlyClip "a"
    0, 0, 0, 0,                                     // LoopClip ""
    0, 0, 0, 0, 0, 0, 0, 0,                         // Gravity, HomingRate
    0x00,                                           // HomingNeedsLock
    0, 0, 0, 0,                                     // VehicleDamagePercent
    0x00, 0x00, 0x00, 0x01,                         // HitEffects: one
    0x00, 0x00, 0x00, 0x03, 0, 0, 0, 0,             //   Surface 3, Effect ""
    0xFF, 0xFF, 0xFF, 0xFF,                         //   ObjectTemplate -1
    0x00, 0x00, 0x00, 0x64,                         // HitSoundWeightTotal 100
    0x00, 0x00, 0x00, 0x01,                         // HitSounds: one
    0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, //   Surface 1, one sound
    0, 0, 0, 0, 0xBF, 0x80, 0x00, 0x00,             //     Sound "", Weight -1
    0x00, 0x00, 0x00, 0x01,                         // HitDecals: one
    0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, //   Surface 3, DecalKind 2
    0x3F, 0x00, 0x00, 0x00,                         //   Size 0.5
    0x00, 0, 0, 0, 0, 0, 0, 0, 0,                   // TrailEffectOn, TrailEffect, TrailEffectNode
    0, 0, 0, 0,                                     // ImpactShake
    0x00, 0x00, 0x00, 0x01,                         // DamagePerSecond, BallisticArc, Tracer, InstantTravel
    0, 0, 0, 0, 0, 0, 0, 0,                         // TrailTexture, TrailWidth
    0x00,                                           // Beam
    0x00, 0x00, 0x01, 0xF4,                         // BeamDuration 500
    0, 0, 0, 0,                                     // BeamFadeRate
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, // TargetHitEffect -1, VisualObject -1
    0x00, 0x01,                                     // Kind, KeepImpactAtEnd
    0x00, 0x00, 0x03, 0xE8,                         // Lifetime 1000
};

// Compares the written record byte for byte with the table above, then reads the same table back.
// A field moved, added or resized breaks the comparison even if reading and writing still agree
// with each other.
TEST(ProjectileDataTest, TheRecordHoldsItsFortyFieldsInOrder) {
    CComponentProjectile data;
    // Only the fields that differ from a fresh record are set. TargetHitEffect and VisualObject
    // are not among them, so the -1 values in the table also pin their defaults.
    data.Placed = true;
    data.FarDamage = 2.0f;
    data.NearDamage = 4.0f;
    data.Speed = 100.0f;
    data.FlyClip = "a";
    data.HitEffects = {{3, "", -1}};
    data.HitSoundWeightTotal = 100;
    data.HitSounds = {{1, {{"", -1.0f}}}};
    data.HitDecals = {{3, 2, 0.5f}};
    data.InstantTravel = true;
    data.BeamDuration = 500;
    data.KeepImpactAtEnd = true;
    data.Lifetime = 1000;
    CDataStream stream(64);
    data.Write(stream);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.GetData());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + stream.GetSize()), kProjectileBytes);

    std::vector<char> copy(kProjectileBytes.begin(), kProjectileBytes.end());
    CDataStream input(copy.data(), static_cast<int>(copy.size()), false);
    CComponentProjectile read;
    // Two rows are put in beforehand to show that Read replaces a list instead of appending to it:
    // afterwards exactly one row, of size 0.5, may remain.
    read.HitDecals = {{1, 1, 1.0f}, {2, 2, 2.0f}};
    read.Read(input);
    // No overrun together with a position at the very end means that Read consumes exactly what
    // Write produced, neither more nor less.
    EXPECT_FALSE(input.HasOverrun());
    EXPECT_EQ(input.GetPosition(), static_cast<int>(kProjectileBytes.size()));
    EXPECT_EQ(read.FlyClip, "a");
    ASSERT_EQ(read.HitDecals.size(), 1u);
    EXPECT_EQ(read.HitDecals[0].Size, 0.5f);
    EXPECT_EQ(read.VisualObject, -1);
    EXPECT_EQ(read.Lifetime, 1000);
}

// A weight of -1 stands for an equal part of what the fixed weights leave of the total. With total
// 200 and weights 50, -1, -1, the remaining 150 is split into 75 and 75.
TEST(ProjectileDataTest, MinusOneWeightsShareWhatTheOthersLeaveOfTheTotal) {
    struct Case {
        int32_t total;
        std::vector<float> weights;
        std::vector<float> shared;
    };
    const Case cases[] = {
        {100, {30.0f, 30.0f, -1.0f}, {30.0f, 30.0f, 40.0f}},
        {100, {-1.0f, -1.0f, -1.0f, -1.0f}, {25.0f, 25.0f, 25.0f, 25.0f}},
        {100, {10.0f, 20.0f}, {10.0f, 20.0f}}, // no -1: left as it is, short of the total
        {200, {50.0f, -1.0f, -1.0f}, {50.0f, 75.0f, 75.0f}},
    };
    for (const Case& c : cases) {
        CComponentProjectile data;
        data.HitSoundWeightTotal = c.total;
        data.HitSounds.resize(1);
        for (const float weight : c.weights) {
            data.HitSounds[0].Sounds.push_back({"s0", weight});
        }
        data.ShareOutHitSoundWeights();
        // After the first call no -1 is left in these rows, so the second has nothing to share out
        // and must keep the weights as they are. This matters because components built on the same
        // record share its data.
        data.ShareOutHitSoundWeights(); // a second component on the same data changes nothing
        for (size_t i = 0; i < c.shared.size(); ++i) {
            EXPECT_FLOAT_EQ(data.HitSounds[0].Sounds[i].Weight, c.shared[i]) << c.total << " " << i;
        }
    }
}

// Damage stays at the near value up to NearDistance, falls linearly to the far value at
// FarDistance and stays there. At 20 units, halfway between 10 and 30, it is 40 - 0.5 * 30 = 25.
TEST_F(ProjectileFlightTest, DamageFollowsTheCurveBetweenNearAndFarAndScalesPerSecond) {
    CComponentProjectile data = Bullet();
    data.NearDamage = 40.0f;
    data.FarDamage = 10.0f;
    data.NearDistance = 10.0f;
    data.FarDistance = 30.0f;
    data.Speed = 1000.0f; // 1 unit per ms
    data.Placed = false;
    BuildLibrary(data);
    struct Case {
        int32_t flownMs; // the shot's distance from its start after this many ms of flight
        float damage;
    };
    const Case cases[] = {{5, 40.0f}, {10, 40.0f}, {20, 25.0f}, {30, 10.0f}, {45, 10.0f}};
    for (const Case& c : cases) {
        CProjectileComponent& shot = TakeShot();
        // After the start and the aim point come the damage kind, the shooter, the weapon id, the
        // range, the fire time and the damage scale. The range of 10000 keeps the shot flying well
        // past the longest case of 45 units.
        shot.Fire({0, 0, 50}, {0, 100, 50}, 2, nullptr, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
        shot.GetOwner()->Update(0); // the zero-time first update
        // One single step covers the whole distance, so the milliseconds of the case equal the
        // units flown at this speed.
        shot.GetOwner()->Update(c.flownMs);
        EXPECT_NEAR(shot.GetPosition().getDistanceFrom(shot.GetStartPoint()), static_cast<float>(c.flownMs), 1e-3f);
        EXPECT_FLOAT_EQ(shot.GetDamage(33), c.damage) << c.flownMs;
        // Harmless overrides the curve at any distance but is only a switch: it is turned off
        // again before the shot is finished.
        shot.SetHarmless(true);
        EXPECT_EQ(shot.GetDamage(33), 0.0f);
        shot.SetHarmless(false);
        // The shot is still in flight here, so it is ended by hand before the next case takes
        // another.
        shot.Finish(false, true, false);
    }
}

// The argument of GetDamage is the frame time in milliseconds, which counts only for damage per
// second. A base of 10 with scale 2 gives 20 for a full second and 0.66 for a frame of 33 ms.
TEST_F(ProjectileFlightTest, DamagePerSecondTakesTheFramesShareAndTheScaleMultiplies) {
    CComponentProjectile data = Bullet();
    data.DamagePerSecond = true;
    BuildLibrary(data);
    CProjectileComponent& shot = TakeShot();
    // The shot is never updated, so the damage is read at the muzzle, where distance plays no
    // part.
    shot.Fire({0, 0, 50}, {0, 100, 50}, 2, nullptr, 7, 10000.0f, -1, 2.0f, 0, 0, 0);
    EXPECT_FLOAT_EQ(shot.GetDamage(33), 10.0f * 2.0f * 0.033f);
    EXPECT_FLOAT_EQ(shot.GetDamage(1000), 20.0f);
}

// The last step is cut short so that the shot rests at 25 instead of overshooting. KeepImpactAtEnd
// alone decides whether running out of range counts as an impact; the shot goes back to its pool
// either way.
TEST_F(ProjectileFlightTest, AShotStopsExactlyAtItsRangeWithImpactOnlyWhenKept) {
    for (const bool keep : {false, true}) {
        CComponentProjectile data = Bullet();
        data.KeepImpactAtEnd = keep;
        data.HitSounds = {{1, {{"s4", -1.0f}}}};
        data.HitSoundWeightTotal = 100;
        BuildLibrary(data);
        // Both passes share the fixture's sound recorder, so a sound from one pass must not be
        // counted in the next.
        sound.played.clear();
        CProjectileComponent& shot = TakeShot();
        shot.Fire({0, 0, 50}, {0, 100, 50}, 2, nullptr, 7, 25.0f, -1, 1.0f, 0, 0, 0);
        Fly(shot);
        EXPECT_FALSE(shot.IsActive());
        EXPECT_NEAR(shot.GetPosition().Y, 25.0f, 1e-4f) << keep;
        EXPECT_EQ(shot.HasImpact(), keep);
        // Kept, the impact plays the default row's sound (the end recorded no surface).
        EXPECT_EQ(sound.played, keep ? std::vector<int32_t>{4} : std::vector<int32_t>{});
        EXPECT_EQ(decals.GetDecalCount(), 0) << "nothing was hit";
        EXPECT_EQ(ObjectsInUse(kShot), 0);
    }
}

// At 100 units per second, 100 ms of life carry the shot 10 units, far short of its range. The end
// therefore comes from the lifetime alone.
TEST_F(ProjectileFlightTest, LifetimeEndsTheFlightWithoutImpact) {
    CComponentProjectile data = Bullet();
    data.Lifetime = 100;
    BuildLibrary(data);
    CProjectileComponent& shot = TakeShot();
    shot.Fire({0, 0, 50}, {0, 100, 50}, 2, nullptr, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
    const int frames = Fly(shot, 10);
    EXPECT_EQ(frames, 12) << "the zero-time update, ten steps, and the one that finds no time left";
    EXPECT_FALSE(shot.HasImpact());
    EXPECT_NEAR(shot.GetPosition().Y, 10.0f, 1e-4f);
}

TEST_F(ProjectileFlightTest, AWallRightAtTheMuzzleEndsTheShotThereWithImpact) {
    MakeWideFloor(0.0f);
    CComponentProjectile data = Bullet();
    // The launch segment reaches forward by the shot's length: 0.2 - 0.5 = -0.3. This is what
    // makes it cross the floor in front of the muzzle.
    data.Length = 0.5f;
    data.HitDecals = {{kFloorSurface, 2, 0.5f}};
    BuildLibrary(data);
    CProjectileComponent& shot = TakeShot();
    // Fired downward from 0.2 above the floor: the launch segment from 0.4 down to -0.3 crosses it.
    shot.Fire({0, 0, 0.2f}, {0, 0, -10.0f}, 2, nullptr, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
    // A hit on the launch segment leaves the shot a single millisecond to live, so its very first
    // update ends it. The impact is thus made by the normal end of a flight and not inside Fire.
    EXPECT_EQ(shot.GetLifetimeLeft(), 1);
    EXPECT_EQ(Fly(shot), 1);
    EXPECT_NEAR(shot.GetPosition().Z, 0.0f, 1e-4f);
    EXPECT_TRUE(shot.HasImpact());
    ASSERT_EQ(decals.GetDecalCount(), 1);
    // The record counts decal kinds from one and the decal system from zero, so kind 2 of the row
    // arrives as 1.
    EXPECT_EQ(decals.GetLastDecal().kind, 1);
    EXPECT_EQ(decals.GetLastDecal().size, 0.5f);
}

// A muzzle pushed through a wall must not let the shot start on the far side. Flying forward from
// -0.1 would never meet the floor at 0, so the segment from 0.1 down has to find it, and the shot
// ends at the floor, behind its own start.
TEST_F(ProjectileFlightTest, AWallJustBehindTheMuzzleEndsTheShotThereWithImpactFlyingOrHitscan) {
    MakeWideFloor(0.0f);
    for (const bool hitscan : {false, true}) {
        CComponentProjectile data = Bullet();
        data.InstantTravel = hitscan;
        data.HitDecals = {{kFloorSurface, 2, 0.5f}};
        BuildLibrary(data);
        // Decals of the first pass stay in the system, so the test compares with the count before
        // each shot.
        const int decalsBefore = decals.GetDecalCount();
        CProjectileComponent& shot = TakeShot();
        // Fired downward from 0.1 below the floor's face: only the launch segment, which begins 0.2 behind
        // the muzzle, crosses it.
        shot.Fire({0, 0, -0.1f}, {0, 0, -10.0f}, 2, nullptr, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
        EXPECT_EQ(Fly(shot), 1) << hitscan;
        EXPECT_NEAR(shot.GetPosition().Z, 0.0f, 1e-4f) << hitscan;
        EXPECT_TRUE(shot.HasImpact()) << hitscan;
        EXPECT_EQ(decals.GetDecalCount(), decalsBefore + 1) << hitscan;
    }
}

// The lifetime used up serves as the clock. The first update takes 0, the second 10, the third its
// own 10 plus the 100 of catch-up, which makes 120, and the fourth is an ordinary step again, 130.
TEST_F(ProjectileFlightTest, TheFirstUpdateTakesNoTimeAndTheCatchUpComesOnTheThird) {
    CComponentProjectile data = Bullet();
    data.Speed = 1000.0f;
    BuildLibrary(data);
    CProjectileComponent& shot = TakeShot();
    shot.Fire({0, 0, 50}, {0, 1000, 50}, 2, nullptr, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
    // The catch-up is set after Fire and before the first update, so the updates counted here
    // begin with the zero-time one.
    shot.SetCatchUp(100, 2);
    const int32_t lifetime = shot.GetLifetimeLeft();
    const int32_t expectedUsed[] = {0, 10, 120, 130};
    for (const int32_t used : expectedUsed) {
        shot.GetOwner()->Update(10);
        EXPECT_EQ(lifetime - shot.GetLifetimeLeft(), used);
    }
}

// A shot steers only toward a target in front of it. One behind leaves the direction exactly as it
// was, so a shot that has passed its target does not turn back.
TEST_F(ProjectileFlightTest, HomingTurnsTowardATargetAheadAndIgnoresOneBehind) {
    CComponentProjectile data = Bullet();
    data.HomingRate = 100.0f; // far above a full turn per update: clamped
    BuildLibrary(data);
    struct Case {
        vector3df target;
        bool turns;
    };
    const Case cases[] = {{{10, 50, 50}, true}, {{0, -50, 50}, false}};
    for (const Case& c : cases) {
        // Aimed at the target, which then moves: the shot follows it (or not) by the aim offset 0.
        CGameObject& target = MakeObject();
        target.SetPosition({0, 100, 50});
        CProjectileComponent& shot = TakeShot();
        // The target is set before Fire and stands at the aim point, which gives an aim offset of
        // zero; the shot then steers for the target's own position.
        shot.SetHomingTarget(&target);
        shot.Fire({0, 0, 50}, {0, 100, 50}, 2, nullptr, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
        // This zero-time update leaves the shot at its start. The target then moves, and the next
        // update is the first that can steer.
        shot.GetOwner()->Update(33);
        target.SetPosition(c.target);
        shot.GetOwner()->Update(33);
        const vector3df direction = shot.GetDirection();
        EXPECT_NEAR(direction.getLength(), 1.0f, 1e-5f) << "renormalised";
        if (c.turns) {
            EXPECT_GT(direction.X, 0.1f);
            // Velocity is in units per millisecond, so a speed of 100 per second reads as 0.1.
            // Turning may change the direction but not this length.
            EXPECT_NEAR(shot.GetVelocity().getLength(), 0.1f, 1e-5f) << "the speed is kept";
        } else {
            EXPECT_EQ(direction, vector3df(0, 1, 0));
        }
        shot.Finish(false, true, false);
    }
}

// Both shots start alike and inherit the carrier's velocity. One is moved by a single Advance of
// 100 ms, the other by ten updates of 10 ms, and they must end in the same place with the same
// lifetime left.
TEST_F(ProjectileFlightTest, AdvanceMovesLikeFreeStepsOfTheFlight) {
    CComponentProjectile data = Bullet();
    BuildLibrary(data);
    CGameObject& carrier = MakeObject();
    carrier.SetVelocity({0.0f, 0.0f, 20.0f}); // units per second
    CProjectileComponent& advanced = TakeShot();
    advanced.Fire({0, 0, 50}, {0, 100, 50}, 2, &carrier, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
    CProjectileComponent& stepped = TakeShot();
    stepped.Fire({0, 0, 50}, {0, 100, 50}, 2, &carrier, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
    advanced.Advance(100);
    // Update spends its first call without moving, so the stepped shot needs this extra one.
    // Advance has no such call and moves at once.
    stepped.GetOwner()->Update(0);
    for (int i = 0; i < 10; ++i) {
        stepped.GetOwner()->Update(10);
    }
    EXPECT_NEAR(advanced.GetPosition().Y, stepped.GetPosition().Y, 1e-4f);
    EXPECT_NEAR(advanced.GetPosition().Z, stepped.GetPosition().Z, 1e-4f);
    EXPECT_NEAR(advanced.GetPosition().Z, 52.0f, 1e-4f) << "0.1 s at 20 units per second";
    EXPECT_EQ(advanced.GetLifetimeLeft(), stepped.GetLifetimeLeft());
    advanced.Advance(1000000);
    EXPECT_EQ(advanced.GetLifetimeLeft(), 0) << "limited to the lifetime left";
}

// With start and aim equal there is no direction to normalise, and the ballistic angle has no
// distance to work with. The shot has to stay where it is instead of spreading NaN into its
// position.
TEST_F(ProjectileFlightTest, AShotAimedAtItsOwnStartEndsWithoutNaN) {
    CComponentProjectile data = Bullet();
    data.BallisticArc = true;
    // A shot without a direction covers no range and meets nothing, so only the short lifetime can
    // end it.
    data.Lifetime = 50;
    BuildLibrary(data);
    CProjectileComponent& shot = TakeShot();
    shot.Fire({1, 2, 3}, {1, 2, 3}, 2, nullptr, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
    Fly(shot, 33, 10);
    EXPECT_FALSE(shot.IsActive());
    EXPECT_FALSE(std::isnan(shot.GetPosition().X) || std::isnan(shot.GetPosition().Y) ||
                 std::isnan(shot.GetPosition().Z));
    EXPECT_EQ(shot.GetPosition(), vector3df(1, 2, 3));
}

// The launch angle in degrees is half the arcsine of distance * 0.0098 / speed squared. A result
// above 1 has no arcsine, so the angle stays 0 instead of becoming NaN.
TEST_F(ProjectileFlightTest, TheBallisticAngleIsTakenOnlyInsideTheArcsineDomain) {
    CComponentProjectile data = Bullet();
    data.BallisticArc = true;
    data.Speed = 10.0f; // 100 × 0.0098 / 100 = 0.0098 for a target 100 away
    BuildLibrary(data);
    CProjectileComponent& shot = TakeShot();
    shot.Fire({0, 0, 0}, {0, 100, 0}, 2, nullptr, 7, 10000.0f, -1, 1.0f, 0, 0, 0);
    EXPECT_NEAR(shot.GetLaunchAngle(), 0.5f * std::asin(0.0098f) * 57.2958f, 1e-4f);
    // 20000 * 0.0098 / 100 = 1.96 lies outside the domain. Firing the same shot again also shows
    // that the angle of the first launch does not linger.
    shot.Fire({0, 0, 0}, {0, 20000, 0}, 2, nullptr, 7, 100000.0f, -1, 1.0f, 0, 0, 0);
    EXPECT_EQ(shot.GetLaunchAngle(), 0.0f) << "out of reach";
}

// Fire sends its travel event directly, while each update posts one that waits for the global
// manager's own update. Two updates, the zero-time one included, add two events to the launch,
// which makes three.
TEST_F(ProjectileFlightTest, TheLaunchIsAnnouncedAtOnceAndEveryStepPosted) {
    BuildLibrary(Bullet());
    CGameObject& shooter = MakeObject();
    CProjectileComponent& shot = TakeShot();
    shot.Fire({0, 0, 50}, {0, 100, 50}, 2, &shooter, 7, 10000.0f, 123, 1.0f, 0, 0, 0);
    ASSERT_EQ(CountEvents(EVENT_BULLET_TRAVEL), 1);
    const auto& launch = events.As<EvBulletTravel>(0);
    EXPECT_EQ(launch.shooter, shooter.GetHandle().ToNumber());
    EXPECT_EQ(launch.projectile, shot.GetOwner()->GetHandle().ToNumber());
    EXPECT_EQ(launch.weaponId, 7);
    EXPECT_EQ(launch.damageKind, 2);
    EXPECT_EQ(launch.fireTime, 123);
    // The shooter goes on the list of ignored objects at launch, so a shot that starts within its
    // shooter does not hit it.
    EXPECT_EQ(shot.GetIgnoredCount(), 1u) << "the shooter";
    shot.GetOwner()->Update(33);
    shot.GetOwner()->Update(33);
    EXPECT_EQ(CountEvents(EVENT_BULLET_TRAVEL), 1) << "posted, not sent";
    global.Update();
    EXPECT_EQ(CountEvents(EVENT_BULLET_TRAVEL), 3);
    EXPECT_EQ(events.As<EvBulletTravel>(2).end[1], shot.GetPosition().Y);
}

} // namespace

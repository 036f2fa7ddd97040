// A first-person weapon shoots on its attack clip's track events, reloads, keeps its ammunition, bursts
// and heat, and spreads its pellets.
#include "Player/CWeaponComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Math/GameRandom.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentWeapon.h"

#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/SScriptCommand.h"
#include "Scene/NodeSearch.h"

#include "WeaponTestWorld.h"
#include "tests/src/Level/NullLevelUi.h"
#include "tests/src/Multiplayer/ShotMessageDecoder.h"
#include "vantor/collada/CSceneNodeAnimatorBlender.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using vantor::core::vector3df;

// Sets the integer and the float field to the same number, so that a command finds the value in
// whichever of the two it reads.
paramData MakeParam(int value) {
    paramData param;
    param.intValue = value;
    param.floatValue = static_cast<float>(value);
    return param;
}

// A fire mode of 20 fields, pinned.
const std::vector<uint8_t> kFireModeBytes = {
    0x01,                                                       // LockOn
    0x00, 0x00, 0x03, 0x20,                                     // ProjectileTemplate 800
    0x01,                                                       // Automatic
    0x00, 0x00, 0x00, 0x64,                                     // RepeatInterval 100
    0x00, 0x00, 0x00, 0xC8,                                     // FireInterval 200
    0x00, 0x00, 0x01, 0xF4,                                     // BurstPause 500
    0x00, 0x00, 0x00, 0x03,                                     // BurstLength 3
    0,    0,    0,    0,    0,    0,    0,    0,                // Reserved1, Reserved2
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,             // FlashTemplate -1, AimFlashTemplate -1
    0x00, 0x00, 0x00, 0x04, 0x6D, 0x00, 0x00, 0x00,             // MuzzleNode "m"
    0,    0,    0,    0,                                        // SecondMuzzleNode ""
    0x00, 0x00, 0x00, 0x32, 0,    0,    0,    0,                // FlashTime 50, SecondFlashTime 0
    0x00, 0x00, 0x00, 0x01,                                     // FireSounds: one
    0x00, 0x00, 0x00, 0x04, 0x73, 0x00, 0x00, 0x00,             //   "s"
    0,    0,    0,    0,    0,    0,    0,    0,    0, 0, 0, 0, // ReloadSound, LoopSound, StopSound
    0x01,                                                       // ProjectileFlag
};

// Numbers are written with the high byte first: 800 is 0x0320 and becomes 00 00 03 20. A string is
// its length and then its bytes, where "m" takes 4 with its terminator and padding, and an empty
// string is a zero length alone. Fields left unset show their defaults, such as -1 for the two
// flash templates.
TEST(WeaponDataTest, AFireModeHoldsItsTwentyFieldsInOrderAndTheRecordItsSeventyFour) {
    CContainerMultiFire mode;
    mode.LockOn = true;
    mode.ProjectileTemplate = 800;
    mode.Automatic = true;
    mode.RepeatInterval = 100;
    mode.FireInterval = 200;
    mode.BurstPause = 500;
    mode.BurstLength = 3;
    mode.MuzzleNode = "m";
    mode.FlashTime = 50;
    mode.FireSounds = {{"s"}};
    mode.ProjectileFlag = true;
    CDataStream stream(64);
    record::Write(stream, mode);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.GetData());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + stream.GetSize()), kFireModeBytes);

    // Empty: 11 strings and 2 lists of 4 bytes each, 10 bools, 17 ints and 34 floats.
    CComponentWeapon weapon;
    // 44 + 8 + 10 + 68 + 136 = 266 bytes. The counts add up to 11 + 2 + 10 + 17 + 34 = 74 fields,
    // so a field added to the record or dropped from it changes this sum.
    EXPECT_EQ(record::ByteSize(weapon, record::EStrings::Inline), 11 * 4 + 2 * 4 + 10 + 17 * 4 + 34 * 4);
}

using WeaponTest = tests::WeaponWorldTest;

// Follows one shot from StartAttack to the projectile. StartAttack sets the state and plays the
// sound, while the launch waits for the track event of the attack clip. The second half tells the
// event by hand and removes one condition at a time: the right layer, a loaded clip, a shooter, a
// living shooter.
TEST_F(WeaponTest, AnAttackPlaysItsStateAndTheTrackEventLaunchesOneProjectile) {
    BuildLibrary(Bullet());
    CWeaponComponent& weapon = MakeWeapon(Pistol());
    EXPECT_EQ(weapon.GetClip(0), 10);
    // The reserve starts at 30, and filling the clip of 10 leaves 20.
    EXPECT_EQ(weapon.GetReserve(0), 20) << "the first clip came from the reserve";
    ASSERT_TRUE(weapon.StartAttack(nullptr, 0));
    EXPECT_EQ(weapon.GetStateId(), CWeaponComponent::kStateAttack);
    EXPECT_EQ(ObjectsInUse(kShot), 0) << "the attack alone launches nothing";
    EXPECT_EQ(sound.played, std::vector<int32_t>{1}) << "the first fire sound first";
    weapon.GetOwner()->Update(45);
    EXPECT_EQ(ObjectsInUse(kShot), 0);
    // 45 + 10 = 55 ms, so this step crosses the event's time; the step before stopped just short
    // of it.
    weapon.GetOwner()->Update(10); // the Attack clip's event 1 at 50 ms
    EXPECT_EQ(ObjectsInUse(kShot), 1);
    EXPECT_EQ(weapon.GetClip(0), 9);
    weapon.GetOwner()->Update(200);
    EXPECT_EQ(weapon.GetStateId(), CWeaponComponent::kStateIdle) << "the attack ended into Idle";
    EXPECT_EQ(ObjectsInUse(kShot), 1) << "one shot per attack";

    // The last argument is the layer that reports the event. The weapon listens to layer 0, so the
    // same event from layer 1 must not count.
    states->TellTrackEvent(CWeaponComponent::kEventShoot, 0, 1);
    EXPECT_EQ(ObjectsInUse(kShot), 1) << "an event of another layer (InvMain) fires nothing";
    weapon.EmptyClip(0);
    states->TellTrackEvent(CWeaponComponent::kEventShoot, 0, 0);
    EXPECT_EQ(ObjectsInUse(kShot), 1) << "an empty clip launches nothing";
    // Refilled so that the missing shooter is the one thing left that can refuse the shot.
    weapon.RefillClip(0);
    weapon.SetShooter(nullptr);
    states->TellTrackEvent(CWeaponComponent::kEventShoot, 0, 0);
    EXPECT_EQ(ObjectsInUse(kShot), 1) << "no shooter, no shot";
    weapon.SetShooter(shooter);
    // Destroys the shooter while the weapon still refers to it. The weapon has to find out by
    // itself and answer null from GetShooter. The fixture's own shooter pointer dangles from here
    // on and must not be used again in this test.
    std::erase_if(objects, [this](const std::unique_ptr<CGameObject>& object) { return object.get() == shooter; });
    states->TellTrackEvent(CWeaponComponent::kEventShoot, 0, 0);
    EXPECT_EQ(ObjectsInUse(kShot), 1) << "a destroyed shooter, no shot";
    EXPECT_EQ(weapon.GetShooter(), nullptr);
    // The pistol has a single fire mode, so index 1 is past the end of the table. The attack is
    // refused and the current mode stays at 0.
    EXPECT_FALSE(weapon.StartAttack(nullptr, 1)) << "a mode outside the table";
    EXPECT_EQ(weapon.GetMode(), 0) << "is never kept";
}

// Sets the state ids directly, without playing the clips that lead to them, so that CanFire is
// judged by the state alone. The second part shows that an accepting state is not enough while the
// cooldown runs.
TEST_F(WeaponTest, StatesRushingAndCooldownsRefuseAttacks) {
    BuildLibrary(Bullet());
    CWeaponComponent& weapon = MakeWeapon(Pistol());
    const int refused[] = {8, 9, 10, 11, 12, 13, 22, 23, 31, 37, 39, 40};
    const int accepted[] = {3, 4, 7, 38};
    for (const int id : refused) {
        SetStateId(id);
        EXPECT_FALSE(weapon.CanFire(0)) << id;
    }
    for (const int id : accepted) {
        SetStateId(id);
        EXPECT_TRUE(weapon.CanFire(0)) << id;
    }
    SetStateId(3);
    ASSERT_TRUE(weapon.StartAttack(nullptr, 0));
    // Back in an accepting state, so that the refusal below can come from nothing but the cooldown
    // of 100 ms.
    SetStateId(3);
    EXPECT_FALSE(weapon.StartAttack(nullptr, 0)) << "cooling down";
    weapon.GetOwner()->Update(100);
    EXPECT_TRUE(weapon.StartAttack(nullptr, 0));
}

// The cooldown is the interval of 100 ms divided by the factor: 100 / 2 = 50. A factor of 0 would
// give infinity, which does not fit an int, so the result stops at the largest one, 2147483647.
TEST_F(WeaponTest, TheFireRateFactorDividesTheCooldownWithoutOverflow) {
    BuildLibrary(Bullet());
    struct Case {
        float factor;
        int cooldown;
    };
    for (const Case& c : {Case{1.0f, 100}, Case{2.0f, 50}, Case{0.0f, 2147483647}}) {
        // A new weapon for each case, so that no cooldown carries over from the one before.
        CWeaponComponent& weapon = MakeWeapon(Pistol());
        weapon.SetFireRateFactor(c.factor);
        ASSERT_TRUE(weapon.StartAttack(nullptr, 0)) << c.factor;
        EXPECT_EQ(weapon.GetCooldown(0), c.cooldown) << c.factor;
        // The fraction is measured against the unscaled interval of 100 ms: with factor 2 it
        // starts at 50 / 100 = 0.5, not at 1.
        EXPECT_FLOAT_EQ(weapon.GetCooldownFraction(0), static_cast<float>(c.cooldown) / 100.0f) << c.factor;
    }
}

// Three shots use up the BurstLength of 3 and start the 500 ms pause. The pause refuses attacks
// through its last millisecond: after 499 ms the weapon still waits, and one more lets it fire.
TEST_F(WeaponTest, TheThirdShotOfABurstStartsItsPause) {
    BuildLibrary(Bullet());
    CComponentWeapon data = Pistol();
    // Without a cooldown between shots, the burst pause alone can refuse an attack.
    data.FireModes[0].FireInterval = 0;
    data.FireModes[0].BurstLength = 3;
    data.FireModes[0].BurstPause = 500;
    CWeaponComponent& weapon = MakeWeapon(data);
    for (int shot = 0; shot < 3; ++shot) {
        SetStateId(3);
        ASSERT_TRUE(weapon.StartAttack(nullptr, 0)) << shot;
        // The shot counts toward the burst when its track event arrives, so the test tells the
        // event instead of waiting for the clip.
        states->TellTrackEvent(CWeaponComponent::kEventShoot, 0, 0);
    }
    EXPECT_EQ(weapon.GetBurstPause(0), 500);
    SetStateId(3);
    EXPECT_FALSE(weapon.StartAttack(nullptr, 0));
    weapon.GetOwner()->Update(499);
    EXPECT_FALSE(weapon.StartAttack(nullptr, 0));
    weapon.GetOwner()->Update(1);
    EXPECT_TRUE(weapon.StartAttack(nullptr, 0)) << "the counter starts again";
}

// A reload moves the smaller of the clip's free room and the reserve. With 4 in reserve the clip
// gets 4 and 0 stay; with 25 it gets 10 and 15 stay. The value -1 marks an unlimited reserve,
// which is neither reduced by a reload nor scaled by the factor: twice -1 must not become -2.
TEST_F(WeaponTest, ReloadsTakeWhatTheReserveHasAndAnUnlimitedReserveStaysUnlimited) {
    BuildLibrary(Bullet());
    struct Case {
        int maxReserve;
        float factor;
        int reserve; // set before the reload
        int clip;    // after it
        int left;
    };
    const Case cases[] = {{30, 1.0f, 4, 4, 0}, {30, 1.0f, 25, 10, 15}, {-1, 1.0f, -1, 10, -1}, {-1, 2.0f, -1, 10, -1}};
    for (const Case& c : cases) {
        CComponentWeapon data = Pistol();
        data.MaxReserve = c.maxReserve;
        CWeaponComponent& weapon = MakeWeapon(data);
        weapon.SetReserveFactor(c.factor);
        // The reset comes after the factor, so that the reserve is set up again with the factor in
        // force.
        weapon.ResetWeapon();
        EXPECT_EQ(weapon.GetMaxReserve(), c.maxReserve == -1 ? -1 : 30);
        if (c.reserve != -1) {
            weapon.SetReserve(c.reserve, 0); // with a full clip: nothing is refilled
        }
        weapon.EmptyClip(0);
        weapon.Reload();
        EXPECT_EQ(weapon.GetStateId(), 10) << "Reload plays";
        weapon.GetOwner()->Update(1190);
        EXPECT_EQ(weapon.GetClip(0), 0) << "not before the clip's event 4 at 1200 ms";
        // 1190 + 20 = 1210 ms, which crosses the event at 1200. The ammunition moves at that
        // event, not when Reload is called.
        weapon.GetOwner()->Update(20);
        EXPECT_EQ(weapon.GetClip(0), c.clip) << c.reserve;
        EXPECT_EQ(weapon.GetReserve(0), c.left) << c.reserve;
    }
}

TEST_F(WeaponTest, AFreeReloadKeepsTheReserve) {
    BuildLibrary(Bullet());
    // Set before MakeWeapon, because the set-up already fills the first clip and would otherwise
    // take 10 rounds out of the reserve.
    host.freeReload = true;
    CWeaponComponent& weapon = MakeWeapon(Pistol());
    EXPECT_EQ(weapon.GetReserve(0), 30) << "the first clip was free too";
    weapon.EmptyClip(0);
    weapon.RefillClip(0);
    EXPECT_EQ(weapon.GetClip(0), 10);
    EXPECT_EQ(weapon.GetReserve(0), 30);
}

// SetReserve sets a new total and does not add to the old one. The reserve starts at 20 after the
// first clip: 25 is a gain of 5, and 100 is cut to the maximum of 30, which is again a gain of 5.
TEST_F(WeaponTest, SetReserveCapsAtTheMaximumAndReportsTheGain) {
    BuildLibrary(Bullet());
    CWeaponComponent& weapon = MakeWeapon(Pistol());
    EXPECT_EQ(weapon.SetReserve(25, 0), 5);
    EXPECT_EQ(weapon.SetReserve(100, 0), 5);
    EXPECT_EQ(weapon.GetReserve(0), 30);
    EXPECT_EQ(weapon.SetReserve(5, 3), 0) << "a mode outside the table";
}

// Pins the save layout byte by byte: clip and reserve for each fire mode in table order, then the
// reserve factor and the clip factor, with the high byte first. Two modes and two factors make 2 *
// 8 + 8 = 24 bytes. Saves already written depend on this order.
TEST_F(WeaponTest, TheSaveHoldsClipAndReserveOfEveryModeAndBothFactors) {
    BuildLibrary(Bullet());
    CComponentWeapon data = Pistol();
    data.FireModes.push_back(data.FireModes[0]);
    CWeaponComponent& weapon = MakeWeapon(data);
    // The two modes must differ, otherwise swapped entries would go unnoticed.
    weapon.EmptyClip(1);
    weapon.SetClipFactor(2.0f);
    CDataStream stream(64);
    weapon.SaveState(stream);
    const std::vector<uint8_t> expected = {
        0,    0,    0, 10, 0, 0, 0, 20, // mode 0: clip 10, reserve 20
        0,    0,    0, 0,  0, 0, 0, 20, // mode 1: clip 0, reserve 20
        0x3F, 0x80, 0, 0,               // reserve factor 1
        0x40, 0,    0, 0,               // clip factor 2
    };
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.GetData());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + stream.GetSize()), expected);
    CWeaponComponent& loaded = MakeWeapon(data);
    // The input stream takes a pointer to writable characters, so the constant expectation is
    // copied first. The copy has to outlive the stream that reads from it.
    std::vector<char> copy(expected.begin(), expected.end());
    CDataStream input(copy.data(), static_cast<int>(copy.size()), false);
    loaded.LoadState(input);
    EXPECT_EQ(loaded.GetClip(1), 0);
    // The clip factor of 2 came back with the save and doubles the capacity of 10.
    EXPECT_EQ(loaded.GetClipCapacity(), 20);
    // Loading must not read past the 24 bytes, so reader and writer have to agree on the number of
    // fields.
    EXPECT_FALSE(input.HasOverrun());
}

// Rebuilds the expected offsets with the same random draws and compares them with the directions
// PelletTarget returns. Both loops start from the same seed, so this works while PelletTarget
// draws exactly twice for each pellet, first for a and then for b.
TEST_F(WeaponTest, ARingOfFivePelletsCentresTheFirstAndSpreadsTheOthersAround) {
    BuildLibrary(Bullet());
    CComponentWeapon data = Pistol();
    data.PelletCount = 5;
    data.PelletPattern = 1;
    CWeaponComponent& weapon = MakeWeapon(data);
    const vector3df from(0, 0, 0);
    const vector3df to(0, 100, 0);
    const float spread = 2.0f;
    // The offsets the ring asks for (pellet 0 centred, 1-4 at 0, 90, 180 and 270 degrees), plus the
    // jitter of the seeded draws, two per pellet.
    SetRandomSeed(7u);
    std::vector<std::pair<float, float>> expected;
    for (int pellet = 0; pellet < 5; ++pellet) {
        // Pellet 1 is at 0 degrees, giving a = 0 and b = 2; pellet 2 at 90 gives 2 and 0; pellet 3
        // at 180 gives 0 and -2; pellet 4 at 270 gives -2 and 0.
        const float angle = static_cast<float>(pellet - 1) * 90.0f * 0.017453292f;
        float a = pellet == 0 ? 0.0f : std::sin(angle) * spread;
        float b = pellet == 0 ? 0.0f : std::cos(angle) * spread;
        // The jitter runs from -spread to just under +spread. With a spread of 2, a draw of 0
        // gives -2, 50 gives 0 and 99 gives 1.96. The centred pellet gets it too.
        a += spread * 2.0f * static_cast<float>(RandomInt(100)) / 100.0f - spread;
        b += spread * 2.0f * static_cast<float>(RandomInt(100)) / 100.0f - spread;
        expected.emplace_back(a, b);
    }
    // The same seed again, so that the weapon draws the very numbers used for the expectation.
    SetRandomSeed(7u);
    for (int pellet = 0; pellet < 5; ++pellet) {
        const vector3df aim = weapon.PelletTarget(pellet, spread, from, to);
        EXPECT_NEAR(aim.getLength(), 100.0f, 1e-2f) << "a rotation keeps the length";
        // The shot looks along +y: a turns it toward up (z), b toward the side (x).
        const float up = std::asin(aim.Z / 100.0f) * 57.29578f;
        const float side = std::asin(aim.X / 100.0f) * 57.29578f;
        // Sizes are compared without their signs, so the test does not fix which way a positive
        // offset turns. The tolerance of 0.05 degrees leaves room for two rotations applied one
        // after the other.
        EXPECT_NEAR(std::fabs(up), std::fabs(expected[static_cast<size_t>(pellet)].first), 0.05f) << pellet;
        EXPECT_NEAR(std::fabs(side), std::fabs(expected[static_cast<size_t>(pellet)].second), 0.05f) << pellet;
    }
    CComponentWeapon single = Pistol();
    CWeaponComponent& one = MakeWeapon(single);
    EXPECT_EQ(one.PelletTarget(0, 0.0f, from, to), to) << "one pellet without spread: the aim point";
    EXPECT_EQ(one.PelletTarget(0, 0.0f, from, {0, 0, 100}), vector3df(0, 0, 100)) << "straight up";
    // The shot is parallel to the z axis here, so a side axis built from the two would have no
    // length, and normalising it could give NaN.
    const vector3df up = one.PelletTarget(0, 5.0f, from, {0, 0, 100});
    EXPECT_FALSE(std::isnan(up.X) || std::isnan(up.Y) || std::isnan(up.Z)) << "a shot straight up has a frame";
    EXPECT_NEAR(up.getLength(), 100.0f, 1e-2f);
}

// A shot with HeatPerShot 60 adds 600 to the gauge. The second would reach 1200 and is cut to 999.
// After the 200 ms hold a CoolingRate of 2 takes off 2 per millisecond: 100 ms lead from 999 to
// 799, and 400 ms more would take 800, so the heat ends at 0 and not below.
TEST_F(WeaponTest, HeatClampsAtTheGaugeEndAndBlocksUntilCooled) {
    BuildLibraryWithGauge();
    CComponentWeapon data = Pistol();
    // No cooldown, so that a refused attack can come from the heat alone.
    data.FireModes[0].FireInterval = 0;
    data.HeatGaugeTemplate = kGauge;
    data.HeatGaugeNode = "gauge";
    data.HeatPerShot = 60.0f;
    data.CoolingRate = 2.0f;
    data.OverheatBlocks = true;
    CWeaponComponent& weapon = MakeWeapon(data, "", {"gauge"});
    ASSERT_NE(weapon.GetHeatGauge(), nullptr);
    states->TellTrackEvent(CWeaponComponent::kEventShoot, 0, 0);
    EXPECT_EQ(weapon.GetHeat(), 600);
    EXPECT_FALSE(weapon.IsOverheated());
    states->TellTrackEvent(CWeaponComponent::kEventShoot, 0, 0);
    EXPECT_EQ(weapon.GetHeat(), 999) << "clamped to the gauge's length - 1";
    EXPECT_TRUE(weapon.IsOverheated());
    EXPECT_FALSE(weapon.StartAttack(nullptr, 0));
    weapon.GetOwner()->Update(200);
    EXPECT_EQ(weapon.GetHeat(), 999) << "the gauge holds 200 ms after a shot";
    weapon.GetOwner()->Update(100);
    EXPECT_EQ(weapon.GetHeat(), 799);
    // Overheating ends at zero and not as soon as the heat falls below the maximum.
    EXPECT_FALSE(weapon.CanFire(0)) << "still blocked while warm";
    weapon.GetOwner()->Update(400);
    EXPECT_EQ(weapon.GetHeat(), 0);
    EXPECT_FALSE(weapon.IsOverheated());
    EXPECT_TRUE(weapon.CanFire(0));
}

// Finds the angle at which each placement mode changes its answer. A ground placer takes a surface
// tilted by 7 degrees and refuses 8; a wall placer takes 80 and refuses 79. An object overhead
// refuses a level spot as well.
TEST_F(WeaponTest, GroundAndWallPlacersAcceptOnlyTheirSurfaces) {
    BuildLibrary(Bullet());
    // A square through the centre tilted by the angle from flat, both windings.
    const auto tilted = [this](const vector3df& centre, float degrees) {
        const float r = degrees * 0.017453292f;
        const vector3df u(2.0f, 0.0f, 0.0f);
        const vector3df v(0.0f, 2.0f * std::cos(r), 2.0f * std::sin(r));
        const vector3df a = centre - u - v, b = centre + u - v, c = centre + u + v, d = centre - u + v;
        SColTriGroup group;
        group.triangles = {{a, b, c}, {a, c, d}, {c, b, a}, {d, c, a}};
        group.surfaceTypes.assign(4, kFloorSurface);
        // Each plane gets a file name of its own, so that no plane's collision data replaces that
        // of another.
        const std::string name = "props/tilt" + std::to_string(++m_planes);
        WriteData(name + ".col", WriteCollisionMesh({group}));
        CComponentCollision& record = Keep(CComponentCollision{});
        record.modelFile = (name + ".bdae").c_str();
        record.isStatic = true;
        CGameObject& plane = MakeObject(2);
        AddComponent<CCollisionComponent>(plane, COMPONENT_COLLISION, &record);
        plane.Init(nullptr);
        plane.LoadSceneNode();
        // The normal of the tilted square.
        return vector3df(0.0f, -std::sin(r), std::cos(r));
    };
    struct Case {
        int32_t placement;
        float degrees;
        bool roof;
        bool accepted;
    };
    // Columns: placement mode, tilt in degrees, whether a roof hangs above, and the expected
    // answer.
    const Case cases[] = {{1, 7.0f, false, true},  {1, 8.0f, false, false}, {1, 0.0f, true, false},
                          {2, 80.0f, false, true}, {2, 79.0f, false, false}};
    float x = 0.0f;
    for (const Case& c : cases) {
        // The planes of earlier cases stay in the world. They reach 2 units from their centres, so
        // steps of 50 keep them out of each other's way.
        x += 50.0f;
        const vector3df centre(x, 0.0f, 0.0f);
        const vector3df normal = tilted(centre, c.degrees);
        if (c.roof) {
            // The roof hangs 20 units up while the weapon stands 5 units above the ground, so the
            // shot never meets it. The refusal comes from what is above the spot.
            tilted(centre + vector3df(0.0f, 0.0f, 20.0f), 0.0f);
        }
        CComponentWeapon data = Pistol();
        data.PlacementMode = c.placement;
        CWeaponComponent& weapon = MakeWeapon(data);
        // The weapon stands 5 units in front of the surface and aims 1 unit behind it, so the line
        // crosses the plane at its centre and at a right angle.
        weapon.GetOwner()->SetPosition(centre + normal * 5.0f);
        weapon.SetAimPoint(centre - normal);
        EXPECT_EQ(weapon.StartAttack(nullptr, 0), c.accepted) << c.placement << " at " << c.degrees;
    }
    CComponentWeapon data = Pistol();
    data.PlacementMode = 1;
    CWeaponComponent& weapon = MakeWeapon(data);
    EXPECT_FALSE(weapon.StartAttack(shooter, 0)) << "a placer takes no target";
}

// Follows the zoom through two aims. The first after a draw takes AimFov, later ones take the
// slider's last value. IsAiming turns true when the aim clip has ended into Idle, but turns false
// as soon as Unaim is called.
TEST_F(WeaponTest, AimingCompletesAtIdleAndAScopeKeepsItsZoom) {
    BuildLibrary(Bullet());
    CComponentWeapon data = Pistol();
    data.Scoped = true;
    data.AimFov = 30.0f;
    data.ScopeFovMin = 10.0f;
    data.ScopeFovMax = 40.0f;
    CWeaponComponent& weapon = MakeWeapon(data);
    weapon.GetOwner()->Update(10);
    EXPECT_FALSE(weapon.IsAiming()) << "Idle without an aim in progress leaves aiming alone";
    weapon.Draw();
    EXPECT_EQ(StateName(), "GetUp");
    // Seven frames of 50 ms let the GetUp clip end, so that the weapon stands in Idle and may aim.
    Frames(weapon, 50, 7);
    ASSERT_EQ(weapon.GetStateId(), CWeaponComponent::kStateIdle);
    ASSERT_TRUE(weapon.MayAim());
    weapon.Aim();
    EXPECT_EQ(StateName(), "Aim");
    EXPECT_EQ(level.GetZoomTargetFov(), 30.0f) << "the first aim after a draw starts at AimFov";
    EXPECT_EQ(level.GetZoomTimeLeft(), 250) << "over the aim clip";
    EXPECT_FALSE(weapon.IsAiming());
    Frames(weapon, 50, 6);
    EXPECT_EQ(weapon.GetStateId(), CWeaponComponent::kStateIdle);
    EXPECT_TRUE(weapon.IsAiming()) << "aiming turns true at state id 3";
    weapon.SetScopeZoom(20.0f);
    weapon.Unaim(true);
    EXPECT_FALSE(weapon.IsAiming());
    EXPECT_EQ(StateName(), "UnAim");
    EXPECT_EQ(level.GetZoomTargetFov(), CWeaponComponent::kDefaultFov);
    Frames(weapon, 50, 6);
    weapon.Aim();
    EXPECT_EQ(level.GetZoomTargetFov(), 20.0f) << "a second aim keeps the slider";
    // 100 lies above ScopeFovMax, so the slider stops at 40.
    weapon.SetScopeZoom(100.0f);
    EXPECT_EQ(weapon.GetScopeZoom(), 40.0f) << "the slider stays in the scope's range";
}

namespace {

// The level interface's scope overlay as the weapon drives it: the bounds and start it is given, the slider
// value it answers and how often it is closed.
class ScopeOverlayLog : public leveltest::NullLevelUi {
public:
    // A missing start value is recorded as -1, which lets a test tell it from a given one. The
    // answer is the start if there is one, otherwise sliderValue, so a test sets sliderValue
    // before an aim that should find the slider moved.
    bool OpenScopeOverlay(float minimum, float maximum, const float* start, float& value) override {
        opened.push_back({minimum, maximum, start != nullptr ? *start : -1.0f});
        value = start != nullptr ? *start : sliderValue;
        return true;
    }
    void CloseScopeOverlay() override { ++closed; }

    struct Opening {
        float minimum;
        float maximum;
        float start;
        // Lets a whole opening be compared in a single expectation.
        bool operator==(const Opening&) const = default;
    };
    std::vector<Opening> opened;
    int closed = 0;
    float sliderValue = 0.0f;
};

// The weapon aiming through a scope from 30 degrees, its slider between the two bounds.
CComponentWeapon Scoped(CComponentWeapon data, float minimum, float maximum) {
    data.Scoped = true;
    data.AimFov = 30.0f;
    data.ScopeFovMin = minimum;
    data.ScopeFovMax = maximum;
    return data;
}

} // namespace

// A scoped weapon opens the interface's zoom overlay over its scope range, starting at AimFov after a draw
// and at the slider's value afterwards, and closes it once when it leaves the aim; a plain weapon never
// touches it.
TEST_F(WeaponTest, AScopedAimOpensTheInterfaceZoomOverlay) {
    BuildLibrary(Bullet());
    auto owned = std::make_unique<ScopeOverlayLog>();
    // The level takes ownership below, so the log is reached through this reference. It stays
    // valid until SetUi receives null at the end of the test.
    ScopeOverlayLog& overlay = *owned;
    level.SetUi(std::move(owned));
    // The bounds are given as 40 and 10, the larger one first, and are expected to reach the
    // interface in that order, neither sorted nor swapped.
    CWeaponComponent& weapon = MakeWeapon(Scoped(Pistol(), 40.0f, 10.0f));
    weapon.Draw();
    Frames(weapon, 50, 7);
    weapon.Aim();
    ASSERT_EQ(overlay.opened.size(), 1u);
    EXPECT_EQ(overlay.opened[0], (ScopeOverlayLog::Opening{40.0f, 10.0f, 30.0f}));
    EXPECT_EQ(level.GetZoomTargetFov(), 30.0f);

    Frames(weapon, 50, 6);
    weapon.Unaim(true);
    weapon.Unaim(true);
    EXPECT_EQ(overlay.closed, 1) << "a closed scope is not closed again";

    Frames(weapon, 50, 6);
    overlay.sliderValue = 15.0f;
    weapon.Aim();
    ASSERT_EQ(overlay.opened.size(), 2u);
    EXPECT_EQ(overlay.opened[1].start, -1.0f) << "a second aim keeps the slider";
    EXPECT_EQ(level.GetZoomTargetFov(), 15.0f);
    // A forced end of the aim has to close the overlay as well, not just the ordinary unaim.
    weapon.ForceUnaim();
    EXPECT_EQ(overlay.closed, 2);

    CWeaponComponent& plain = MakeWeapon(Pistol());
    plain.Aim();
    plain.Unaim(false);
    EXPECT_EQ(overlay.opened.size(), 2u);
    EXPECT_EQ(overlay.closed, 2);
    // Releases the log, so the overlay reference must not be used after this line.
    level.SetUi(nullptr);
}

// The zoom lasts as long as the aim clip does at its current speed: 250 / 2 = 125 ms. The sign of
// the speed does not matter, so -2 gives 125 too.
TEST_F(WeaponTest, TheZoomTimeIsTheAimClipOverItsSpeed) {
    BuildLibrary(Bullet());
    struct Case {
        float speed;
        int32_t duration;
    };
    // Speed 0 would make an endless zoom: the clip's own length serves.
    for (const Case& c : {Case{1.0f, 250}, Case{2.0f, 125}, Case{-2.0f, 125}, Case{0.0f, 250}}) {
        CWeaponComponent& weapon = MakeWeapon(Pistol());
        states->SetSpeedFactor(c.speed);
        weapon.Aim();
        EXPECT_EQ(level.GetZoomTimeLeft(), c.duration) << c.speed;
    }
}

// Sprinting from the sights does two things in order: it ends the aim, which sets the view back to
// 70, and then widens it to 85 within 200 ms. If the order were reversed, the unaim would undo the
// wider view.
TEST_F(WeaponTest, SprintingWidensTheViewAndEndsAnAim) {
    BuildLibrary(Bullet());
    CWeaponComponent& weapon = MakeWeapon(Pistol());
    weapon.Aim();
    Frames(weapon, 50, 6);
    ASSERT_TRUE(weapon.IsAiming());
    ASSERT_TRUE(weapon.StartRush());
    EXPECT_EQ(StateName(), "AimToRush");
    EXPECT_FALSE(weapon.IsAiming());
    EXPECT_TRUE(weapon.IsRushing());
    EXPECT_EQ(level.GetZoomTargetFov(), 85.0f) << "back to 70, then widened to 85";
    EXPECT_EQ(level.GetZoomTimeLeft(), 200);
    EXPECT_FALSE(weapon.CanFire(0)) << "no attack while sprinting";
    EXPECT_FALSE(weapon.StartRush()) << "already sprinting";
    EXPECT_TRUE(weapon.EndRush());
    EXPECT_EQ(StateName(), "EndRush");
    EXPECT_EQ(level.GetZoomTargetFov(), 70.0f);
    // The sprint has already ended, so a second call has nothing to end and says so.
    EXPECT_FALSE(weapon.EndRush());
    SetStateId(10);
    EXPECT_FALSE(weapon.StartRush()) << "not while reloading";
}

// Each update moves the sway toward its target by the blend share of 0.1: first 0.1, then 0.1 *
// 0.9 + 0.1 = 0.19. On the way back the share is 0.2, which leaves 0.19 * 0.8 = 0.152. An input of
// 5 counts as 1, so the last step gives 0.152 * 0.9 + 0.1 = 0.2368.
TEST_F(WeaponTest, TheSwayReturnsTwiceAsFastAsItBuilds) {
    BuildLibrary(Bullet());
    CComponentWeapon data = Pistol();
    data.HipSwayFactorX = 1.0f;
    data.PostureBlendX = 0.1f;
    CWeaponComponent& weapon = MakeWeapon(data);
    weapon.SetSwayInput({1.0f, 0.0f, 0.0f});
    weapon.GetOwner()->Update(16);
    EXPECT_FLOAT_EQ(weapon.GetPostureSwayX(), 0.1f);
    weapon.SetSwayInput({1.0f, 0.0f, 0.0f});
    weapon.GetOwner()->Update(16);
    EXPECT_FLOAT_EQ(weapon.GetPostureSwayX(), 0.19f);
    weapon.SetSwayInput({0.0f, 0.0f, 0.0f});
    weapon.GetOwner()->Update(16);
    EXPECT_FLOAT_EQ(weapon.GetPostureSwayX(), 0.19f * 0.8f) << "blend doubled on the way back";
    weapon.SetSwayInput({5.0f, 0.0f, 0.0f});
    weapon.GetOwner()->Update(16);
    EXPECT_FLOAT_EQ(weapon.GetPostureSwayX(), 0.19f * 0.8f * 0.9f + 0.1f) << "the input is clamped to 1";
}

// The camera mix rises over 200 ms, holds, and starts to fall when less than 200 ms of the clip
// remain. Two frames and then six more of 100 ms reach 800 ms with the mix still on; the next
// frame, at 900 ms, turns it off.
TEST_F(WeaponTest, TheRootMixerFadesOutBeforeTheCameraClipEnds) {
    BuildLibrary(Bullet());
    CWeaponComponent& weapon =
        MakeWeapon(Pistol(), R"(<root name="Root" type="mixer"><animator name="Main"/><animator name="Camera"/></root>)");
    ASSERT_EQ(animation->FindLayer("Camera"), 1);
    const int mixer = states->AddMixer(animation->FindNode("Root"));
    ASSERT_GE(mixer, 0);
    // The mixer was added after the weapon was made, so the weapon has to be told before it can
    // use it.
    weapon.OnNodesChanged();
    ASSERT_TRUE(weapon.PlayCameraAnimation("CameraShake"));
    EXPECT_FALSE(weapon.PlayCameraAnimation("None"));
    Frames(weapon, 100, 2);
    EXPECT_FLOAT_EQ(states->GetMixerWeight(mixer), 1.0f) << "faded in over 200 ms";
    Frames(weapon, 100, 6);
    // The target weight is read here, because the current weight follows it gradually and would
    // show the turn later.
    EXPECT_EQ(states->GetMixers()[static_cast<size_t>(mixer)].targetWeight, 1.0f) << "800 ms in: still mixed";
    weapon.GetOwner()->Update(100);
    EXPECT_EQ(states->GetMixers()[static_cast<size_t>(mixer)].targetWeight, 0.0f)
        << "less than 200 ms left: fading out";
    EXPECT_TRUE(weapon.PlayAnimation("Death"));
    EXPECT_EQ(states->GetMixerWeight(mixer), 0.0f) << "Death drops the camera mix at once";
}

TEST_F(WeaponTest, TheBlockWordsSwitchOnlyFromTheirStates) {
    BuildLibrary(Bullet());
    CWeaponComponent& weapon = MakeWeapon(Pistol());
    CGameObject& object = *weapon.GetOwner();
    struct Case {
        const char* from;
        const char* word;
        const char* to;
    };
    // Each row gives the starting state, the word sent and the state expected afterwards. Rows
    // with the same state on both sides are refusals: block_fire works from BlockIdle but not from
    // Block, and a word the weapon does not know changes nothing.
    const Case cases[] = {{"Idle", "block", "Block"},          {"BlockIdle", "block", "BlockIdle"},
                          {"BlockIdle", "block_fire", "BlockFire"}, {"Block", "block_fire", "Block"},
                          {"Block", "block_end", "BlockEnd"},       {"Idle", "block_end", "Idle"},
                          {"Idle", "other", "Idle"}};
    for (const Case& c : cases) {
        states->SetStateByName(0, c.from);
        Command(object, c.word, {MakeParam(120)});
        EXPECT_EQ(StateName(), c.to) << c.from << " + " << c.word;
    }
    states->SetStateByName(0, "Idle");
    Command(object, "block", {MakeParam(120)});
    // The command's number becomes the clip's starting position, so the block begins 120 ms in and
    // not at 0.
    EXPECT_EQ(animation->GetTime(0), 120) << "the block starts at the event's time";
}

// The offset is 0 from the hip, since HipViewFov equals the default of 70, and it grows toward
// AimViewFov while the aim clip plays. 100 ms into the unaim it must lie strictly between the two
// ends, so a jump at either end of the clip would fail.
TEST_F(WeaponTest, TheViewOffsetFollowsTheAimClip) {
    BuildLibrary(Bullet());
    CComponentWeapon data = Pistol();
    data.HipViewFov = 70.0f;
    data.AimViewFov = 100.0f;
    CWeaponComponent& weapon = MakeWeapon(data);
    EXPECT_EQ(weapon.GetViewAngleOffset(), 0.0f) << "hip view at the default field of view";
    weapon.Aim();
    const float aimed = weapon.GetViewAngleOffset();
    EXPECT_EQ(aimed, 0.0f) << "the aim clip starts at the hip offset";
    Frames(weapon, 50, 6);
    ASSERT_TRUE(weapon.IsAiming());
    const float full = weapon.GetViewAngleOffset();
    EXPECT_GT(full, 0.0f);
    weapon.Unaim(true);
    weapon.GetOwner()->Update(100);
    const float between = weapon.GetViewAngleOffset();
    EXPECT_GT(between, 0.0f);
    EXPECT_LT(between, full) << "unaiming runs back toward the hip offset";
}

TEST_F(WeaponTest, ReloadWaitsForItsTrackEventAndPlaysItsSoundOnce) {
    BuildLibrary(Bullet());
    CComponentWeapon data = Pistol();
    data.AutoReload = true;
    data.FireModes[0].ReloadSound = "s7";
    CWeaponComponent& weapon = MakeWeapon(data);
    weapon.EmptyClip(0);
    // Drops the sounds of the set-up, so that the list holds what the reload plays and nothing
    // else.
    sound.played.clear();
    Frames(weapon, 100, 5);
    EXPECT_EQ(weapon.GetStateId(), 10) << "the empty clip reloads on its own";
    EXPECT_EQ(sound.played, std::vector<int32_t>{7}) << "the reload sound plays once, not every frame";
    // The frames add up to 500 + 800 = 1300 ms, past the reload event at 1200, and the 10 rounds
    // leave 10 of the 20 in reserve.
    Frames(weapon, 100, 8);
    EXPECT_EQ(weapon.GetClip(0), 10);
    EXPECT_EQ(weapon.GetReserve(0), 10);
}

// Reload in the sights is put off: the weapon unaims, remembers the pending reload, plays it when
// the unaim has ended, and a scoped weapon then raises its sights again without being asked.
TEST_F(WeaponTest, AReloadWhileAimingUnaimsFirstAndAScopeAimsAgain) {
    BuildLibrary(Bullet());
    CComponentWeapon data = Pistol();
    data.Scoped = true;
    data.AimFov = 30.0f;
    data.ScopeFovMin = 10.0f;
    data.ScopeFovMax = 40.0f;
    CWeaponComponent& weapon = MakeWeapon(data);
    weapon.Aim();
    Frames(weapon, 50, 6);
    ASSERT_TRUE(weapon.IsAiming());
    weapon.EmptyClip(0);
    weapon.Reload();
    EXPECT_EQ(StateName(), "UnAim");
    EXPECT_FALSE(weapon.IsAiming());
    EXPECT_TRUE(weapon.IsReloadPending());
    Frames(weapon, 50, 6);
    EXPECT_EQ(StateName(), "Reload") << "the reload waits for the unaim to end";
    // Another 1200 ms carry the reload past its event and on to its end, where the aim starts
    // again.
    Frames(weapon, 100, 12);
    EXPECT_EQ(weapon.GetClip(0), 10);
    EXPECT_FALSE(weapon.IsReloadPending());
    EXPECT_EQ(StateName(), "Aim") << "the scope comes back";
}

// The loop goes on while the trigger is armed and the clip holds rounds, and the test takes away
// each condition in turn. Four frames of 50 ms cover the events at 0, 100 and 200 ms, so the clip
// falls from 10 to 7.
TEST_F(WeaponTest, TheAttackLoopShootsUntilTheTriggerIsReleased) {
    BuildLibrary(Bullet());
    CWeaponComponent& weapon = MakeWeapon(Pistol());
    weapon.ArmTrigger(0);
    SetStateId(CWeaponComponent::kStateAttackLoop);
    Frames(weapon, 50, 4);
    EXPECT_EQ(weapon.GetClip(0), 7) << "event 1 at 0, 100 and 200 ms";
    weapon.StopAttack(0, false);
    EXPECT_FALSE(weapon.IsFireArmed());
    // StopAttack disarms the trigger; the state changes with the update that follows.
    weapon.GetOwner()->Update(10);
    EXPECT_EQ(weapon.GetStateId(), CWeaponComponent::kStateIdle) << "without Attack_End the loop ends in Idle";
    weapon.ArmTrigger(0);
    SetStateId(CWeaponComponent::kStateAttackLoop);
    weapon.EmptyClip(0);
    weapon.GetOwner()->Update(10);
    EXPECT_FALSE(weapon.IsFireArmed()) << "an empty clip ends the loop";
    EXPECT_NE(weapon.GetStateId(), CWeaponComponent::kStateAttackLoop);
}

TEST_F(WeaponTest, TrackEventsShowTheRootDetonateUnaimAndFollowOn) {
    BuildLibrary(Bullet());
    CComponentWeapon data = Pistol();
    data.RootNodeName = "root";
    CWeaponComponent& weapon = MakeWeapon(data, "", {"root"});
    global.AddReceiver(EVENT_DETONATE, &events);
    // The receiver is registered and the manager updated before the detonate event is sent, so
    // that the event finds its receiver.
    global.Update();
    ASSERT_TRUE(weapon.IsRootVisible());
    states->TellTrackEvent(CWeaponComponent::kEventHideRoot, 0, 0);
    EXPECT_FALSE(weapon.IsRootVisible());
    states->TellTrackEvent(CWeaponComponent::kEventShowRoot, 0, 0);
    EXPECT_TRUE(weapon.IsRootVisible());
    states->TellTrackEvent(CWeaponComponent::kEventDetonate, 0, 0);
    // Calling back on an empty list is undefined, so the test stops here if no event arrived.
    ASSERT_FALSE(events.ids.empty());
    EXPECT_EQ(events.ids.back(), EVENT_DETONATE);
    EXPECT_EQ(events.As<EvDetonate>(events.ids.size() - 1).playerIndex, -1) << "outside multiplayer";
    weapon.Aim();
    Frames(weapon, 50, 6);
    ASSERT_TRUE(weapon.IsAiming());
    states->TellTrackEvent(CWeaponComponent::kEventUnaim, 0, 0);
    EXPECT_FALSE(weapon.IsAiming()) << "event 28 unaims at once";
    // The state is set by hand, so that the follow-up row of the reload state is the one the event
    // plays.
    SetStateId(10);
    states->TellTrackEvent(CWeaponComponent::kEventFollowUp, 0, 0);
    EXPECT_EQ(StateName(), "Idle") << "event 27 plays the state's follow-up row";
    SetStateId(CWeaponComponent::kStatePutAway);
    weapon.GetOwner()->Update(10);
    EXPECT_FALSE(weapon.IsRootVisible()) << "a put-away weapon keeps its root hidden";
}

// Index 0 is the Main posture and index 1 the Aimed one. The weights change as soon as Aim or
// Unaim is called, before the clip has played, and they swap completely, with no share left to the
// other posture.
TEST_F(WeaponTest, AimingWeighsThePostureRootTowardTheAimedPosture) {
    BuildLibrary(Bullet());
    CWeaponComponent& weapon = MakeWeapon(
        Pistol(), R"(<root name="PostureRoot" type="blend"><animator name="Main"/><animator name="Aimed"/></root>)");
    const auto* blender =
        dynamic_cast<vantor::collada::CSceneNodeAnimatorBlender*>(animation->GetNode(0)->animator);
    ASSERT_NE(blender, nullptr);
    weapon.Aim();
    EXPECT_EQ(blender->getBlender().getWeight(0), 0.0f);
    EXPECT_EQ(blender->getBlender().getWeight(1), 1.0f);
    Frames(weapon, 50, 6);
    weapon.Unaim(true);
    EXPECT_EQ(blender->getBlender().getWeight(0), 1.0f);
    EXPECT_EQ(blender->getBlender().getWeight(1), 0.0f);
}

// The nodes change at the call itself: the body is hidden while the GetDown clip has only begun,
// and shown again at the start of GetUp.
TEST_F(WeaponTest, DrawAndHolsterShowAndHideTheWeaponsNodes) {
    BuildLibrary(Bullet());
    CComponentWeapon data = Pistol();
    data.VisibleNodes = {{"body"}};
    CWeaponComponent& weapon = MakeWeapon(data, "", {"body"});
    const auto body = FindNodeByName("body", weapon.GetOwner()->GetSceneNode().get());
    ASSERT_TRUE(body);
    weapon.Holster();
    EXPECT_EQ(StateName(), "GetDown");
    EXPECT_FALSE(body->isVisible());
    weapon.Draw();
    EXPECT_EQ(StateName(), "GetUp");
    EXPECT_TRUE(body->isVisible());
}

// A session whose transport exists: the game runs as multiplayer.
class WeaponSession : public GameMpManager {
public:
    explicit WeaponSession(bool server) {
        // The transport is what the game checks to know that a session runs. The flag selects the
        // server or the client side, and the local player gets id 1, the number expected in the
        // messages.
        m_transport = std::make_unique<Comms>(server);
        m_myPlayerId = 1;
    }
};

TEST_F(WeaponTest, InASessionReloadsChargeAndTheWeaponTellsItsPeers) {
    BuildLibrary(Bullet());
    host.freeReload = true;
    // The session exists before the weapon is made, because the first clip is already charged
    // under its rules: 30 - 10 = 20 in spite of the free reload.
    WeaponSession session(false);
    CComponentWeapon data = Pistol();
    // Without a loop sound there would be no loop to stop, and the second of the expected messages
    // would be missing.
    data.FireModes[0].LoopSound = "s3";
    CWeaponComponent& weapon = MakeWeapon(data);
    EXPECT_EQ(weapon.GetReserve(0), 20) << "free reloads are for single play only";
    weapon.Aim();
    weapon.StopFireSounds(0, true);
    const std::vector<uint8_t> expected = {
        137, 1 * 16 + 2,                 // aim started, player 1
        54,  1,                          // loop stop (the mode has a loop sound)
        55,  1,          0, 0, 0, 1,     // fire stop with the weapon's template id 1
    };
    EXPECT_EQ(session.GetBroadcastPacket(), expected) << "a client sends to the server";
}

// The server writes a separate packet for each player and leaves the broadcast packet empty. Slots
// 0 and 3 are active and get the message; slot 1 is the server's own player and slot 2 is not
// active.
TEST_F(WeaponTest, AServerTellsEveryOtherActivePlayer) {
    BuildLibrary(Bullet());
    WeaponSession session(true);
    for (const int32_t slot : {0, 1, 3}) {
        session.GetPlayer(slot).active = true;
    }
    session.GetPlayer(2).active = false;
    CWeaponComponent& weapon = MakeWeapon(Pistol());
    weapon.Aim();
    const std::vector<uint8_t> aimStarted = {137, 1 * 16 + 2};
    EXPECT_EQ(session.GetPlayerPacket(0), aimStarted);
    EXPECT_EQ(session.GetPlayerPacket(3), aimStarted);
    EXPECT_TRUE(session.GetPlayerPacket(1).empty()) << "not to itself";
    EXPECT_TRUE(session.GetPlayerPacket(2).empty()) << "not to an inactive slot";
    EXPECT_TRUE(session.GetBroadcastPacket().empty());
}

// A local shot sends a single message for the whole volley, and the receiver spreads the pellets
// itself from the transmitted spread. That is why the message has to carry the aim point before
// any pellet is turned aside. A replayed shot sends nothing, otherwise two peers would keep
// answering each other.
TEST_F(WeaponTest, ALocalShotInASessionSendsOneFireMessage) {
    BuildLibrary(Bullet());
    WeaponSession session(false);
    session.SetWorldBox({{-200, -200, -200}, {200, 200, 200}});
    session.AddWeaponType(1);
    CComponentWeapon data = Pistol();
    data.PelletCount = 3;
    data.PelletPattern = 2;
    CWeaponComponent& weapon = MakeWeapon(data);
    session.GetPlayer(1).gameObject = shooter;
    // The second argument marks the shot as local. The spread of 4 is the number that comes back
    // as the charge.
    weapon.FireProjectiles(shooter, true, {0, 0, 0}, {0, 100, 0}, 1, 4.0f, 1.0f, nullptr, 0, 0, 0, false, false);
    std::vector<tests::DecodedShot> shots = tests::DecodeShots(session, session.GetBroadcastPacket());
    ASSERT_EQ(shots.size(), 1u) << "of several pellets only the first tells";
    const tests::DecodedShot multi = shots[0];
    EXPECT_EQ(multi.type, GameMpManager::kMessageFire);
    EXPECT_EQ(multi.shooterId, 1);
    EXPECT_EQ(multi.weaponId, 1);
    EXPECT_NEAR(multi.direction.Y, 1.0f, 1e-4f) << "with the unspread aim point";
    EXPECT_NEAR(multi.direction.X, 0.0f, 1e-4f);
    EXPECT_TRUE(multi.ChargePresent());
    EXPECT_NEAR(multi.charge, 4.0f, 1e-3f) << "the spread travels as the charge";
    // No object was targeted, so the message carries the kind for nothing found together with the
    // id 255.
    EXPECT_EQ(multi.targetKind, GameMpManager::NET_NOT_FOUND);
    EXPECT_EQ(multi.targetId, 255);
    EXPECT_EQ(ObjectsInUse(kShot), 3);

    CWeaponComponent& single = MakeWeapon(Pistol());
    single.FireProjectiles(shooter, true, {0, 0, 0}, {0, 100, 0}, 1, 0.0f, 1.0f, nullptr, 0, 0, 1, false, true);
    shots = tests::DecodeShots(session, session.GetBroadcastPacket());
    // The packet is not emptied between the calls, so the new shot is the second entry and the
    // first one is still there.
    ASSERT_EQ(shots.size(), 2u);
    const tests::DecodedShot one = shots[1];
    // A spread of 0 is left out of the message instead of being sent as a zero charge.
    EXPECT_FALSE(one.ChargePresent());
    EXPECT_TRUE(one.DisplayOption());
    EXPECT_TRUE(one.LaunchOption());
    single.FireProjectiles(shooter, false, {0, 0, 0}, {0, 100, 0}, 1, 0.0f, 1.0f, nullptr, 0, 0, 0, false, false);
    EXPECT_EQ(tests::DecodeShots(session, session.GetBroadcastPacket()).size(), 2u) << "a replayed shot tells nobody";
}

// Saves and loads through the owning object and not through the weapon. A new weapon starts with a
// full clip of 10, so reading 0 afterwards proves that the object passed the saved state on to its
// component.
TEST_F(WeaponTest, TheSaveRecordJoinsTheObjectsSave) {
    BuildLibrary(Bullet());
    CWeaponComponent& weapon = MakeWeapon(Pistol());
    weapon.EmptyClip(0);
    CDataStream stream(256);
    weapon.GetOwner()->SaveState(stream);
    CWeaponComponent& loaded = MakeWeapon(Pistol());
    std::vector<char> bytes(stream.GetData(), stream.GetData() + stream.GetSize());
    CDataStream input(bytes.data(), static_cast<int>(bytes.size()), false);
    loaded.GetOwner()->LoadState(input);
    EXPECT_EQ(loaded.GetClip(0), 0);
    EXPECT_EQ(loaded.GetReserve(0), 20);
}

} // namespace

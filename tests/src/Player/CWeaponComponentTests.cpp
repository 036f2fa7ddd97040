// A first-person weapon shoots on its attack clip's track events, reloads, keeps its ammunition, bursts
// and heat, and spreads its pellets.
#include "Player/CWeaponComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Math/GameRandom.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentWeapon.h"

#include "ProjectileTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using vantor::core::vector3df;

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
    EXPECT_EQ(record::ByteSize(weapon, record::EStrings::Inline), 11 * 4 + 2 * 4 + 10 + 17 * 4 + 34 * 4);
}

class WeaponTest : public tests::ProjectileWorldTest {
protected:
    // The fixture's states: 3 Idle and 4 Walk loop; 8 GetUp and 9 GetDown take 300 ms; 10 Reload 1500 ms
    // with event 4 at 1200; 12 Attack 200 ms with event 1 at 50; 37 Attack_Loop with event 1 every 100;
    // 22 Aim and 23 UnAim 250 ms; further rows carry the other ids the weapon tells apart. Each state's
    // clip has its name.
    struct SStateRow {
        const char* name;
        int32_t id;
        int32_t length;
        bool loop;
        std::vector<int32_t> shots; // times of event 1
        int32_t reloadDone;         // time of event 4, -1 none
    };
    static std::vector<SStateRow> Rows() {
        return {{"Idle", 3, 1000, true, {}, -1},
                {"Walk", 4, 1000, true, {}, -1},
                {"GetUp", 8, 300, false, {}, -1},
                {"GetDown", 9, 300, false, {}, -1},
                {"Reload", 10, 1500, false, {}, 1200},
                {"Attack", 12, 200, false, {50}, -1},
                {"Attack_Loop", 37, 300, true, {0, 100, 200}, -1},
                {"Aim", 22, 250, false, {}, -1},
                {"UnAim", 23, 250, false, {}, -1},
                {"S7", 7, 100, true, {}, -1},
                {"S11", 11, 100, true, {}, -1},
                {"S13", 13, 100, true, {}, -1},
                {"S31", 31, 100, true, {}, -1},
                {"S38", 38, 100, true, {}, -1},
                {"S39", 39, 100, true, {}, -1},
                {"S40", 40, 100, true, {}, -1}};
    }
    static CComponentStateSet WeaponStates() {
        CComponentStateSet table;
        for (const SStateRow& row : Rows()) {
            CContainerState state;
            state.name = row.name;
            state.index = row.id;
            state.loop = row.loop;
            state.repeatMin = 1;
            state.nextState = row.loop ? -1 : 0; // back to Idle
            CContainerStateAnimation variant;
            variant.clip = row.name;
            variant.speed = 1.0f;
            CContainerTracks_GameEvent track;
            for (const int32_t time : row.shots) {
                track.events.push_back(TrackEvent(time, CWeaponComponent::kEventShoot));
            }
            if (row.reloadDone >= 0) {
                track.events.push_back(TrackEvent(row.reloadDone, CWeaponComponent::kEventReloadDone));
            }
            if (!track.events.empty()) {
                variant.gameEventTracks.push_back(track);
            }
            state.animations.push_back(variant);
            table.states.push_back(state);
        }
        return table;
    }
    static CContainerTrackEvent TrackEvent(int32_t start, int32_t id) {
        CContainerTrackEvent event;
        event.start = start;
        event.end = start + 1;
        event.id = id;
        return event;
    }
    // A pistol: one mode firing the fixture's shot, clip 10, reserve 30.
    static CComponentWeapon Pistol() {
        CComponentWeapon data;
        data.Name = "pistol";
        data.StartEnabled = true;
        data.ClipSize = 10;
        data.MaxReserve = 30;
        data.PelletCount = 1;
        data.Damage = 10.0f;
        data.Range = 500.0f;
        CContainerMultiFire mode;
        mode.ProjectileTemplate = kShot;
        mode.FireInterval = 100;
        mode.FireSounds = {{"s1"}, {"s2"}};
        data.FireModes = {mode};
        return data;
    }
    CWeaponComponent& MakeWeapon(const CComponentWeapon& data) {
        CGameObject& object = MakeObject();
        std::vector<std::pair<const char*, int32_t>> clips;
        for (const SStateRow& row : Rows()) {
            clips.emplace_back(row.name, row.length);
        }
        AddAnimation(object, clips);
        states = AddComponent<CStatesSetComponent>(object, COMPONENT_STATE_SET, &Keep(WeaponStates()));
        auto* weapon = AddComponent<CWeaponComponent>(object, COMPONENT_WEAPON, &Keep(data));
        object.Init(nullptr);
        object.SetActive(true);
        shooter = &MakeObject();
        weapon->SetShooter(shooter);
        weapon->SetAimPoint({0, 100, 0});
        return *weapon;
    }
    void SetStateId(int id) {
        for (int row = 0; row < states->GetStateCount(); ++row) {
            if (states->GetState(row)->index == id) {
                states->SetState(0, row, 0, -1);
                return;
            }
        }
        FAIL() << "no state of id " << id;
    }

    CStatesSetComponent* states = nullptr;
    CGameObject* shooter = nullptr;
};

TEST_F(WeaponTest, AnAttackPlaysItsStateAndTheTrackEventLaunchesOneProjectile) {
    BuildLibrary(Bullet());
    CWeaponComponent& weapon = MakeWeapon(Pistol());
    EXPECT_EQ(weapon.GetClip(0), 10);
    EXPECT_EQ(weapon.GetReserve(0), 20) << "the first clip came from the reserve";
    ASSERT_TRUE(weapon.StartAttack(nullptr, 0));
    EXPECT_EQ(weapon.GetStateId(), CWeaponComponent::kStateAttack);
    EXPECT_EQ(ObjectsInUse(kShot), 0) << "the attack alone launches nothing";
    EXPECT_EQ(sound.played, std::vector<int32_t>{1}) << "the first fire sound first";
    weapon.GetOwner()->Update(45);
    EXPECT_EQ(ObjectsInUse(kShot), 0);
    weapon.GetOwner()->Update(10); // the Attack clip's event 1 at 50 ms
    EXPECT_EQ(ObjectsInUse(kShot), 1);
    EXPECT_EQ(weapon.GetClip(0), 9);
    weapon.GetOwner()->Update(200);
    EXPECT_EQ(weapon.GetStateId(), CWeaponComponent::kStateIdle) << "the attack ended into Idle";
    EXPECT_EQ(ObjectsInUse(kShot), 1) << "one shot per attack";

    states->TellTrackEvent(CWeaponComponent::kEventShoot, 0, 1);
    EXPECT_EQ(ObjectsInUse(kShot), 1) << "an event of another layer (InvMain) fires nothing";
    weapon.EmptyClip(0);
    states->TellTrackEvent(CWeaponComponent::kEventShoot, 0, 0);
    EXPECT_EQ(ObjectsInUse(kShot), 1) << "an empty clip launches nothing";
    weapon.RefillClip(0);
    weapon.SetShooter(nullptr);
    states->TellTrackEvent(CWeaponComponent::kEventShoot, 0, 0);
    EXPECT_EQ(ObjectsInUse(kShot), 1) << "no shooter, no shot";
    EXPECT_FALSE(weapon.StartAttack(nullptr, 1)) << "a mode outside the table";
    EXPECT_EQ(weapon.GetMode(), 0) << "is never kept";
}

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
    SetStateId(3);
    EXPECT_FALSE(weapon.StartAttack(nullptr, 0)) << "cooling down";
    weapon.GetOwner()->Update(100);
    EXPECT_TRUE(weapon.StartAttack(nullptr, 0));
}

TEST_F(WeaponTest, TheThirdShotOfABurstStartsItsPause) {
    BuildLibrary(Bullet());
    CComponentWeapon data = Pistol();
    data.FireModes[0].FireInterval = 0;
    data.FireModes[0].BurstLength = 3;
    data.FireModes[0].BurstPause = 500;
    CWeaponComponent& weapon = MakeWeapon(data);
    for (int shot = 0; shot < 3; ++shot) {
        SetStateId(3);
        ASSERT_TRUE(weapon.StartAttack(nullptr, 0)) << shot;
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
        weapon.GetOwner()->Update(20);
        EXPECT_EQ(weapon.GetClip(0), c.clip) << c.reserve;
        EXPECT_EQ(weapon.GetReserve(0), c.left) << c.reserve;
    }
}

TEST_F(WeaponTest, AFreeReloadKeepsTheReserve) {
    BuildLibrary(Bullet());
    host.freeReload = true;
    CWeaponComponent& weapon = MakeWeapon(Pistol());
    EXPECT_EQ(weapon.GetReserve(0), 30) << "the first clip was free too";
    weapon.EmptyClip(0);
    weapon.RefillClip(0);
    EXPECT_EQ(weapon.GetClip(0), 10);
    EXPECT_EQ(weapon.GetReserve(0), 30);
}

TEST_F(WeaponTest, SetReserveCapsAtTheMaximumAndReportsTheGain) {
    BuildLibrary(Bullet());
    CWeaponComponent& weapon = MakeWeapon(Pistol());
    EXPECT_EQ(weapon.SetReserve(25, 0), 5);
    EXPECT_EQ(weapon.SetReserve(100, 0), 5);
    EXPECT_EQ(weapon.GetReserve(0), 30);
    EXPECT_EQ(weapon.SetReserve(5, 3), 0) << "a mode outside the table";
}

TEST_F(WeaponTest, TheSaveHoldsClipAndReserveOfEveryModeAndBothFactors) {
    BuildLibrary(Bullet());
    CComponentWeapon data = Pistol();
    data.FireModes.push_back(data.FireModes[0]);
    CWeaponComponent& weapon = MakeWeapon(data);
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
    std::vector<char> copy(expected.begin(), expected.end());
    CDataStream input(copy.data(), static_cast<int>(copy.size()), false);
    loaded.LoadState(input);
    EXPECT_EQ(loaded.GetClip(1), 0);
    EXPECT_EQ(loaded.GetClipCapacity(), 20);
    EXPECT_FALSE(input.HasOverrun());
}

TEST_F(WeaponTest, ARingOfFivePelletsCentresTheFirstAndSpreadsTheOthersAround) {
    BuildLibrary(Bullet());
    CComponentWeapon data = Pistol();
    data.PelletCount = 5;
    data.PelletPattern = 1;
    CWeaponComponent& weapon = MakeWeapon(data);
    const vector3df from(0, 0, 0);
    const vector3df to(0, 100, 0);
    const float spread = 10.0f;
    SetRandomSeed(7u);
    for (int pellet = 0; pellet < 5; ++pellet) {
        const vector3df aim = weapon.PelletTarget(pellet, spread, from, to);
        EXPECT_NEAR(aim.getLength(), 100.0f, 1e-2f) << "a rotation keeps the length";
        const float angle = std::acos(std::clamp(aim.Y / 100.0f, -1.0f, 1.0f)) * 57.29578f;
        // Ring offsets of spread degrees on one axis (two for pellet 0: none), each jittered by up to spread.
        EXPECT_LE(angle, pellet == 0 ? std::sqrt(2.0f) * spread + 0.01f : 3.0f * spread) << pellet;
    }
    CComponentWeapon single = Pistol();
    CWeaponComponent& one = MakeWeapon(single);
    EXPECT_EQ(one.PelletTarget(0, 0.0f, from, to), to);
    EXPECT_EQ(one.PelletTarget(0, 0.0f, from, {0, 0, 100}), vector3df(0, 0, 100)) << "straight up";
    const vector3df up = one.PelletTarget(0, 5.0f, from, {0, 0, 100});
    EXPECT_FALSE(std::isnan(up.X) || std::isnan(up.Y) || std::isnan(up.Z));
}

} // namespace

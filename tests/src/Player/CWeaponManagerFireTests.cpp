// The weapon manager's trigger and spread: when attacks start and repeat, and how the spread grows with
// firing and turning and recovers.
#include "Player/CWeaponManager.h"

#include "WeaponManagerTestWorld.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

// Drives a real weapon manager in small time steps and checks when attacks begin and how the
// spread moves. Each test builds its arsenal first, because the helpers reach straight for the
// manager and weapon 10. Presses go in through StartFire, time passes through frames, and the
// results are read back from the manager's shot count and from the weapon's own spread, clip and
// ray. Times are simulated, so the expected numbers follow from the frame length and the rates
// alone.
class WeaponFireTest : public tests::WeaponManagerWorldTest {
protected:
    // Weapon 10 (in hand) and weapon 20, both owned.
    void MakeArsenal(const CComponentWeapon& hand) {
        // The third argument of Record marks the start weapon, which is why 10 is the one in hand;
        // the closing 2 is the number of slots.
        BuildLibrary({{10, hand}, {20, Weapon("other")}}, Data({Record(10, true, true), Record(20, true)}, 2));
        MakeManager();
    }
    static CComponentWeapon Automatic() {
        CComponentWeapon data = Weapon("smg");
        data.ClipSize = 30;
        data.FireModes[0].Automatic = true;
        // A multiple of the 10 ms frames of Hold, so repeats fall exactly on a frame and the
        // expected times need no tolerance.
        data.FireModes[0].RepeatInterval = 100;
        return data;
    }
    // Holds the primary trigger for the time in 10 ms frames (the player presses it before each frame);
    // returns the times at which attacks started.
    std::vector<int> Hold(int ms, int start = 0) {
        std::vector<int> attacks;
        for (int t = start; t < start + ms; t += 10) {
            // Read before the press, since StartFire itself can begin the attack; a count taken
            // after it would miss the one at time 0.
            const int before = manager->GetShotCount();
            manager->StartFire(10, 0);
            Frame(10);
            if (manager->GetShotCount() > before) {
                attacks.push_back(t);
            }
        }
        return attacks;
    }
    float Spread() { return WeaponOf(10).GetSpread(); }
    // Frames of 10 ms for the time, the eye moving each frame when turning.
    void Turn(int ms, bool turning) {
        for (int t = 0; t < ms; t += 10) {
            // The position carries over between calls, so a still Turn after a moving one passes
            // the last eye again and its first frame already counts as standing still.
            m_eye.X += turning ? 1.0f : 0.0f;
            Frame(10, m_eye);
        }
    }

private:
    vector3df m_eye;
};

TEST_F(WeaponFireTest, AnAutomaticModeAttacksOnThePressAndThenEveryRepeatInterval) {
    MakeArsenal(Automatic());
    // The 25 frames run from 0 to 240 ms, so the next repeat at 300 ms is out of reach.
    EXPECT_EQ(Hold(250), (std::vector<int>{0, 100, 200}));
    EXPECT_TRUE(manager->IsHolding());
    EXPECT_TRUE(Hud().IsTriggerPressed());
    manager->StopFire(0);
    EXPECT_FALSE(manager->IsHolding());
    // Releasing resets the count. Hold compares within one frame only, so a reset between two
    // holds does not disturb it.
    EXPECT_EQ(manager->GetShotCount(), 0);
}

TEST_F(WeaponFireTest, ASingleModeAttacksOncePerPress) {
    MakeArsenal(Weapon("pistol"));
    EXPECT_EQ(Hold(300), std::vector<int>{0}) << "holding repeats nothing";
    manager->StopFire(1);
    EXPECT_TRUE(manager->IsHolding()) << "mode 1 of a single-mode weapon is no trigger";
    manager->StopFire(0);
    // The start of 300 only labels the times, continuing after the first hold; it lets no time
    // pass. The attack comes from the release just before it.
    EXPECT_EQ(Hold(50, 300), std::vector<int>{300}) << "a new press attacks again";
    manager->StopFire(0);
    manager->StartFire(10, 1);
    EXPECT_FALSE(manager->IsHolding()) << "nor does it press";
    EXPECT_EQ(WeaponOf(10).GetClip(0), 10) << "this weapon launches nothing, so its clip stays";
}

TEST_F(WeaponFireTest, AHeldSingleModeOfABeamWeaponFiresOneBeamShotAFrame) {
    CComponentProjectile beam;
    beam.InstantTravel = true;
    shots[900] = beam;
    CComponentWeapon data = Weapon("beam");
    data.FireModes[0].ProjectileTemplate = 900;
    MakeArsenal(data);
    // Guards the setup: on a weapon without a beam the clip counts below would prove nothing about
    // beam shots.
    ASSERT_TRUE(WeaponOf(10).IsBeamCapable());
    manager->StartFire(10, 0);
    SetStateId(10, 3); // the beam fires from Idle; the attack state refuses it
    // The mode is not automatic, yet the clip goes 9, 8, 7, 6 over the four frames: beam shots
    // follow the held trigger and not the repeat rule.
    for (int frame = 1; frame <= 4; ++frame) {
        Frame(10);
        EXPECT_EQ(WeaponOf(10).GetClip(0), 10 - frame) << "each beam shot takes a round";
    }
    manager->StopFire(0);
    // One more frame after the release must leave the clip at 6.
    Frame(10);
    EXPECT_EQ(WeaponOf(10).GetClip(0), 6);
}

// The manager's frame gives the weapon in hand its aiming ray, where beam shots go: with nothing aimed at and
// nothing in the way, the ray's end lies the weapon's range ahead of its node; a draw keeps the last end.
TEST_F(WeaponFireTest, TheWeaponInHandCastsItsAimingRayEachFrameExceptWhileDrawn) {
    CComponentWeapon data = Weapon("gun");
    data.Range = 50.0f;
    MakeArsenal(data);
    SetStateId(10, 3);
    Frame(10);
    const vector3df from = WeaponOf(10).GetOwner()->GetAbsolutePosition();
    const vector3df end = WeaponOf(10).GetRayEnd();
    EXPECT_NEAR(end.getDistanceFrom(from + WeaponOf(10).GetOwner()->GetForwardAxis() * 50.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(end.getDistanceFrom(from), 50.0f, 1e-3f);

    // A marker value: if the frame during the draw cast the ray again, it would be overwritten.
    WeaponOf(10).SetRayEnd({1.0f, 2.0f, 3.0f});
    SetStateId(10, 8); // GetUp
    Frame(10);
    EXPECT_EQ(WeaponOf(10).GetRayEnd(), vector3df(1.0f, 2.0f, 3.0f));
}

TEST_F(WeaponFireTest, ARefusedPressLeavesTheTriggerReleasedAndIsTriedAgain) {
    MakeArsenal(Weapon("pistol"));
    WeaponOf(10).EmptyClip(0);
    manager->StartFire(10, 0);
    EXPECT_FALSE(manager->IsHolding()) << "an empty clip refuses";
    WeaponOf(10).RefillClip(0);
    // No StopFire comes between the two presses, because a refused press leaves nothing to
    // release.
    manager->StartFire(10, 0);
    EXPECT_TRUE(manager->IsHolding());
    EXPECT_EQ(manager->GetShotCount(), 1);

    // Without this release the trigger would still be held from the accepted press, and the check
    // below could not show the refusal.
    manager->StopFire(0);
    manager->RequestSwitch(IndexOf(20), 0);
    manager->StartFire(10, 0);
    EXPECT_FALSE(manager->IsHolding()) << "no press while a switch is pending";
}

TEST_F(WeaponFireTest, ThePressClearsTheSwitchDirection) {
    MakeArsenal(Weapon("pistol"));
    manager->RequestSwitch(IndexOf(20), 1);
    RunSwitch();
    ASSERT_EQ(manager->GetCurrentWeaponId(), 20);
    EXPECT_EQ(manager->GetSwitchDirection(), 1) << "the switch keeps it";
    Frame(200);
    // The first argument is the time of the press in ms, not a weapon: 20 is in hand here.
    manager->StartFire(10, 0);
    EXPECT_EQ(manager->GetSwitchDirection(), 0);
}

TEST_F(WeaponFireTest, TurningWidensTheSpreadToHalfItsMaximumAndStillnessRecovers) {
    MakeArsenal(Weapon("pistol"));
    Turn(300, true);
    // Each 10 ms frame adds 0.1, so the cap of 2 is reached after 20 of the 30 frames.
    EXPECT_FLOAT_EQ(Spread(), 2.0f) << "10 per second for 300 ms is 3, capped at half of 4";
    Turn(100, false);
    EXPECT_NEAR(Spread(), 1.0f, 1e-4f) << "recovers at 10 per second";
    Turn(200, false);
    // Another 200 ms would take off 2 where only 1 is left, so the spread stops at zero.
    EXPECT_FLOAT_EQ(Spread(), 0.0f);
}

TEST_F(WeaponFireTest, AnAttackWidensTheSpreadAndHoldsOffTurningFor300Ms) {
    MakeArsenal(Weapon("pistol"));
    manager->StartFire(10, 0);
    // No frame has run yet: the press alone adds 10 per second * 0.01 s = 0.1.
    EXPECT_NEAR(Spread(), 0.1f, 1e-5f) << "the fire rate over the press's 10 ms";
    EXPECT_EQ(manager->GetShotTimer(), CWeaponManager::kShotTimerMs);
    Turn(40, true);
    EXPECT_NEAR(Spread(), 0.1f, 1e-5f) << "the attack animation (state 12) with the trigger held keeps it";
    manager->StopFire(0);
    // This ends 140 ms after the attack, inside the 300 ms; recovering at 10 per second clears the
    // 0.1 within the first frame.
    Turn(100, true);
    EXPECT_FLOAT_EQ(Spread(), 0.0f) << "within 300 ms of the attack turning recovers";
    // The stretch runs from 140 to 440 ms after the attack, so it crosses the 300 ms mark and
    // leaves time to widen. The check is loose because the exact crossing frame does not matter.
    Turn(300, true);
    EXPECT_GT(Spread(), 0.0f) << "afterwards turning widens it again";
}

TEST_F(WeaponFireTest, AHeldTriggerInTheAttackLoopOrState38KeepsTheSpread) {
    MakeArsenal(Weapon("pistol"));
    manager->StartFire(10, 0);
    for (const int state : {37, 38, 3}) {
        SetStateId(10, state);
        // Set anew for each state, so that one round's result does not leak into the next.
        WeaponOf(10).SetSpread(1.0f);
        // Called directly instead of through a frame, so only the fire step acts on the state set
        // by hand. At 10 per second, 100 ms of recovery would be enough to remove the whole 1.0.
        manager->UpdateFire(100);
        if (state == 3) {
            EXPECT_LT(Spread(), 1.0f) << "outside the attack states it recovers";
        } else {
            EXPECT_GE(Spread(), 1.0f) << state;
        }
    }
}

TEST_F(WeaponFireTest, SettingTheFireModeReleasesAHeldTriggerAndRestoringTakesTheWeaponsLastMode) {
    CComponentWeapon data = Automatic();
    // A second, equal mode makes 0 and 1 valid and 2 the first index out of range.
    data.FireModes.push_back(data.FireModes[0]);
    MakeArsenal(data);
    ASSERT_EQ(Hold(50).size(), 1u);
    ASSERT_TRUE(manager->IsHolding());
    manager->SetFireMode(2);
    EXPECT_TRUE(manager->IsHolding()) << "a mode the weapon lacks changes nothing";
    EXPECT_EQ(manager->GetFireMode(), 0);
    manager->SetFireMode(1);
    EXPECT_FALSE(manager->IsHolding()) << "the attack does not go on in the new mode";
    EXPECT_EQ(manager->GetFireMode(), 1);
    // The weapon last attacked in mode 0.
    manager->RestoreFireMode();
    EXPECT_EQ(manager->GetFireMode(), 0);
    EXPECT_EQ(WeaponOf(10).GetMode(), 0);
}

} // namespace

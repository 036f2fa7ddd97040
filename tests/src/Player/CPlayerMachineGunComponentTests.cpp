// The player's mounted gun fires the gun's weapon and moves its spread: up while firing, down once the
// fire has cooled.
#include "Physics/CPlayerMachineGunComponent.h"

#include "AI/CMachineGunAIComponent.h"
#include "Physics/CPlayerMechComponent.h"
#include "Physics/IPlayerVehicleHud.h"
#include "Objects/Records/CComponentPlayerMachineGunComponent.h"
#include "WeaponTestWorld.h"

#include <gtest/gtest.h>

namespace {

class PlayerMachineGunFireTest : public tests::WeaponWorldTest {
protected:
    // The pistol on a gun object, and a player mounted on it with spread 0..1, rising 10 and falling 5 per s.
    void Mount() {
        weapon = &MakeWeapon(Pistol());
        CGameObject& gun = *weapon->GetOwner();
        gun.AddComponent(new CMachineGunAIComponent(&gun));
        CComponentPlayerMachineGunComponent& record = Keep(CComponentPlayerMachineGunComponent{});
        record.values = {1.0f, 10.0f, 5.0f};
        CGameObject& player = MakeObject(15);
        mount = new CPlayerMachineGunComponent(&player);
        mount->SetData(&record);
        player.AddComponent(mount);
        mount->Init();
        mount->AttachToGun(&gun, -1);
        mount->SetEnabled(true);
        weapon->SetSpread(0.0f);
    }

    CWeaponComponent* weapon = nullptr;
    CPlayerMachineGunComponent* mount = nullptr;
};

TEST_F(PlayerMachineGunFireTest, ATapFiresAndRaisesTheSpreadWhichFallsOnlyAfter300Ms) {
    Mount();
    mount->firePressed = true;
    mount->Update(33);
    EXPECT_FALSE(mount->firePressed);
    EXPECT_EQ(StateName(), "Attack");
    EXPECT_NEAR(weapon->GetSpread(), 0.033f * 10.0f, 1e-5f);
    EXPECT_EQ(mount->GetFireCooldown(), CPlayerMachineGunComponent::kFireCooldownMs);
    // 297 ms without a shot: still cooling.
    for (int i = 0; i < 9; ++i) {
        mount->Update(33);
    }
    EXPECT_NEAR(weapon->GetSpread(), 0.33f, 1e-5f);
    mount->Update(33);
    EXPECT_NEAR(weapon->GetSpread(), 0.33f - 0.033f * 5.0f, 1e-5f);
    // It never falls below 0 nor rises above the ceiling.
    for (int i = 0; i < 10; ++i) {
        mount->Update(33);
    }
    EXPECT_FLOAT_EQ(weapon->GetSpread(), 0.0f);
    for (int i = 0; i < 5; ++i) {
        mount->firePressed = true;
        mount->Update(100);
    }
    EXPECT_FLOAT_EQ(weapon->GetSpread(), 1.0f);
}

// The HUD follows the first enabled of the mounted gun and the mech; the gun's gauge reads its weapon's
// recharge within 0..1, the mech (whose cockpit weapon is not built) reads none.
TEST_F(PlayerMachineGunFireTest, TheHudFollowsTheMountedGunBeforeTheMechAndReadsTheGunsRecharge) {
    Mount();
    CGameObject& player = *mount->GetOwner();
    auto* mech = new CPlayerMechComponent(&player);
    player.AddComponent(mech);
    mech->SetEnabled(false);
    struct Case {
        bool gunOn;
        bool mechOn;
        IPlayerVehicleHud* expected;
    };
    const Case cases[] = {
        {true, false, mount},
        {true, true, mount},
        {false, true, mech},
        {false, false, nullptr},
    };
    for (const Case& c : cases) {
        mount->IComponent::SetEnabled(c.gunOn);
        mech->IComponent::SetEnabled(c.mechOn);
        EXPECT_EQ(FindPlayerVehicleHud(&player), c.expected) << c.gunOn << c.mechOn;
    }
    EXPECT_EQ(FindPlayerVehicleHud(nullptr), nullptr);
    EXPECT_FLOAT_EQ(mech->GetRechargeFraction(1), 0.0f);

    mount->IComponent::SetEnabled(true);
    EXPECT_FLOAT_EQ(mount->GetRechargeFraction(0), 0.0f);
    mount->firePressed = true;
    mount->Update(33);
    ASSERT_GT(weapon->GetCooldown(0), 0);
    EXPECT_FLOAT_EQ(mount->GetRechargeFraction(0), static_cast<float>(weapon->GetCooldown(0)) / 100.0f);
    // A mode the gun does not have reads 0.
    EXPECT_FLOAT_EQ(mount->GetRechargeFraction(3), 0.0f);
}

// A faster fire rate starts a cool-down longer than the data's interval, and the cool-down runs past 0 at its
// end: the gauge still reads 1 and then 0.
TEST_F(PlayerMachineGunFireTest, TheGunsRechargeStaysWithinZeroAndOne) {
    Mount();
    EXPECT_FLOAT_EQ(VehicleGunRechargeFraction(nullptr, 0), 0.0f);
    weapon->SetFireRateFactor(0.5f);
    mount->firePressed = true;
    mount->Update(33);
    ASSERT_GT(weapon->GetCooldownFraction(0), 1.0f);
    EXPECT_FLOAT_EQ(mount->GetRechargeFraction(0), 1.0f);
    weapon->Update(weapon->GetCooldown(0) - 1);
    weapon->Update(50);
    ASSERT_LT(weapon->GetCooldownFraction(0), 0.0f);
    EXPECT_FLOAT_EQ(mount->GetRechargeFraction(0), 0.0f);
}

} // namespace

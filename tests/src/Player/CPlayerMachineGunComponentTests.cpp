// The player's mounted gun fires the gun's weapon and moves its spread: up while firing, down once the
// fire has cooled.
#include "Physics/CPlayerMachineGunComponent.h"

#include "AI/CMachineGunAIComponent.h"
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

} // namespace

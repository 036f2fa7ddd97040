// An NPC weapon's ammunition, its swappable projectile and the bullet type a script gives one weapon of an
// NPC's list.
#include "AI/CNPCComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Objects/Records/CComponentNPCWeapon.h"

#include "AITestWorld.h"

#include <gtest/gtest.h>

namespace tests {
namespace {

class NPCWeaponTest : public AIWorldTest {
protected:
    CNPCWeaponComponent& Weapon(const CComponentNPCWeapon& data) {
        CGameObject& object = MakeObject(90);
        auto* weapon = AddComponent<CNPCWeaponComponent>(object, CNPCWeaponComponent::kTypeId, &Keep(data));
        object.Init(nullptr);
        return *weapon;
    }
    static CComponentNPCWeapon Clip(int32_t size, int32_t perShot) {
        CComponentNPCWeapon data;
        data.projectileTemplate = 7;
        data.clipSize = size;
        data.ammoPerShot = perShot;
        return data;
    }
};

TEST_F(NPCWeaponTest, LacksAmmoWhenTheNextShotsTakeMoreThanTheClipHolds) {
    struct Case {
        int32_t clip;
        int32_t perShot;
        int32_t ammo;
        int32_t shots;
        bool lacks;
    };
    const Case cases[] = {
        {30, 3, 30, 1, false},
        {30, 3, 2, 1, true},
        {30, 3, 3, 1, false},
        {30, 3, 9, 4, true},
        // Never more than a clip's worth of shots is asked for.
        {30, 3, 30, 50, false},
        // Unlimited clips, and shots that use nothing, never run dry.
        {0, 3, 0, 5, false},
        {30, 0, 0, 5, false},
    };
    for (const Case& c : cases) {
        CNPCWeaponComponent& weapon = Weapon(Clip(c.clip, c.perShot));
        EXPECT_EQ(weapon.GetAmmo(), c.clip) << "a full clip at start";
        // Spend down to the case's ammunition through the data's own clip.
        const_cast<CComponentNPCWeapon*>(weapon.GetWeaponData())->clipSize = c.ammo;
        weapon.Reload();
        const_cast<CComponentNPCWeapon*>(weapon.GetWeaponData())->clipSize = c.clip;
        EXPECT_EQ(weapon.LacksAmmo(c.shots), c.lacks) << c.clip << " " << c.perShot << " " << c.ammo << " " << c.shots;
    }
}

TEST_F(NPCWeaponTest, TheBulletTypeSwapsOneWeaponsProjectileUntilANegativeIdRestoresIt) {
    CGameObject& npcObject = Enemy({0.0f, 0.0f, 0.0f});
    CNPCComponent& npc = *Npc(npcObject);
    CNPCWeaponComponent& first = Weapon(Clip(30, 1));
    CNPCWeaponComponent& second = Weapon(Clip(30, 1));
    npc.AddWeapon(first.GetOwner());
    npc.AddWeapon(second.GetOwner());
    npc.AddWeapon(nullptr);
    ASSERT_EQ(npc.GetWeaponCount(), 2u);

    npc.SetBulletType(1, 55);
    EXPECT_EQ(first.GetProjectileTemplate(), 7);
    EXPECT_EQ(second.GetProjectileTemplate(), 55);
    npc.SetBulletType(2, 66);
    npc.SetBulletType(0xFFFFFFFFu, 66);
    EXPECT_EQ(first.GetProjectileTemplate(), 7) << "an index past the list";
    npc.SetBulletType(1, -1);
    EXPECT_EQ(second.GetProjectileTemplate(), 7);

    // A weapon object that is gone is skipped.
    Destroy(*first.GetOwner());
    EXPECT_EQ(npc.GetWeapon(0), nullptr);
    npc.SetBulletType(0, 55);
}

} // namespace
} // namespace tests

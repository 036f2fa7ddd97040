// The power-up a killed object drops in single player: drawn by weight from the seeded generator among
// the candidates the player can use, a second after the death, onto the ground below, at most six per zone.
#include "Player/CHealthComponent.h"

#include "Level/CGameObjectPool.h"
#include "Level/CZone.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentHealth_Config.h"
#include "Objects/Records/CComponentPowerUp.h"
#include "Player/CWeaponManager.h"

#include "HealthTestWorld.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tests run a death from the killing hit to the object on the ground. SetUp writes three
// power-up templates into a small library and makes the level use it, MakeVictim gives an object a
// weighted list, and Die kills it. The owner's Update then counts down to the drop, which TakeDrop
// reads out of the level's pools. TakeDrop also empties the pools and records where the drop lay,
// so a later read in the same test sees a new drop and not an old one.
constexpr int32_t kMedkit = 300;
constexpr int32_t kRifleAmmo = 301;
constexpr int32_t kGrenades = 302;
// A weapon id, not a template of this library: the ammo template 301 is tied to it through
// weaponId.
constexpr int32_t kRifle = 55;

class HealthDropTest : public tests::HealthWorldTest {
protected:
    void SetUp() override {
        HealthWorldTest::SetUp();
        RegisterPlayerComponents();
        CObjectLibraryWriter writer;
        // A weaponId of -1 ties the power-up to no weapon. The first element spells out std::pair
        // because bare nested braces would give the loop no element type to deduce.
        for (const auto& [templateId, weaponId] : {std::pair{kMedkit, -1}, {kRifleAmmo, kRifle}, {kGrenades, -1}}) {
            CComponentPowerUp powerUp;
            powerUp.weaponId = weaponId;
            writer.AddTemplate(templateId).Add(powerUp, false);
        }
        library = writer.BuildManager();
        // The level gets a plain pointer while the fixture keeps the ownership, so TearDown has to
        // undo this before the library goes.
        level.SetObjectManager(library.get());
    }
    void TearDown() override {
        objects.clear();
        // The pools go while the library their objects were built from still exists, and the level
        // is pointed back at its own library before reset() destroys this one. Another order would
        // leave the level with a dangling pointer.
        level.DestroyPools();
        level.SetObjectManager(level.GetObjectLibrary());
        library.reset();
        HealthWorldTest::TearDown();
    }

    // A killed object that stays where it fell and lists the power-ups.
    CHealthComponent& MakeVictim(std::vector<CContainerPowerUp> powerUps) {
        CComponentHealth data = HealthData();
        data.keepCorpse = true;
        data.powerUps = std::move(powerUps);
        CHealthComponent& victim = MakeHealthy(data);
        // The height of 5 matters to the ground test, which puts a floor at 1 below it.
        victim.GetOwner()->SetPosition({0.0f, 0.0f, 5.0f});
        return victim;
    }
    static void Die(CHealthComponent& victim) {
        const TDamageInfo damage = Hit(1.0f);
        // The second argument asks for a kill, so a hit of 1 is enough against a health of 100.
        victim.TakeDamage(&damage, true, false);
    }
    // The template of the one power-up handed out of the pools, or -1; every pool is emptied again.
    int32_t TakeDrop() {
        // The -1 means "nothing dropped" and also serves the check below: a second pool with an
        // object in use would find the value already set and fail.
        int32_t dropped = -1;
        for (const CObjectPoolManager::TGmObjPool& entry : level.GetObjectPools()) {
            if (entry.pool && entry.pool->GetInUseCount() > 0) {
                EXPECT_EQ(dropped, -1) << "one drop at most";
                EXPECT_EQ(entry.pool->GetInUseCount(), 1);
                dropped = entry.pool->GetTemplateId();
                // The positions have to be read before ReleaseAll hands the object back.
                dropPosition = entry.pool->GetObject(0)->GetPosition();
                dropPrevious = entry.pool->GetObject(0)->GetPreviousPosition();
                entry.pool->ReleaseAll();
            }
        }
        return dropped;
    }

    std::unique_ptr<CGameObjectManager> library;
    // Both positions change when TakeDrop finds a drop and otherwise keep the earlier values, so a
    // test asserts the template before it reads them.
    vantor::core::vector3df dropPosition;
    vantor::core::vector3df dropPrevious;
};

TEST_F(HealthDropTest, WeightsShareTheDropsOverManyDeaths) {
    // The weights add up to 100, so 1000 deaths should give about 300 medkits and 700 grenades.
    // The standard deviation is about 14.5, which makes the tolerance of 60 roughly four of them.
    CHealthComponent& victim = MakeVictim({{kMedkit, 30}, {kGrenades, 70}});
    int medkits = 0;
    int grenades = 0;
    for (int death = 0; death < 1000; ++death) {
        // Init brings the same body back to life; a dead object ignores a further kill, so without
        // it the later rounds would drop nothing.
        victim.GetOwner()->Init(nullptr);
        Die(victim);
        victim.GetOwner()->Update(1000);
        const int32_t dropped = TakeDrop();
        medkits += dropped == kMedkit ? 1 : 0;
        grenades += dropped == kGrenades ? 1 : 0;
    }
    // A round without a drop counts for neither kind, so this sum also proves that no death was
    // left without one.
    EXPECT_EQ(medkits + grenades, 1000);
    EXPECT_NEAR(medkits, 300, 60);
    EXPECT_NEAR(grenades, 700, 60);
}

TEST_F(HealthDropTest, WhatDropsAfterTheDeath) {
    struct Case {
        const char* name;
        std::vector<CContainerPowerUp> powerUps;
        // Runs between the making of the victim and its death; null means there is nothing to
        // change.
        std::function<void(CHealthComponent&)> prepare;
        int32_t dropped;
    };
    // The weights are chosen so that chance plays no part. With ammo at 90 and a medkit at 10, the
    // missing rifle removes the ammo and the medkit is certain, not one in ten.
    const std::vector<Case> cases = {
        {"the only candidate", {{kMedkit, 1}}, nullptr, kMedkit},
        {"a weapon the player does not have is skipped", {{kRifleAmmo, 100}}, nullptr, -1},
        {"a weapon the player does not have leaves the others", {{kRifleAmmo, 90}, {kMedkit, 10}}, nullptr, kMedkit},
        {"a weight below 1 never drops", {{kGrenades, 0}, {kMedkit, -3}}, nullptr, -1},
        {"an empty list of the object's own configuration drops nothing",
         {{kMedkit, 1}},
         [](CHealthComponent& victim) {
             auto* config = new CComponentHealth_Config;
             // The list stays empty, and with this flag set it still wins over the medkit in the
             // data.
             config->ownPowerUps = true;
             victim.SetConfiguration(config, true, nullptr);
         },
         -1},
        {"the configuration's own list replaces the data's",
         {{kMedkit, 1}},
         [](CHealthComponent& victim) {
             auto* config = new CComponentHealth_Config;
             config->ownPowerUps = true;
             config->powerUps = {{kGrenades, 1}};
             victim.SetConfiguration(config, true, nullptr);
         },
         kGrenades},
        {"a spawner's cleared drop flag",
         {{kMedkit, 1}},
         [](CHealthComponent& victim) { victim.SetDropFlag(false); },
         -1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CHealthComponent& victim = MakeVictim(test.powerUps);
        if (test.prepare) {
            test.prepare(victim);
        }
        Die(victim);
        // The second is split into 999 and 1 so that the timer is seen just before its end and
        // then exactly on 0.
        victim.GetOwner()->Update(999);
        EXPECT_EQ(TakeDrop(), -1) << "not before a second";
        victim.GetOwner()->Update(1);
        EXPECT_EQ(TakeDrop(), test.dropped) << "a timer that lands on 0 drops";
        victim.GetOwner()->Update(1000);
        EXPECT_EQ(TakeDrop(), -1) << "once";
    }
}

TEST_F(HealthDropTest, AWeaponPowerUpDropsOnceTheWeaponIsAvailable) {
    // The victim is not handed this manager, so it has to exist while the death and the drop run.
    CWeaponManager weapons;
    weapons.AddWeaponTemplate(kRifle);
    weapons.SetWeaponAvailable(weapons.FindWeapon(kRifle), true);
    CHealthComponent& victim = MakeVictim({{kRifleAmmo, 1}});
    Die(victim);
    victim.GetOwner()->Update(1000);
    EXPECT_EQ(TakeDrop(), kRifleAmmo);
}

TEST_F(HealthDropTest, AZoneHoldsAtMostSixDroppedPowerUps) {
    CZone zone;
    zone.SetId(3);
    // Five held power-ups leave one free place: the first victim's medkit becomes the sixth and
    // the second victim gets nothing.
    for (int held = 0; held < 5; ++held) {
        zone.AddDroppedPowerUp();
    }
    for (const int32_t expected : {kMedkit, -1}) {
        CHealthComponent& victim = MakeVictim({{kMedkit, 1}});
        victim.GetOwner()->SetZone(&zone);
        Die(victim);
        victim.GetOwner()->Update(1000);
        EXPECT_EQ(TakeDrop(), expected);
        // The zone is a local, while the victims stay with the fixture until TearDown, so the link
        // is cut before the zone is destroyed.
        victim.GetOwner()->SetZone(nullptr);
    }
    // TakeDrop has already released the medkit, so going back to a pool does not by itself lower
    // the zone's count.
    EXPECT_EQ(zone.GetDroppedPowerUps(), 6);
    zone.ApplyPendingObjects();
}

TEST_F(HealthDropTest, ADropFallsOntoTheGroundBelowTheBody) {
    CHealthComponent& victim = MakeVictim({{kMedkit, 1}});
    Die(victim);
    victim.GetOwner()->Update(1000);
    ASSERT_EQ(TakeDrop(), kMedkit);
    EXPECT_EQ(dropPosition, vantor::core::vector3df(0.0f, 0.0f, 5.0f)) << "no ground: where it died";

    // The floor is added after the first drop, so the same fall is seen without ground and then
    // with it.
    MakeFloor(1.0f);

    CHealthComponent& above = MakeVictim({{kMedkit, 1}});
    Die(above);
    above.GetOwner()->Update(1000);
    ASSERT_EQ(TakeDrop(), kMedkit);
    EXPECT_NEAR(dropPosition.Z, 1.0f, 1e-4f);
    // The previous position stays at the body while the current one is on the floor.
    EXPECT_EQ(dropPrevious, vantor::core::vector3df(0.0f, 0.0f, 5.0f));
}

} // namespace

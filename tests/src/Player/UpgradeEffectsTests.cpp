// What bought upgrades do to the player: weapons given through the arsenal, grenades and mines added to the
// special powers' items, the ammunition refill, and what the HUD is told of credits and extra health.
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPowerManager.h"
#include "Objects/Records/CComponentUpgradesManager.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponUpgrades.h"
#include "Player/PlayerComponent.h"

#include "WeaponManagerTestWorld.h"

#include <gtest/gtest.h>

#include <vector>

namespace tests {
namespace {

constexpr int32_t kPowersTemplate = 2571;

enum EBoughtKind : int32_t {
    BOUGHT_HEALTH = 1,
    BOUGHT_GRENADES = 3,
    BOUGHT_MINES = 4,
    BOUGHT_AMMO = 5,
    BOUGHT_LIGHTNING_GUN = 7,
    BOUGHT_RAIL_GUN = 8,
};

// Every record costs 10, against the 1000 credits that Bind grants, so price never decides whether
// something can be bought.
CContainerUpgrade BoughtUpgrade(int32_t kind, float value = 0.0f) {
    CContainerUpgrade record;
    record.kind = kind;
    record.price = 10;
    record.value = value;
    return record;
}

CContainerPowers PowerItem(int32_t type, int32_t maxCount) {
    CContainerPowers item;
    item.type = type;
    item.maxCount = maxCount;
    item.templateId = -1;
    return item;
}

// Joins a player with weapons, items and health to a CWeaponUpgrades object. Purchases go through
// the upgrades, and their results are read back from the player's components or the level's HUD.
class UpgradeEffectsTest : public WeaponManagerWorldTest {
protected:
    // The pistol (10) owned and the rail gun (20) not; two item slots: grenades (at most 5) and mines (3).
    void SetUp() override {
        WeaponManagerWorldTest::SetUp();
        CComponentPowerManager powers;
        powers.itemSlotCount = 2;
        powers.items = {PowerItem(CSpecialPowersComponent::kItemGrenade, 5), PowerItem(CSpecialPowersComponent::kItemMine, 3)};
        // The library has to exist before the player component is made, because the player's data
        // refers to the powers template by id. The lambda holds its own copy of the powers record.
        BuildLibrary({{10, Weapon("pistol")}, {20, Weapon("RailGun")}},
                     Data({Record(10, true, true), Record(20, false)}, 2), CWeaponManager::kDataTemplate,
                     [powers](CObjectLibraryWriter& writer) { writer.AddTemplate(kPowersTemplate).Add(powers, true); });
        playerData.WeaponSetup = -1;
        playerData.PowersSetup = kPowersTemplate;
        CGameObject& object = MakeObject(15);
        component = AddComponent<PlayerComponent>(object, COMPONENT_PLAYER, &Keep(playerData));
        // Each weapon object gets a box node with a child named "root" before Init runs, so the
        // scene nodes are in place when the managers start. Inventory entries without an object
        // are skipped.
        for (const CWeaponManager::TWeapon& entry : Weapons().GetInventory()) {
            if (entry.object != nullptr) {
                const vantor::Ptr<vantor::scene::ISceneNode> node(new BoxNode({{-1, -1, 0}, {1, 1, 2}}));
                const vantor::Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(-1));
                root->setName("root");
                node->addChild(root);
                entry.object->AttachSceneNode(node);
            }
        }
        Weapons().Init();
        Powers().Init();
        MakeHealthy(HealthData(100.0f), &object);
        MakePlayer(object);
    }
    void TearDown() override {
        // The upgrades hold a pointer to the records member, so it is unbound before the base
        // fixture takes the world down.
        upgrades.BindRecords(nullptr, {}, {});
        WeaponManagerWorldTest::TearDown();
    }
    // The index given to Buy and CanBuy is the position in this list. Each call replaces the
    // previous list and sets the credits back to 1000.
    void Bind(std::vector<CContainerUpgrade> list) {
        records.upgrades = std::move(list);
        upgrades.BindRecords(&records, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f});
        upgrades.SetCredits(1000);
    }
    CWeaponManager& Weapons() { return *component->GetWeaponManager(); }
    CSpecialPowersComponent& Powers() { return *component->GetSpecialPowers(); }
    // Looks the slot up by item type on each call, so callers do not depend on the order of the
    // slots.
    int32_t Grenades() { return Powers().GetItemCount(Powers().FindItemSlot(CSpecialPowersComponent::kItemGrenade)); }

    CComponentPlayerComponent playerData;
    PlayerComponent* component = nullptr;
    CComponentUpgradesManager records;
    CWeaponUpgrades upgrades;
};

TEST_F(UpgradeEffectsTest, AWeaponRecordGivesItsWeaponAtEveryLevelStart) {
    Bind({BoughtUpgrade(BOUGHT_RAIL_GUN), BoughtUpgrade(BOUGHT_LIGHTNING_GUN)});
    const int railGun = Weapons().FindWeaponByName("RailGun");
    ASSERT_GE(railGun, 0);
    EXPECT_FALSE(Weapons().IsWeaponAvailable(railGun));
    // Buying applies the upgrade at once: the rail gun is available without a separate ApplyAll
    // call.
    ASSERT_TRUE(upgrades.Buy(0));
    EXPECT_TRUE(Weapons().IsWeaponAvailable(railGun));
    EXPECT_TRUE(upgrades.IsItemFlagSet(0));
    // A weapon the arsenal does not have gives nothing; the record stays bought all the same.
    ASSERT_TRUE(upgrades.Buy(1));
    EXPECT_TRUE(upgrades.IsItemFlagSet(1));
    // The next level start takes it away and the upgrades give it again.
    Weapons().SetWeaponAvailable(railGun, false);
    // Nothing is bought here; ApplyAll works from what was bought before. Record 1, whose weapon
    // is absent, is bought too and does no harm in this pass.
    upgrades.ApplyAll();
    EXPECT_TRUE(Weapons().IsWeaponAvailable(railGun));
}

TEST_F(UpgradeEffectsTest, GrenadesAndMinesFillTheirItemsUpToTheMaximum) {
    Bind({BoughtUpgrade(BOUGHT_GRENADES, 2.0f), BoughtUpgrade(BOUGHT_GRENADES, 4.9f), BoughtUpgrade(BOUGHT_MINES, 3.0f), BoughtUpgrade(BOUGHT_MINES, 1.0f)});
    ASSERT_TRUE(upgrades.Buy(0));
    EXPECT_EQ(Grenades(), 2);
    // Item upgrades are consumable, so buying one does not mark it as bought. It can be sold again
    // while its whole amount fits: 2 + 2 = 4 is within 5.
    EXPECT_FALSE(upgrades.IsItemFlagSet(0));
    EXPECT_TRUE(upgrades.CanBuy(0));
    EXPECT_FALSE(upgrades.CanBuy(1)) << "2 + 4 (truncated) is above 5";
    ASSERT_TRUE(upgrades.Buy(2));
    EXPECT_EQ(Powers().GetItemCount(Powers().FindItemSlot(CSpecialPowersComponent::kItemMine)), 3);
    // The amount must fit completely: 3 + 1 = 4 exceeds the maximum of 3, so there is no partial
    // sale.
    EXPECT_FALSE(upgrades.CanBuy(3)) << "the mines are full";
    // Two purchases at 10 each leave 1000 - 20 = 980; asking CanBuy costs nothing.
    EXPECT_EQ(upgrades.GetCredits(), 980);
}

TEST_F(UpgradeEffectsTest, TheAmmunitionRefillIsSoldOnlyWhileAWeaponNeedsIt) {
    Bind({BoughtUpgrade(BOUGHT_AMMO)});
    // Filling every weapon first makes the refusal below depend on need alone, as there are
    // credits enough.
    Weapons().RefillAmmo();
    EXPECT_FALSE(upgrades.CanBuy(0));
    CWeaponComponent* pistol = Weapons().GetInventory()[static_cast<size_t>(Weapons().FindWeapon(10))].weapon;
    // Lowering one weapon's reserve to 5 is enough to put the refill on sale. It then goes up to
    // 30, not up by a fixed amount.
    pistol->SetReserve(5, 0);
    ASSERT_TRUE(upgrades.Buy(0));
    EXPECT_EQ(pistol->GetReserve(0), 30);
    EXPECT_FALSE(upgrades.IsItemFlagSet(0));
}

TEST_F(UpgradeEffectsTest, TheHudIsToldOfCreditsGainedAndTheExtraHealthLook) {
    upgrades.AddCredits(40);
    EXPECT_EQ(level.GetUpgradeHud().GetCreditsGainShown(), 0) << "no interface";
    level.SetInterfaceActive(true);
    // The gain shown is 25, not 65: the 40 credits added while the interface was inactive are not
    // made up for later.
    upgrades.AddCredits(25);
    EXPECT_EQ(level.GetUpgradeHud().GetCreditsGain(), 25);
    EXPECT_EQ(level.GetUpgradeHud().GetCreditsGainMs(), 2000);
    Bind({BoughtUpgrade(BOUGHT_HEALTH, 30.0f)});
    ASSERT_TRUE(upgrades.Buy(0));
    EXPECT_EQ(level.GetUpgradeHud().GetExtraHealthLook(), "UpgradeCrypton");
    // The scale is the record's value as it stands, not a ratio to the player's 100 health.
    EXPECT_FLOAT_EQ(level.GetUpgradeHud().GetExtraHealthScale(), 30.0f);
}

TEST_F(UpgradeEffectsTest, AddingItemsStopsAtTheMaximum) {
    CSpecialPowersComponent& powers = Powers();
    const int grenades = powers.FindItemSlot(CSpecialPowersComponent::kItemGrenade);
    EXPECT_EQ(powers.GetItemMaxCount(grenades), 5);
    // AddItems returns how many were really added. After 2 of 5, a request for 10 adds the
    // remaining 3, and the next adds 0.
    EXPECT_EQ(powers.AddItems(grenades, 2), 2);
    EXPECT_EQ(powers.AddItems(grenades, 10), 3);
    EXPECT_EQ(powers.AddItems(grenades, 1), 0);
    EXPECT_EQ(powers.GetItemCount(grenades), 5);
    // Slot 7 does not exist, as there are two slots; the call adds nothing and returns 0.
    EXPECT_EQ(powers.AddItems(7, 1), 0);
    // Mines are the second item, hence index 1. No mine has been added at this point, and the same
    // search with true finds nothing.
    EXPECT_EQ(powers.FindPower(CSpecialPowersComponent::kItemMine, false), 1);
    EXPECT_EQ(powers.FindPower(CSpecialPowersComponent::kItemMine, true), -1);
    // With free reloads every item starts full.
    host.freeReload = true;
    powers.Init();
    EXPECT_EQ(powers.GetItemCount(grenades), 5);
    host.freeReload = false;
}

} // namespace
} // namespace tests

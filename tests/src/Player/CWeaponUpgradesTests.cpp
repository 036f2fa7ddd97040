/*
 * Checks how credits are earned, spent and kept: the shop sells upgrades at prices scaled by
 * difficulty, and pick-ups in a level pay into the same account. Tests bind a list of records
 * first, then set credits, buy by list index and look at the credits, the item flags and the
 * queued tracking events. Whether a player exists at that moment decides if a consumable is used
 * at once or waits for the level start. Pick-ups keep a presence bit per difficulty, and the shop
 * object saves those bits for each level. Objects, player, level and difficulty come from the
 * shared fixture.
 */
#include "Objects/Records/CComponentUpgradeObject.h"
#include "Player/CUpgradeObjectComponent.h"
#include "Player/CWeaponUpgrades.h"

#include "HealthTestWorld.h"
#include "bkot/TrackingManager.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace tests {
namespace {

// The kinds that the records carry. The low byte alone selects the kind, so 0x103 acts as
// grenades, yet FindItem compares the full value and tells it apart from 3.
enum : int32_t { kHealth = 1, kGrenades = 3, kAmmo = 5, kRailGun = 8 };

CContainerUpgrade Record(int32_t kind, int32_t price, float value = 0.0f, int32_t trackingItem = 0) {
    CContainerUpgrade record;
    record.kind = kind;
    record.price = price;
    record.value = value;
    record.trackingItem = trackingItem;
    return record;
}

// The tracker is created before a test body runs, so purchases and uses find a queue to write to,
// and it goes away before the rest of the world is taken down.
class WeaponUpgradesTest : public HealthWorldTest {
protected:
    void SetUp() override {
        HealthWorldTest::SetUp();
        tracker = std::make_unique<bkot::TrackingManager>();
    }
    void TearDown() override {
        tracker.reset();
        HealthWorldTest::TearDown();
    }

    // Binds the records with one price and one credit factor per difficulty.
    void Bind(std::vector<CContainerUpgrade> list, std::vector<float> prices = {1.0f, 1.0f, 1.0f},
              std::vector<float> credits = {1.0f, 1.0f, 1.0f}) {
        // BindRecords gets a pointer to this member, so the list is filled before the call and has
        // to live as long as the binding.
        records.upgrades = std::move(list);
        upgrades.BindRecords(&records, std::move(prices), std::move(credits));
    }
    // A player of 100 health at the given health.
    CGameObject& MakeHealthyPlayer(float health) {
        CHealthComponent& component = MakeHealthy(HealthData(100.0f));
        MakePlayer(*component.GetOwner());
        // Health is set apart from the maximum of 100, so a test can start below it.
        component.GetOwner()->SetHealth(health);
        return *component.GetOwner();
    }
    // The values of the queued tracking events of the type.
    std::vector<std::vector<int32_t>> Tracked(int32_t type) const {
        std::vector<std::vector<int32_t>> found;
        for (const auto& event : tracker->GetQueuedEvents()) {
            if (event.type == type) {
                found.emplace_back(event.values, event.values + 5);
            }
        }
        return found;
    }

    std::unique_ptr<bkot::TrackingManager> tracker;
    CComponentUpgradesManager records;
    CWeaponUpgrades upgrades;
};

TEST_F(WeaponUpgradesTest, PricesFollowTheDifficultyAndAPriceBelowOneIsNeverBuyable) {
    const struct {
        // Prices are truncated: 99 x 0.5 = 49.5 costs 49, and 10 x 0.05 = 0.5 becomes 0, which is
        // refused and not given away. 150 is a valid price but more than the 100 credits at hand.
        int32_t base;
        float factor;
        int32_t price;
        bool buyable; // with 100 credits
    } cases[] = {
        {10, 0.05f, 0, false}, {10, 1.5f, 15, true}, {99, 0.5f, 49, true}, {150, 1.0f, 150, false},
    };
    for (const auto& c : cases) {
        host.difficulty = 1;
        // The difficulty is 1, so the middle factor counts. The 9.0 on either side would give a
        // very different price if the wrong one were taken.
        Bind({Record(kRailGun, c.base)}, {9.0f, c.factor, 9.0f});
        upgrades.SetCredits(100);
        EXPECT_EQ(upgrades.GetItemPrice(0), c.price) << c.base << " x " << c.factor;
        EXPECT_EQ(upgrades.CanBuy(0), c.buyable) << c.base << " x " << c.factor;
        EXPECT_EQ(upgrades.Buy(0), c.buyable);
        EXPECT_EQ(upgrades.GetCredits(), c.buyable ? 100 - c.price : 100);
        records.upgrades.clear();
        upgrades.BindRecords(nullptr, {}, {}); // forget what was bought
    }
}

TEST_F(WeaponUpgradesTest, CreditsStayWithinZeroAndTheIntRange) {
    upgrades.SetCredits(30);
    // 30 - 50 stops at 0, and a negative amount does not lower the earned sum below 0 either.
    upgrades.AddCredits(-50);
    EXPECT_EQ(upgrades.GetCredits(), 0);
    EXPECT_EQ(upgrades.GetEarned(), 0);

    upgrades.AddCredits(20);
    EXPECT_EQ(upgrades.GetEarned(), 20);
    // Setting credits is not earning, so the earned sum stays at 20. The next 10 would pass the
    // int range by 5 and are cut to INT_MAX without wrapping round.
    upgrades.SetCredits(INT_MAX - 5);
    upgrades.AddCredits(10);
    EXPECT_EQ(upgrades.GetCredits(), INT_MAX);
    upgrades.AddCredits(INT_MAX);
    EXPECT_EQ(upgrades.GetEarned(), INT_MAX);
    upgrades.ResetEarned();
    EXPECT_EQ(upgrades.GetEarned(), 0);
}

TEST_F(WeaponUpgradesTest, AWeaponStaysBoughtForEveryLevelStartAndGrenadesAreUsedAtOnceWithAPlayer) {
    // The third record has kind 0x103, which tests the low byte rule with a value that is not a
    // plain kind.
    Bind({Record(kRailGun, 10, 0.0f, 99), Record(kGrenades, 10, 2.0f, 92), Record(kGrenades + 0x100, 10)});
    upgrades.SetCredits(100);

    ASSERT_TRUE(upgrades.Buy(0));
    ASSERT_TRUE(upgrades.Buy(1)); // no player yet: kept for the next level start
    EXPECT_TRUE(upgrades.IsItemFlagSet(1));
    EXPECT_EQ(Tracked(CWeaponUpgrades::kEventPurchase),
              (std::vector<std::vector<int32_t>>{{28706, 28298, 28572, 10, 0}, {28697, 28704, 28572, 10, 0}}));

    MakeHealthyPlayer(100.0f);
    // Acts as the level start. The grenades are handed out and their flag is cleared, while the
    // rail gun keeps its flag and so cannot be bought twice.
    upgrades.ApplyAll();
    EXPECT_TRUE(upgrades.IsItemFlagSet(0));
    EXPECT_FALSE(upgrades.IsItemFlagSet(1));
    EXPECT_FALSE(upgrades.CanBuy(0)); // bought already

    ASSERT_TRUE(upgrades.Buy(2)); // the low byte selects the kind
    // With a player present the grenades are used within the purchase, so no flag is left for a
    // later level start.
    EXPECT_FALSE(upgrades.IsItemFlagSet(2));
    EXPECT_EQ(upgrades.FindItem(kGrenades + 0x100), 2);
    EXPECT_EQ(upgrades.FindItem(42), -1);
    EXPECT_TRUE(Tracked(CWeaponUpgrades::kEventUse).empty());
}

TEST_F(WeaponUpgradesTest, ExtraHealthIsRefusedAboveTheMaximumAndRaisesHealthByItsShare) {
    Bind({Record(kHealth, 10, 25.0f), Record(kAmmo, 10)});
    upgrades.SetCredits(100);
    CGameObject& player = MakeHealthyPlayer(100.0f);
    // 120 is above the maximum of 100, so the purchase is refused and costs nothing, as the 80
    // credits at the end confirm.
    player.SetHealth(120.0f);
    EXPECT_FALSE(upgrades.CanBuy(0));
    EXPECT_FALSE(upgrades.Buy(0));
    player.SetHealth(60.0f);
    ASSERT_TRUE(upgrades.Buy(0));
    // The 25 goes on top of the maximum and not on the current health: the result is 125, where 60
    // + 25 would be 85.
    EXPECT_FLOAT_EQ(player.GetHealth(), 125.0f);
    EXPECT_FALSE(upgrades.IsItemFlagSet(0));
    EXPECT_FALSE(upgrades.CanBuy(0)); // health is above the maximum now
    ASSERT_TRUE(upgrades.Buy(1));
    EXPECT_EQ(Tracked(CWeaponUpgrades::kEventUse),
              (std::vector<std::vector<int32_t>>{{28697, 31428, 0, 0, 0}, {28701, 31428, 0, 0, 0}}));
    // Two purchases at 10 each were paid, health and ammunition, from 100 credits.
    EXPECT_EQ(upgrades.GetCredits(), 80);
}

TEST_F(WeaponUpgradesTest, ARestartKeepsEverythingWhileTheFrontEndAsksForIt) {
    upgrades.SetCredits(40);
    upgrades.AddCredits(5);
    upgrades.SetKeepOverRestart(true);
    // With the keep flag set, a restart changes neither the credits, 40 + 5, nor the 5 earned.
    // Without it the earned sum goes back to 0.
    upgrades.OnLevelRestart();
    EXPECT_EQ(upgrades.GetCredits(), 45);
    EXPECT_EQ(upgrades.GetEarned(), 5);
    upgrades.SetKeepOverRestart(false);
    upgrades.OnLevelRestart();
    EXPECT_EQ(upgrades.GetEarned(), 0);
}

// --- Credit pick-ups -------------------------------------------------------------------------------------

class CreditPickupTest : public WeaponUpgradesTest {
protected:
    // A pick-up of the credits 2 units in front of the origin, initialised on the current difficulty.
    CUpgradeObjectComponent& MakePickup(int32_t credits, float radius = 1.0f) {
        // The component is given a pointer to this record, so Keep holds it for as long as the
        // fixture needs it.
        CComponentUpgradeObject& data = Keep(CComponentUpgradeObject{});
        data.credits = credits;
        data.radius = radius;
        CGameObject& object = MakeObject(CWeaponUpgrades::kPickupTemplateId);
        auto* pickup = AddComponent<CUpgradeObjectComponent>(object, CUpgradeObjectComponent::kTypeId, &data);
        object.SetPosition({2.0f, 0.0f, 0.0f});
        // Init comes last, after the component is attached, and reads the current difficulty. A
        // test must therefore set host.difficulty before it calls this.
        object.Init(nullptr);
        return *pickup;
    }
    CGameObject& PlayerAt(float x) {
        CGameObject& player = MakeHealthyPlayer(100.0f);
        player.SetPosition({x, 0.0f, 0.0f});
        return player;
    }
};

TEST_F(CreditPickupTest, CreditsAreScaledByTheDifficultysFactorAndTruncated) {
    const struct {
        float factor;
        int32_t credits;
    } cases[] = {{1.5f, 15}, {0.25f, 2}};
    PlayerAt(2.0f);
    for (const auto& c : cases) {
        Bind({}, {1.0f}, {c.factor});
        upgrades.SetCredits(0);
        CUpgradeObjectComponent& pickup = MakePickup(10);
        pickup.Update(16);
        EXPECT_EQ(upgrades.GetCredits(), c.credits) << c.factor;
        EXPECT_FALSE(pickup.GetOwner()->IsActive());
        // All three presence bits start set, which is 7. Collecting on difficulty 0 clears bit 0
        // and leaves 6.
        EXPECT_EQ(pickup.GetFlags(), 6);
        pickup.Update(16); // gone: nothing more
        EXPECT_EQ(upgrades.GetCredits(), c.credits);
    }
    EXPECT_LT(MakePickup(10).GetSoundId(), 0); // no sound name: no sound
}

TEST_F(CreditPickupTest, APlayerExactlyAtThePickupDistanceDoesNotCollectIt) {
    // The pick-up is at 2.0, so the distance is exactly the radius of 1.5, and the comparison is
    // strict. At 0.6 the distance is 1.4 and the credits are paid.
    PlayerAt(0.5f);
    CUpgradeObjectComponent& pickup = MakePickup(10, 1.5f);
    pickup.Update(16);
    EXPECT_TRUE(pickup.GetOwner()->IsActive());
    EXPECT_EQ(upgrades.GetCredits(), 0);
    level.GetPlayer()->SetPosition({0.6f, 0.0f, 0.0f});
    pickup.Update(16);
    EXPECT_EQ(upgrades.GetCredits(), 10);
}

TEST_F(CreditPickupTest, PresenceIsKeptPerDifficulty) {
    PlayerAt(2.0f);
    host.difficulty = 1;
    CUpgradeObjectComponent& pickup = MakePickup(10);
    ASSERT_TRUE(pickup.GetOwner()->IsActive());
    pickup.Update(16);
    // Collecting on difficulty 1 clears bit 1 of 0b111 and leaves the other two difficulties
    // untouched.
    EXPECT_EQ(pickup.GetFlags(), 0b101);

    const uint8_t collected = pickup.GetFlags();
    const struct {
        int32_t difficulty;
        bool shown;
    } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        host.difficulty = c.difficulty;
        CUpgradeObjectComponent& reloaded = MakePickup(10);
        EXPECT_EQ(reloaded.GetOwner()->IsActive(), c.difficulty < 3) << c.difficulty;
        // Setting the flags shows or hides the object at once, with no frame needed.
        reloaded.SetFlags(collected);
        EXPECT_EQ(reloaded.GetOwner()->IsActive(), c.shown) << c.difficulty;
    }

    CDataStream state(8);
    pickup.SaveState(state);
    // Overwrites the flags between saving and loading, so the final value can come from nothing
    // but the stream.
    pickup.SetFlags(7);
    state.SetPosition(0);
    pickup.LoadState(state);
    EXPECT_EQ(pickup.GetFlags(), 0b101);
}

TEST_F(CreditPickupTest, TheLevelsCollectedPickupsAreSavedAndRestoredPerLevel) {
    level.SetLevelName("L1");
    PlayerAt(2.0f);
    host.difficulty = 1;
    const auto makeLevelPickups = [this] {
        std::vector<CUpgradeObjectComponent*> pickups;
        // 7 lies on the player's position and gets collected, while 9 at 50 is far out of reach.
        // One of each shows that the states are stored per object.
        for (const int32_t id : {7, 9}) {
            pickups.push_back(&MakePickup(10));
            pickups.back()->GetOwner()->SetId(id);
            pickups.back()->GetOwner()->SetPosition({id == 7 ? 2.0f : 50.0f, 0.0f, 0.0f});
            upgrades.AddLevelObject(*pickups.back()->GetOwner());
        }
        return pickups;
    };
    std::vector<CUpgradeObjectComponent*> first = makeLevelPickups();
    first[0]->Update(16);
    first[1]->Update(16);
    upgrades.WriteStream();
    ASSERT_EQ(upgrades.GetLevelStates().size(), 1u);
    EXPECT_EQ(upgrades.GetLevelStates()[0].objectIds, (std::vector<int32_t>{7, 9}));
    // The flags stand in the same order as the ids: 5 is 7 without bit 1 for the collected one,
    // and the untouched one keeps 7.
    EXPECT_EQ(upgrades.GetLevelStates()[0].flags, (std::vector<uint8_t>{5, 7}));

    // The level again: its pick-ups start present, and the file's bits hide the one collected.
    upgrades.UnbindLevel();
    std::vector<CUpgradeObjectComponent*> second = makeLevelPickups();
    CDataStream& stream = upgrades.GetStream();
    stream.SetPosition(0);
    // The new pick-ups are registered before this call, because loading applies the saved bits to
    // the objects it finds by their ids.
    ASSERT_TRUE(upgrades.Load(stream, 0));
    EXPECT_FALSE(second[0]->GetOwner()->IsActive());
    EXPECT_TRUE(second[1]->GetOwner()->IsActive());
    EXPECT_EQ(second[0]->GetFlags(), 5);
}

} // namespace
} // namespace tests

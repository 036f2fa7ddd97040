// The weapon and ammunition commands of level scripts on the local player's weapon manager and items.
#include "AI/CAIController.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPowerManager.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CPowerUpComponent.h"
#include "Player/PlayerComponent.h"
#include "Script/CScriptManager.h"

#include "IconRecorder.h"
#include "WeaponManagerTestWorld.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// The powers' data: one item slot of grenades holding at most 5.
constexpr int32_t kPowersTemplate = 900;

// Runs script text through the real script manager and checks its effect on the player. Commands
// find their player through the level, so a test without MakePlayerWithWeapons exercises them with
// no player at all.
class WeaponCommandTest : public tests::WeaponManagerWorldTest {
protected:
    void SetUp() override {
        WeaponManagerWorldTest::SetUp();
        RegisterPlayerComponents();
        scripts = CScriptManager::GetInstance();
        ASSERT_NE(scripts, nullptr);
        // Slots 30, 10, 20; the pistol (10) is owned and drawn, the shotgun (20) locked.
        Weapons("rifle");
    }
    // Slots 30, 10, 20: the first weapon of the name, the pistol and the shotgun.
    void Weapons(const char* first) {
        // The order of the records sets the slots, and GiveAmmo compares slots when it decides on
        // a switch: slot 30 comes before the drawn pistol, slot 20 after it. A test that wants
        // another first weapon must call this again before it makes the player, who is built from
        // this data.
        BuildLibrary({{30, Weapon(first)}, {10, Weapon("pistol")}, {20, Weapon("shotgun")}},
                     Data({Record(30, false), Record(10, true, true), Record(20, false, false, true)}, 3),
                     CWeaponManager::kDataTemplate, [](CObjectLibraryWriter& writer) {
                         CComponentPowerManager powers;
                         powers.itemSlotCount = 1;
                         powers.items.resize(1);
                         powers.items[0].type = CSpecialPowersComponent::kItemGrenade;
                         powers.items[0].maxCount = 5;
                         writer.AddTemplate(kPowersTemplate).Add(powers, true);
                     });
    }
    void TearDown() override {
        // The level lets go of the player before the base fixture tears the world down, so that it
        // keeps no pointer to a removed object.
        level.SetPlayer(nullptr);
        WeaponManagerWorldTest::TearDown();
    }
    // The local player with its weapon manager and items, as its data makes them.
    CWeaponManager& MakePlayerWithWeapons() {
        CGameObject& object = MakeObject(15);
        CComponentPlayerComponent data;
        data.WeaponSetup = CWeaponManager::kDataTemplate;
        data.PowersSetup = kPowersTemplate;
        walker = AddComponent<PlayerComponent>(object, COMPONENT_PLAYER, &Keep(data));
        // Weapons and items are initialised before the object becomes the level's player, so no
        // command can reach them half set up.
        walker->GetWeaponManager()->Init();
        walker->GetSpecialPowers()->Init();
        MakePlayer(object);
        return *walker->GetWeaponManager();
    }
    void Run(const std::string& text) {
        // LoadChunk both loads and runs the text and returns 0 on success. A failed ASSERT leaves
        // only this helper, not the calling test, which goes on with its next line.
        ASSERT_EQ(scripts->LoadChunk(text.data(), text.size(), "test", true), 0) << text;
    }
    CWeaponComponent& Named(CWeaponManager& weapons, const char* name) {
        // For an unknown name a negative index becomes a huge size_t, so at() throws instead of
        // reading outside the inventory.
        return *weapons.GetInventory().at(static_cast<size_t>(weapons.FindWeaponByName(name))).weapon;
    }

    CScriptManager* scripts = nullptr;
    PlayerComponent* walker = nullptr;
};

TEST_F(WeaponCommandTest, WithoutAPlayerTheCommandsDoNothing) {
    // The real check is inside Run: each chunk must finish without a script error although there
    // is no player to act on.
    Run("UnlockWeapon('rifle') LockWeapon('pistol') UseWeapon('rifle') GiveAmmo('rifle', 5) GiveAmmo('grenade', 2)");
    Run("UnlockSpecialPower('lift') LockSpecialPower('slow') UseSpecialPower('slow') FireSpecialPower('repel')");
    SUCCEED();
}

TEST_F(WeaponCommandTest, UnlockLockAndUseGoByTheWeaponsName) {
    CWeaponManager& weapons = MakePlayerWithWeapons();
    const int rifle = weapons.FindWeaponByName("rifle");
    // A name that no weapon has, such as 'nothing', must pass without a script error, or Run would
    // report it.
    Run("UnlockWeapon('rifle') UnlockWeapon('Rifle') LockWeapon('nothing')");
    EXPECT_TRUE(weapons.IsWeaponAvailable(rifle));
    // UseWeapon only requests the switch. Nothing updates the manager here, so the request is
    // still pending when it is checked.
    Run("UseWeapon('rifle')");
    EXPECT_TRUE(weapons.IsSwitchPending());
    EXPECT_EQ(weapons.GetPendingIndex(), rifle);
    Run("LockWeapon('rifle')");
    EXPECT_FALSE(weapons.IsWeaponAvailable(rifle));
}

TEST_F(WeaponCommandTest, GiveAmmoSwitchesOnlyToAWeaponThatWasUnusableAndComesLater) {
    CWeaponManager& weapons = MakePlayerWithWeapons();
    const int shotgunIndex = weapons.FindWeaponByName("shotgun");
    CWeaponComponent& shotgun = Named(weapons, "shotgun");
    // The shotgun comes after the drawn pistol in the slots. Available with ammunition: no switch.
    shotgun.SetReserve(5, 0);
    // The weapon is unlocked first and already holds 5 rounds, so it counts as usable when the 4
    // more arrive: 5 + 4 = 9.
    Run("UnlockWeapon('shotgun') GiveAmmo('shotgun', 4)");
    EXPECT_EQ(shotgun.GetReserve(0), 9);
    EXPECT_FALSE(weapons.IsSwitchPending()) << "a weapon that had ammunition is never switched to";

    // Not available: switched to once given ammunition, which stays within the capacity.
    std::vector<tests::IconRecorder::SIcon> icons;
    // The recorder writes into the local vector, so it has to be taken off the level again before
    // that vector goes out of scope.
    level.SetUi(std::make_unique<tests::IconRecorder>(icons));
    Run("LockWeapon('shotgun') GiveAmmo('shotgun', 100)");
    // 9 + 100 is cut to the capacity of 30. The display therefore reports 21, the 30 - 9 rounds
    // really gained, and not the 100 asked for.
    EXPECT_EQ(shotgun.GetReserve(0), 30);
    EXPECT_EQ(icons, (std::vector<tests::IconRecorder::SIcon>{{-1, 20, 21, CPowerUpComponent::kIconMs}}))
        << "the display shows what was gained";
    level.SetUi(nullptr);
    EXPECT_TRUE(weapons.IsWeaponAvailable(shotgunIndex));
    EXPECT_TRUE(weapons.IsSwitchPending());
    EXPECT_EQ(weapons.GetPendingIndex(), shotgunIndex);
}

// The reserve never overflows and never goes below 0; an amount that is no 32-bit integer is refused.
TEST_F(WeaponCommandTest, GiveAmmoSaturatesWithinTheCapacityAndTakesAwayDownToZero) {
    CWeaponManager& weapons = MakePlayerWithWeapons();
    CWeaponComponent& shotgun = Named(weapons, "shotgun");
    shotgun.SetReserve(5, 0);
    // The largest 32-bit value added to the 5 rounds held would overflow a plain 32-bit sum, so
    // this shows that the addition is bounded.
    Run("GiveAmmo('shotgun', 2^31 - 1)");
    EXPECT_EQ(shotgun.GetReserve(0), 30) << "the capacity";
    Run("GiveAmmo('shotgun', -100)");
    EXPECT_EQ(shotgun.GetReserve(0), 0);
    Run("GiveAmmo('shotgun', 7) GiveAmmo('shotgun', -1)");
    EXPECT_EQ(shotgun.GetReserve(0), 6);
    // The first two lie one step beyond either end of the 32-bit range; the others are not a
    // number, both infinities and a string.
    for (const char* amount : {"2^31", "-2^31 - 1", "0/0", "1/0", "-1/0", "'nan'"}) {
        const std::string call = std::string("GiveAmmo('shotgun', ") + amount + ")";
        // Run demands success, so the chunk is loaded directly here. The error must also come
        // before any change: the reserve stays at 6.
        EXPECT_NE(scripts->LoadChunk(call.data(), call.size(), "test", true), 0) << call;
        EXPECT_EQ(shotgun.GetReserve(0), 6) << call;
    }
}

TEST_F(WeaponCommandTest, GiveAmmoToAnEarlierSlotMakesItAvailableWithoutASwitch) {
    CWeaponManager& weapons = MakePlayerWithWeapons();
    CWeaponComponent& rifle = Named(weapons, "rifle");
    // Reserve and clip are both emptied so that the rifle is unusable at first. That leaves its
    // earlier slot as the only reason for not switching.
    rifle.SetReserve(0, 0);
    rifle.EmptyClip(0);
    Run("GiveAmmo('rifle', 3)");
    // The sum is checked because it does not matter here whether the 3 rounds end up in the clip
    // or in the reserve.
    EXPECT_EQ(rifle.GetClip(0) + rifle.GetReserve(0), 3);
    EXPECT_TRUE(weapons.IsWeaponAvailable(weapons.FindWeaponByName("rifle")));
    EXPECT_FALSE(weapons.IsSwitchPending()) << "the rifle's slot comes before the pistol's";
}

TEST_F(WeaponCommandTest, GiveAmmoOfAThrowableNameAddsItemsWithinTheirMaximum) {
    MakePlayerWithWeapons();
    const CSpecialPowersComponent& powers = *walker->GetSpecialPowers();
    const int slot = powers.FindItemSlot(CSpecialPowersComponent::kItemGrenade);
    ASSERT_GE(slot, 0);
    Run("GiveAmmo('grenade', 2)");
    EXPECT_EQ(powers.GetItemCount(slot), 2) << "no weapon has the name, grenades are given";
    // The capitals are accepted: 2 + 9 is cut to the maximum of 5. There is no slot for mines and
    // nothing called 'rocket', and neither name raises an error or changes the grenades.
    Run("GiveAmmo('GRENADE', 9) GiveAmmo('mine', 3) GiveAmmo('rocket', 3)");
    EXPECT_EQ(powers.GetItemCount(slot), 5);
}

TEST_F(WeaponCommandTest, TheTurretCountAddsTheTurretsThePlayersPlacerHoldsAndThoseOfTheLevel) {
    // Puts the placer in the first slot in place of the rifle, before any player is made from the
    // data.
    Weapons("TurretPlacer");
    CAIController director;
    CGameObject& placed = MakeObject(63);
    director.RegisterTurret(&placed);
    // Reads the command's result by way of a Lua global. The pop balances the push of
    // lua_getglobal, so repeated calls leave the stack as it was.
    const auto count = [this] {
        Run("turrets = GetNoTurrets()");
        lua_getglobal(scripts->GetState(), "turrets");
        const auto value = static_cast<int>(lua_tonumber(scripts->GetState(), -1));
        lua_pop(scripts->GetState(), 1);
        return value;
    };
    EXPECT_EQ(count(), 1) << "no player: the level's turrets only";
    CWeaponManager& weapons = MakePlayerWithWeapons();
    Named(weapons, "TurretPlacer").SetReserve(3, 0);
    // One turret standing in the level plus 3 in reserve.
    EXPECT_EQ(count(), 4) << "a placer with 3 rounds";
    Named(weapons, "TurretPlacer").SetReserve(-1, 0);
    // The reserve of -1 is a marker, not an amount; added as a number it would have given 0.
    EXPECT_EQ(count(), 1) << "an unlimited reserve counts no turrets";
}

} // namespace

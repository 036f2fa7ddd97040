// The player's loadout record resolved through the armory's tables, the timed perk, perk sounds, and the
// killchains' once-a-life activation and timers.

#include "ArmoryFixture.h"
#include "Multiplayer/CMPKillchainsComponent.h"
#include "tests/src/Multiplayer/HostedSession.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/MpDebugLog.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMPKillchains.h"
#include "Objects/Records/CComponentMPLoadout.h"

#include <gtest/gtest.h>

namespace armorytest {
namespace {

// Drives the loadout and killchain components directly, with no network link, by feeding them
// records and elapsed milliseconds and reading their state back. The fixtures first load tables
// and rules, because a loadout record holds only row numbers and a killchain's length and
// threshold come from its data. Time moves only through Update, so each timer test controls the
// exact millisecond at which something ends. The award test goes one level up: the host session
// reads a player's streak and selection, switches the killchain on and writes the message into the
// players' packets.
class LoadoutTest : public ArmoryTest {
protected:
    void SetUp() override {
        ArmoryTest::SetUp();
        LoadTables(session, {3, 2, 4, 5, 2, 0, 0, 0});
        // The table is copied, given ids the tests can recognise and loaded again. Row r, counted
        // from 1, gets add-on id 49 + r, so row 1 is 50 and row 4 is 53.
        CComponentMPUnlockTableAddOns addOns = *session.GetArmoryTables().addOns;
        for (size_t row = 0; row < addOns.addOns.size(); ++row) {
            addOns.addOns[row].addOnId = static_cast<int32_t>(50 + row);
        }
        session.LoadUnlockTable(&addOns, 6);
        CComponentMPUnlockTableItems items = *session.GetArmoryTables().items;
        items.items[0].itemId = 70;
        items.items[1].itemId = 71;
        session.LoadUnlockTable(&items, 10);
        // The timed perk's length in milliseconds, which the 4999 + 1 steps of the timer test rely
        // on.
        rules.values1[0] = 5000.0f;
        loadout.SetData(&rules);
    }

    // Members are destroyed in reverse order, so the loadout goes before the rules whose address
    // it was given and before the session.
    GameMpManager session;
    CComponentMPLoadout rules;
    CMPLoadoutComponent loadout{nullptr};
};

TEST_F(LoadoutTest, TheRecordsRowsResolveToGameIds) {
    EXPECT_FALSE(loadout.HasPerk(0)) << "an empty slot is no perk 0";
    EXPECT_TRUE(loadout.HasItem(0)) << "no item equipped";
    EXPECT_EQ(loadout.GetPrimaryWeaponId(), -1);

    // Rows are 1-based; a weapon row past its table is no weapon, a perk row past it the first perk.
    loadout.ApplyLoadout(CMPLoadoutComponent::Record{2, 9, 1, 0, 4, 3, 3, 99, 2, 1});
    // Primary row 2 gives 101, while secondary row 9 lies past its table and gives -1.
    EXPECT_EQ(loadout.GetPrimaryWeaponId(), 101);
    EXPECT_EQ(loadout.GetSecondaryWeaponId(), -1);
    EXPECT_TRUE(loadout.HasAddOn(101, 50));
    // Id 53 comes from row 4 in the record's fifth value, so an add-on counts only for the weapon
    // it was chosen for.
    EXPECT_FALSE(loadout.HasAddOn(101, 53)) << "the secondary's add-on";
    EXPECT_TRUE(loadout.HasPerk(3));
    // The second perk row, 99, falls back to perk 1, whereas the first, 3, resolves to itself.
    EXPECT_TRUE(loadout.HasPerk(1));
    EXPECT_TRUE(loadout.HasItem(71));
    EXPECT_FALSE(loadout.HasItem(0));
    EXPECT_EQ(loadout.GetLoadoutFlag(), 1);

    // In mode 7 a new record does not replace the weapon already resolved, but ResetLoadout below
    // still clears it.
    session.SetGameMode(7);
    loadout.ApplyLoadout(CMPLoadoutComponent::Record{1, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(loadout.GetPrimaryWeaponId(), 101) << "co-operative matches keep the loadout";

    loadout.ResetLoadout();
    EXPECT_EQ(loadout.GetLoadoutRecord(), GamePlayerDescription::EmptyLoadout());
    EXPECT_EQ(loadout.GetPrimaryWeaponId(), -1);
    EXPECT_TRUE(loadout.HasItem(0));
}

// The wire puts both perks first, then the primary with its two add-ons, the secondary with its
// two, the item and the flag. Values 1 to 9 differ, so a swap among those fields shows up; reading
// the bytes back must restore the record.
TEST_F(LoadoutTest, TheRecordTravelsInWireOrder) {
    const CMPLoadoutComponent::Record rows{1, 2, 3, 4, 5, 6, 7, 8, 9, 1};
    uint8_t bytes[GamePlayerDescription::kLoadoutWords] = {};
    GamePlayerDescription::WriteLoadout(rows, bytes);
    const uint8_t expected[] = {7, 8, 1, 3, 4, 2, 5, 6, 9, 1};
    EXPECT_TRUE(std::equal(std::begin(bytes), std::end(bytes), std::begin(expected)));
    EXPECT_EQ(GamePlayerDescription::ReadLoadout(bytes), rows);
}

TEST_F(LoadoutTest, TheTimedPerkRunsForItsDuration) {
    loadout.ApplyLoadout(CMPLoadoutComponent::Record{1, 1, 0, 0, 0, 0, 3, 0, 0, 0});
    ASSERT_TRUE(loadout.HasPerk(3));
    loadout.ResetPerkTimer();
    EXPECT_TRUE(loadout.IsPerkTimerRunning());
    loadout.Update(4999);
    EXPECT_TRUE(loadout.IsPerkTimerRunning());
    // The timer ends when the elapsed time reaches 5000 exactly, not one step later.
    loadout.Update(1);
    EXPECT_FALSE(loadout.IsPerkTimerRunning());

    loadout.ApplyLoadout(CMPLoadoutComponent::Record{1, 1, 0, 0, 0, 0, 2, 0, 0, 0});
    loadout.ResetPerkTimer();
    EXPECT_FALSE(loadout.IsPerkTimerRunning()) << "without perk 3 never running";
}

// The local player's perks count their time for the back end, a slot without a perk counts nothing; another
// player's loadout counts nothing; the match reset clears the counts.
TEST_F(LoadoutTest, TheLocalPlayersPerksCountTheirTime) {
    CGameObject avatar(1);
    CMPLoadoutComponent own(&avatar);
    own.SetData(&rules);
    own.ApplyLoadout(CMPLoadoutComponent::Record{1, 1, 0, 0, 0, 0, 2, 0, 0, 0});
    // Two updates of 40 and 60 must add up to 100, so the time accumulates rather than being
    // overwritten.
    own.Update(40);
    own.Update(60);
    loadout.ApplyLoadout(CMPLoadoutComponent::Record{1, 1, 0, 0, 0, 0, 3, 0, 0, 0});
    loadout.Update(500) /* no owner: not this device's player */;
    EXPECT_EQ(session.GetPerkTime(2), 100);
    EXPECT_EQ(session.GetPerkTime(3), 0);
    EXPECT_EQ(session.GetPerkTime(0), 0);
    session.ResetMatchObjectives();
    EXPECT_EQ(session.GetPerkTime(2), 0);
}

TEST_F(LoadoutTest, APerkPastTheRulesSoundsPlaysNothingAndIsLogged) {
    MpLog log;
    log.capturing = true;
    // The log lives on the stack, so it is uninstalled before the test returns; otherwise the
    // global hook would point to a dead object.
    MpDebugLogInstall(&log);
    loadout.Init();
    ASSERT_TRUE(loadout.GetPerkSounds().empty());
    loadout.PlayPerkSound(2);
    loadout.PlayPerkSound(16);
    MpDebugLogInstall(nullptr);
    EXPECT_TRUE(log.Contains("No sound for perk 2"));
    // Perk 16 is dropped without a log line, unlike perk 2, which is a perk but has no sound
    // loaded.
    EXPECT_FALSE(log.Contains("16"));
}

class KillchainTest : public ArmoryTest {
protected:
    void SetUp() override {
        ArmoryTest::SetUp();
        // Only killchain 1 gets a duration; the others keep the record's default, which the timer
        // test uses for one that does not run out.
        data.killchains.resize(4);
        data.killchains[1].durationSeconds = 2;
        data.killchains[1].messageKey = "KC_TWO";
        killchains.SetData(&data);
        killchains.Init();
    }

    GameMpManager session;
    CComponentMPKillchains data;
    CMPKillchainsComponent killchains{nullptr};
};

TEST_F(KillchainTest, AKillchainActivatesOnceALife) {
    ASSERT_EQ(killchains.GetKillchainsData().size(), 4u);
    // The data gives seconds and Init converts them, so 2 becomes the 2000 that Update counts
    // down.
    EXPECT_EQ(killchains.GetKillchainsData()[1].durationMs, 2000);
    killchains.SetKillchainActive(1, true);
    EXPECT_TRUE(killchains.IsKillchainActive(1));
    // Switching it off ends its use for this life, so the next activation is ignored until
    // ResetKillchains.
    killchains.SetKillchainActive(1, false);
    killchains.SetKillchainActive(1, true);
    EXPECT_FALSE(killchains.IsKillchainActive(1)) << "used up in this life";
    killchains.ResetKillchains();
    killchains.SetKillchainActive(1, true);
    EXPECT_TRUE(killchains.IsKillchainActive(1));

    killchains.SetKillchainActive(2, false);
    EXPECT_FALSE(killchains.IsKillchainAvailable(2)) << "deactivating one never active uses it up";
    // Index 4 is the first past the four entries: reading it gives false and activating it changes
    // nothing.
    EXPECT_FALSE(killchains.IsKillchainActive(4));
    killchains.SetKillchainActive(4, true);
    EXPECT_FALSE(killchains.IsKillchainActive(4));
}

TEST_F(KillchainTest, ATimedKillchainRunsOut) {
    killchains.SetKillchainActive(1, true);
    killchains.SetKillchainActive(0, true);
    killchains.Update(1999);
    EXPECT_TRUE(killchains.IsKillchainActive(1));
    killchains.Update(1);
    EXPECT_FALSE(killchains.IsKillchainActive(1));
    EXPECT_TRUE(killchains.IsKillchainActive(0)) << "without a duration it stays";
}

// The host awards a selected killchain once the player's streak reaches its threshold: it becomes active and every
// player hears of it (162 {player, 10 + killchain}); unselected, unearned or already active ones are left alone.
TEST(KillchainAwardTest, TheHostAwardsSelectedKillchainsTheStreakEarned) {
    tests::HostedSession host(true);
    host.SetKillchainsOn(true);
    // With a streak of 3, killchain 0 just meets its threshold and 1 falls short. Killchain 2 is
    // selected but its threshold of 0 means it cannot be earned, and 3 has earned its 2 but its
    // bit is missing from the flags.
    CComponentMPKillchains data;
    data.killchains.resize(4);
    data.killchains[0].threshold = 3;
    data.killchains[1].threshold = 5;
    data.killchains[2].threshold = 0;
    data.killchains[3].threshold = 2;
    CGameObject avatar(1);
    auto* chains = new CMPKillchainsComponent(&avatar);
    chains->SetData(&data);
    chains->Init();
    avatar.AddComponent(chains);
    for (int32_t id = 0; id < 2; ++id) {
        host.GetPlayer(id).active = true;
    }
    MpPlayer& player = host.GetPlayer(1);
    player.gameObject = &avatar;
    // Killchains 0, 1 and 2 selected; 3 not.
    player.playerFlags = 0x07;
    player.killStreak = 3;
    host.MP_ServerUpdateKillchains();
    EXPECT_TRUE(chains->IsKillchainActive(0));
    EXPECT_FALSE(chains->IsKillchainActive(1)) << "5 kills needed";
    EXPECT_FALSE(chains->IsKillchainActive(2)) << "no threshold";
    EXPECT_FALSE(chains->IsKillchainActive(3)) << "not selected";
    const std::vector<uint8_t> award = {GameMpManager::kMessageConsumableUse, 1, 10};
    EXPECT_EQ(host.GetPlayerPacket(0), award);
    EXPECT_EQ(host.GetPlayerPacket(1), award);
    host.MP_ServerUpdateKillchains();
    // The packet is not sent or reset between the two calls, so a second award would be appended
    // and make it longer.
    EXPECT_EQ(host.GetPlayerPacket(1), award) << "an active one is not awarded again";
    // The avatar was declared after the host and is destroyed first, so the host must not keep a
    // pointer to it.
    host.GetPlayer(1).gameObject = nullptr;
}

TEST_F(KillchainTest, AnIndexPastTheDataDoesNothingAndIsLogged) {
    // Init runs again so that the component takes up the shortened data.
    data.killchains.resize(2);
    killchains.Init();
    MpLog log;
    log.capturing = true;
    MpDebugLogInstall(&log);
    killchains.SetKillchainActive(3, true);
    MpDebugLogInstall(nullptr);
    EXPECT_FALSE(killchains.IsKillchainActive(3));
    // A refused activation does not use up the slot, unlike deactivating a valid killchain.
    EXPECT_TRUE(killchains.IsKillchainAvailable(3));
    EXPECT_TRUE(log.Contains("Killchain 3 is not in the data's 2 killchains"));
}

} // namespace
} // namespace armorytest

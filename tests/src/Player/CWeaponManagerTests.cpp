// The weapon manager's inventory: which weapons it holds, what the player owns and draws at start in single
// player and multiplayer, the slot list and chains, the queries, ammunition and the save record.
#include "Player/CWeaponManager.h"

#include "Data/CDataStream.h"
#include "Level/CLevelWeaponHud.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CPlayerStats.h"

#include "WeaponManagerTestWorld.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

// Sets up a running match for the length of a test. The local player has id 3, which is the sender
// byte in the weapon messages checked below. Every test here builds its session before the
// manager, because the manager settles ownership and the weapon in hand when it is made.
class ArsenalSession : public GameMpManager {
public:
    ArsenalSession(int32_t gameMode, bool online = false, bool server = false) {
        m_transport = std::make_unique<Comms>(server, !online);
        m_myPlayerId = 3;
        SetGameMode(gameMode);
        SetMatchRunning(true);
    }
};

class WeaponManagerTest : public tests::WeaponManagerWorldTest {
protected:
    // Templates 30, 10 and 20 are player weapons, 40 is not; the weapon list orders them 30, 10, 20 with two
    // slots; 10 is owned and drawn at start, 20 is locked.
    void BuildThree(std::vector<CContainerWeapons_> records = {}) {
        // An empty argument stands for the standard set, so a test cannot ask for an empty weapon
        // list through this helper.
        if (records.empty()) {
            // The flags after the id are owned at start, drawn at start and locked. Leaving one
            // out means false.
            records = {Record(30, false), Record(10, true, true), Record(20, false, false, true)};
        }
        // The templates are keyed by id, while the records keep the order they are given in. The
        // two orders differ on purpose: the inventory follows the first, the slots and chains
        // follow the second.
        BuildLibrary({{30, Weapon("rifle")}, {10, Weapon("pistol")}, {20, Weapon("shotgun")},
                      {40, Weapon("turret", false)}},
                     Data(records, 2));
    }
    std::vector<int32_t> Ids() const {
        std::vector<int32_t> ids;
        for (const CWeaponManager::TWeapon& entry : manager->GetInventory()) {
            ids.push_back(entry.id);
        }
        return ids;
    }
    // The flags come in inventory order, not weapon list order. With the standard set, {true,
    // false, false} reads as 10 owned, 20 and 30 not.
    std::vector<bool> Owned() const {
        std::vector<bool> owned;
        for (const CWeaponManager::TWeapon& entry : manager->GetInventory()) {
            owned.push_back(entry.owned);
        }
        return owned;
    }
};

// Walks through everything a fresh manager sets up. Ids, inventory indices and slots are three
// different numbers for one weapon: 10 has index 0 but sits in slot 1.
TEST_F(WeaponManagerTest, TheInventoryHoldsTheStartEnabledWeaponsInTemplateOrderWithTheirObjects) {
    BuildThree();
    MakeManager();
    EXPECT_EQ(Ids(), (std::vector<int32_t>{10, 20, 30})) << "40 is not StartEnabled";
    for (const CWeaponManager::TWeapon& entry : manager->GetInventory()) {
        ASSERT_NE(entry.weapon, nullptr);
        EXPECT_EQ(entry.weapon->GetOwner(), entry.object);
        EXPECT_EQ(entry.weapon->GetShooter(), player);
    }
    EXPECT_EQ(CWeaponManager::Get(), manager.get());
    ASSERT_NE(CWeaponManager::GetData(), nullptr);
    EXPECT_EQ(manager->GetSwitchSoundId(), kSwitchSound);
    // The answer is an inventory index, and 20 is second in {10, 20, 30}. An id that the inventory
    // does not hold gives -1.
    EXPECT_EQ(manager->FindWeapon(20), 1);
    EXPECT_EQ(manager->FindWeapon(40), -1);
    EXPECT_EQ(manager->FindWeaponByName("shotgun"), 1);
    EXPECT_EQ(manager->FindWeaponByName("Shotgun"), -1) << "names are case-sensitive";

    // The weapon list orders the slots and the rings: 30 -> 10 -> 20 -> 30.
    EXPECT_EQ(manager->GetSlotList(), (std::vector<int32_t>{30, 10}));
    // Two slots take the first two entries of the weapon list, 30 and 10. 20 comes third, so it
    // has no slot although the inventory holds it.
    EXPECT_EQ(manager->FindSlot(10), 1);
    EXPECT_EQ(manager->FindSlot(20), -1);
    const auto& inventory = manager->GetInventory();
    EXPECT_EQ(inventory[Index(30)].nextId, 10);
    EXPECT_EQ(inventory[Index(10)].nextId, 20);
    EXPECT_EQ(inventory[Index(20)].nextId, 30);
    // prevId runs the ring backwards: 30 is first in the list, so the weapon before it is the last
    // one, 20.
    EXPECT_EQ(inventory[Index(30)].prevId, 20);
    EXPECT_EQ(inventory[Index(10)].prevId, 30);

    EXPECT_EQ(manager->GetCurrentWeaponId(), 10) << "the start weapon";
    EXPECT_EQ(manager->GetCurrentSlot(), 1);
    EXPECT_EQ(Owned(), (std::vector<bool>{true, false, false}));
    // The HUD is told the inventory index, not the template id.
    EXPECT_EQ(Hud().GetCurrentWeapon(), IndexOf(10));

    // Destroying the manager also clears the static instance and its data, which lets a test build
    // a second manager after a reset.
    manager.reset();
    EXPECT_EQ(CWeaponManager::Get(), nullptr);
    EXPECT_EQ(CWeaponManager::GetData(), nullptr);
}

TEST_F(WeaponManagerTest, TheAllWeaponsFlagMakesUnlockedWeaponsAvailableInSinglePlayerOnly) {
    BuildThree();
    // The flag must be set before the manager is made, since ownership is worked out at the start.
    host.allWeapons = true;
    MakeManager();
    EXPECT_EQ(Owned(), (std::vector<bool>{true, false, true})) << "20 is locked";
    EXPECT_TRUE(manager->IsWeaponAvailable(IndexOf(30)));
    EXPECT_FALSE(manager->IsWeaponAvailable(IndexOf(20)));
    // Three entries make 0 to 2 the valid indices, so -1 and 3 are the nearest values outside on
    // either side. Both answer false.
    EXPECT_FALSE(manager->IsWeaponAvailable(-1));
    EXPECT_FALSE(manager->IsWeaponAvailable(3));

    // The host flag stays set from the first half, so the running multiplayer game is the one
    // thing that differs for the second manager.
    manager.reset();
    ArsenalSession session(7);
    MakeManager();
    EXPECT_EQ(Owned(), (std::vector<bool>{true, false, false})) << "in a multiplayer game the flag does nothing";
    EXPECT_FALSE(manager->IsWeaponAvailable(IndexOf(30)));
}

// A loadout has five entries, but the first four decide whether it replaces the flags in the data.
// When it does, it also unlocks the weapons it names and picks the one to draw.
TEST_F(WeaponManagerTest, AMultiplayerLoadoutDecidesWhenOneOfItsFirstFourEntriesNamesAWeapon) {
    BuildLibrary({{10, Weapon("pistol")}, {20, Weapon("shotgun")}, {30, Weapon("rifle")}},
                 Data({Record(10, true, true), Record(20, false), Record(30, false, false, true)}, 3),
                 CWeaponManager::kDataTemplate);
    ArsenalSession session(7);
    // 30 stands at position 4, just behind the four that are looked at. The loadout therefore
    // counts as empty, and 30 stays locked and not owned.
    session.SetLocalLoadout({-1, -1, -1, -1, 30});
    MakeManager();
    EXPECT_EQ(Owned(), (std::vector<bool>{true, false, false})) << "the fifth entry alone keeps the data's flags";
    EXPECT_EQ(manager->GetCurrentWeaponId(), 10);
    EXPECT_TRUE(manager->GetInventory()[Index(30)].locked);

    manager.reset();
    // Drops what the first manager may have sent, so that the packet checked at the end comes from
    // the second one alone.
    session.ResetOutgoingPacket();
    // 30 is locked and 20 is not owned in the data, so owning both afterwards can come from
    // nothing but the loadout.
    session.SetLocalLoadout({30, 20, -1, -1, -1});
    MakeManager();
    EXPECT_EQ(Owned(), (std::vector<bool>{true, true, true})) << "in game mode 7 10 keeps its owned-at-start flag";
    EXPECT_EQ(manager->GetCurrentWeaponId(), 30) << "the primary weapon is drawn";
    EXPECT_FALSE(manager->GetInventory()[Index(30)].locked);
    EXPECT_FALSE(manager->GetInventory()[Index(20)].startSelected);
    // The other players hear of the weapon in hand: message 34 {player 3, weapon 30}.
    EXPECT_EQ(session.GetBroadcastPacket(), (std::vector<uint8_t>{34, 3, 0, 0, 0, 30}));
}

TEST_F(WeaponManagerTest, AServerTellsAWeaponChangeToEveryOtherActivePlayerButTheExcludedDevice) {
    ArsenalSession session(1, false, true);
    for (int32_t slot = 0; slot < 5; ++slot) {
        // Slots 0 to 3 are active and slot 4 is not. Slot 3 is the local player, because the
        // session's player id is 3.
        session.GetPlayer(slot).active = slot != 4;
        // Player n plays on device n + 5.
        session.AddPlayerDetails("player", slot + 5, slot, nullptr);
    }
    // Excluding device 6 leaves out player 1, as 1 + 5 = 6. Of the five, that leaves players 0 and
    // 2 to be told.
    session.MP_SendWeaponSwitch(3, 0x01020304, 6);
    // The message number and player id take a byte each, then the weapon id follows with its
    // highest byte first: 0x01020304 becomes 1, 2, 3, 4.
    const std::vector<uint8_t> message = {34, 3, 1, 2, 3, 4};
    EXPECT_EQ(session.GetPlayerPacket(0), message);
    EXPECT_TRUE(session.GetPlayerPacket(1).empty()) << "on the excluded device";
    EXPECT_EQ(session.GetPlayerPacket(2), message);
    EXPECT_TRUE(session.GetPlayerPacket(3).empty()) << "the server itself";
    EXPECT_TRUE(session.GetPlayerPacket(4).empty()) << "inactive";
    // The server addresses each player's own packet, and the shared broadcast packet stays empty.
    // A client uses the broadcast packet instead, as the loadout test shows.
    EXPECT_TRUE(session.GetBroadcastPacket().empty());
}

// These two modes override both sources of ownership. 10 is owned and drawn in the data and is
// named in the loadout as well, yet it is not owned. The mode's weapon is marked as not owned, yet
// it is owned and in hand.
TEST_F(WeaponManagerTest, GameModesFiveAndSixHoldOnlyTheirOneWeapon) {
    constexpr int32_t kOne = CWeaponManager::kModeFiveSixWeapon;
    for (const int32_t mode : {5, 6}) {
        BuildLibrary({{10, Weapon("pistol")}, {kOne, Weapon("one")}},
                     Data({Record(10, true, true), Record(kOne, false)}, 2), CWeaponManager::kMultiplayerDataTemplate);
        ArsenalSession session(mode);
        session.SetLocalLoadout({10, -1, -1, -1, -1});
        MakeManager();
        EXPECT_FALSE(manager->GetInventory()[Index(10)].owned) << mode;
        EXPECT_TRUE(manager->GetInventory()[Index(kOne)].owned) << mode;
        EXPECT_EQ(manager->GetCurrentWeaponId(), kOne) << mode;
        // The manager belongs to the fixture and the session to this pass of the loop, so the
        // manager is dropped first and the next mode starts without either.
        manager.reset();
    }
}

// Seven slots are asked for but the list has three entries, so the slot list ends after three. The
// unknown 99 keeps its place as 0, so later entries do not move up.
TEST_F(WeaponManagerTest, TheSlotListStopsAtTheEndOfTheWeaponListAndAWeaponListedTwiceKeepsOneObject) {
    BuildLibrary({{10, Weapon("pistol")}, {20, Weapon("shotgun")}},
                 Data({Record(10, true, true), Record(99, true), Record(10, false)}, 7));
    MakeManager();
    EXPECT_EQ(manager->GetSlotList(), (std::vector<int32_t>{10, 0, 10})) << "99 is no player weapon";
    EXPECT_NE(manager->GetInventory()[Index(10)].object, nullptr);
    EXPECT_EQ(manager->GetInventory()[Index(20)].object, nullptr) << "20 is not in the list";
    // A weapon outside the list belongs to no ring, which -1 marks.
    EXPECT_EQ(manager->GetInventory()[Index(20)].nextId, -1);
}

TEST_F(WeaponManagerTest, AmmunitionQueriesAndTheRefillLookAtOwnedWeaponsOnly) {
    BuildThree();
    MakeManager();
    // Gives the player a second weapon, so the total is 10 + 10 = 20. Once 30 is taken away again,
    // its full clip no longer counts.
    manager->SetWeaponAvailable(IndexOf(30), true);
    EXPECT_EQ(manager->GetTotalClipAmmo(), 20) << "two owned clips of 10";
    EXPECT_TRUE(manager->AnyPrimaryClipHoldsAmmo());
    manager->SetWeaponAvailable(IndexOf(30), false);
    // Both weapons get the same low reserve. One is owned and the other is not, so the refill has
    // to tell them apart by ownership.
    WeaponOf(10).SetReserve(5, 0);
    WeaponOf(20).SetReserve(5, 0);
    EXPECT_TRUE(manager->NeedsAmmo());
    manager->RefillAmmo();
    EXPECT_EQ(WeaponOf(10).GetReserve(0), 30);
    EXPECT_EQ(WeaponOf(20).GetReserve(0), 5) << "20 is not owned";
    EXPECT_FALSE(manager->NeedsAmmo());
    // 20 and 30 still have their clips, but they are not owned. Emptying the clip of 10 therefore
    // brings the total to 0.
    WeaponOf(10).EmptyClip(0);
    EXPECT_EQ(manager->GetTotalClipAmmo(), 0);
    EXPECT_FALSE(manager->AnyPrimaryClipHoldsAmmo());
}

TEST_F(WeaponManagerTest, TheSaveRecordCarriesTheCurrentIndexAndPerEntryOwnershipAndWeaponState) {
    BuildThree();
    MakeManager();
    WeaponOf(10).SetReserve(7, 0);
    CDataStream stream(256);
    manager->SaveState(stream);
    // 16-bit index 0, then per entry {owned, clip, reserve, reserve factor 1.0, clip factor 1.0}.
    const std::vector<uint8_t> first = {0x00, 0x00, 0x01, 0, 0, 0, 10, 0, 0, 0, 7, 0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0};
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.GetData());
    // An entry takes 1 byte for the owned flag, 4 each for clip and reserve and 4 for each of the
    // two factors, 17 in all. With the 2 byte index and three entries the record has 53 bytes.
    ASSERT_EQ(stream.GetSize(), 2 + 3 * 17);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + first.size()), first);

    // Change everything, then load: the saved state comes back.
    manager->SetWeaponAvailable(IndexOf(30), true);
    manager->SwitchTo(IndexOf(30));
    WeaponOf(10).SetReserve(20, 0);
    WeaponOf(10).EmptyClip(0);
    // Loading reads from the stream's position, so it has to go back to the start after the
    // writing.
    stream.SetPosition(0);
    manager->LoadState(stream);
    // Loading must read no more than saving wrote. If the two layouts drift apart, this is one
    // place where it shows.
    EXPECT_FALSE(stream.HasOverrun());
    EXPECT_EQ(Owned(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(WeaponOf(10).GetClip(0), 10);
    EXPECT_EQ(WeaponOf(10).GetReserve(0), 7);
    EXPECT_EQ(manager->GetCurrentWeaponId(), 10);
}

// Loading takes an entry over as a whole or not at all. An entry cut off in the middle must not
// change the weapon, not even with the fields that could still be read.
TEST_F(WeaponManagerTest, AShortSaveRecordStopsWhereItEndsAndLeavesTheRestAsItWas) {
    BuildThree();
    MakeManager();
    CDataStream saved(256);
    manager->SaveState(saved);
    manager->SetWeaponAvailable(IndexOf(20), true);
    manager->SetWeaponAvailable(IndexOf(30), true);
    WeaponOf(20).SetReserve(3, 0);

    // The first entry whole and half of the second.
    CDataStream shortened(saved.GetData(), 2 + 17 + 8, false);
    manager->LoadState(shortened);
    EXPECT_TRUE(shortened.HasOverrun());
    EXPECT_EQ(Owned(), (std::vector<bool>{true, true, true})) << "entries not read keep their state";
    EXPECT_EQ(WeaponOf(20).GetReserve(0), 3);

    // One byte is too short even for the 16-bit index, so the weapon in hand stays.
    CDataStream empty(saved.GetData(), 1, false);
    manager->LoadState(empty);
    EXPECT_TRUE(empty.HasOverrun());
    EXPECT_EQ(manager->GetCurrentWeaponId(), 10);
}

TEST_F(WeaponManagerTest, SevenOwnedWeaponsTellTheStatisticsOfAWeaponCollector) {
    std::map<int32_t, CComponentWeapon> weapons;
    std::vector<CContainerWeapons_> records;
    for (int32_t id = 1; id <= 7; ++id) {
        weapons.emplace(id, Weapon("w"));
        // Ids 1 to 6 are owned and 1 is drawn. That stops one short of seven, so the achievement
        // is checked on both sides of its limit.
        records.push_back(Record(id, id <= 6, id == 1));
    }
    BuildLibrary(weapons, Data(records, 7));
    ArsenalSession session(7, true);
    // The statistics exist before the manager runs its first frame. A frame runs before each
    // check, so the count has had its chance to be reported.
    CPlayerStats stats;
    MakeManager();
    Frame(10);
    EXPECT_FALSE(stats.IsAchieved(82)) << "six owned";
    manager->SetWeaponAvailable(IndexOf(7), true);
    Frame(10);
    EXPECT_TRUE(stats.IsAchieved(82));
}

TEST_F(WeaponManagerTest, TheFrameCountsTheSlotUsageTimeAndNotesACameraMove) {
    BuildThree();
    ArsenalSession session(7);
    MakeManager();
    // The eye goes to height 1 in this frame, which counts as a move. The next frame passes the
    // same position, so the note is cleared again.
    Frame(30, {0, 0, 1});
    EXPECT_EQ(session.GetSlotUsageTime(1), 30) << "10 sits in slot 1";
    EXPECT_TRUE(manager->HasCameraMoved());
    Frame(30, {0, 0, 1});
    EXPECT_FALSE(manager->HasCameraMoved());
    EXPECT_TRUE(Hud().IsWeaponView());
}

// A manager without data or weapons must take each of these calls without touching a weapon. Calls
// with no result to compare pass by returning.
TEST_F(WeaponManagerTest, AnEmptyManagerAnswersItsQueriesWithoutWeapons) {
    CWeaponManager empty;
    EXPECT_EQ(empty.GetCurrentWeaponId(), -1);
    EXPECT_EQ(empty.GetCurrentWeaponObject(), nullptr);
    EXPECT_EQ(empty.SelectNext(false), 0);
    vector3df point;
    EXPECT_FALSE(empty.GetAimPoint(point));
    empty.SwitchTo(3);
    empty.StartFire(10, 0);
    empty.UpdateSwitching();
    CDataStream stream(16);
    empty.SaveState(stream);
    // With no entries, just the 16-bit index is written.
    EXPECT_EQ(stream.GetSize(), 2);
}

} // namespace

/*
 * Tests the inventory of nine consumable kinds: its counts and their save file, the cool-downs,
 * the on-screen messages, the definition lookups, and the effects on participants in single and
 * networked games. The fixture hands the inventory one synthetic definition record, and most
 * expected numbers derive from it. Tests drive it mainly through Use, which spends an item, starts
 * the cool-down, saves and tracks, then applies the effect or passes it to the session.
 * ApplyEffect is also called directly to check the change to each participant. Level, session and
 * host text state lie outside the inventory, so each test sets up what it needs before the call
 * under test.
 */
#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentConsumablesData.h"
#include "Player/CGameCamera.h"
#include "Player/CHealthComponent.h"
#include "Player/PlayerComponent.h"
#include "Progress/CConsumableInventory.h"
#include "ProgressFixture.h"
#include "Save/SaveFileContainer.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>

namespace progresstest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Cool-down 30 s; kind 1 gives 2.5; kind 3's fraction 0.25; durations 4 s (kind 3) and 7 to 11 s
// (kinds 4 to 8). Definition k's message key is "K<500 + k>", its texts "K<600 + k>" and "K<700 + k>".
CComponentConsumablesData ConsumableDefinitions() {
    // The durations and the cool-down are given in seconds, while the inventory counts in
    // milliseconds: 30 here becomes a cool-down of 30000, and 4 a timer of 4000.
    CComponentConsumablesData record;
    record.value1 = 30;
    record.value2 = 2.5f;
    record.value3 = 0.25f;
    record.value4 = 4;
    record.value5 = 5.5f;
    record.value6 = 6.5f;
    record.values = {7, 8, 9, 10, 11};
    // Each number is offset by the kind, so a lookup that returns the wrong definition or the
    // wrong field fails visibly. Kind 3, for example, gets first value 13, second value 23, value2
    // 9 and message key "K503".
    for (int32_t kind = 0; kind < CConsumableInventory::kKindCount; ++kind) {
        CContainerConsumable definition;
        definition.key = kind;
        definition.firstName = "first";
        definition.firstValue = 10 + kind;
        definition.secondName = "second";
        definition.secondValue = 20 + kind;
        definition.text1 = "K" + std::to_string(600 + kind);
        definition.text2 = "K" + std::to_string(700 + kind);
        definition.text3 = "K" + std::to_string(500 + kind);
        definition.value2 = kind * 3;
        record.consumables.push_back(definition);
    }
    return record;
}

// Replaces the refill with a counter, so a test can prove the call reached the player without
// needing any weapons.
class RefillCountingPlayer : public PlayerComponent {
public:
    using PlayerComponent::PlayerComponent;
    void RefillWeapons() override { ++refills; }
    int refills = 0;
};

class CConsumableInventoryTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        const CComponentConsumablesData definitions = ConsumableDefinitions();
        inventory.SetDefinitions(&definitions);
    }

    // The counts as saved, read back through the save container.
    std::vector<int32_t> SavedCounts() {
        // Reads the file itself and not the inventory, so a change that stayed in memory without
        // being saved shows up. The counts are stored in kind order, one integer each.
        CDataStream stream(64);
        EXPECT_TRUE(ReadSaveFile(CConsumableInventory::kFileName, 0, stream));
        std::vector<int32_t> counts;
        for (int kind = 0; kind < CConsumableInventory::kKindCount; ++kind) {
            counts.push_back(stream.ReadInt());
        }
        return counts;
    }

    // A player object with health for participant id, as the session's slot holds it.
    CGameObject* AddParticipant(int32_t id, CGameObject& object, float health) {
        // The maximum of 200 is what kind 0 heals to in the effects test. The slot stores only the
        // object's address, so the caller must keep the object alive while effects can still reach
        // that participant.
        auto* healthComponent = new CHealthComponent(&object);
        healthComponent->SetMaxHealth(200.0f);
        healthComponent->SetHealth(health);
        object.AddComponent(healthComponent);
        session.GetPlayer(id).gameObject = &object;
        session.GetPlayer(id).active = true;
        return &object;
    }

    CConsumableInventory inventory;
};

TEST_F(CConsumableInventoryTest, AFirstLoadGivesOneOfEachAndWritesTheFile) {
    EXPECT_FALSE(DocumentExists("a8.dat"));
    // False means no saved counts were found. The inventory is still usable afterwards, with one
    // item of each of the nine kinds.
    EXPECT_FALSE(inventory.Load());
    EXPECT_EQ(inventory.CountAvailableKinds(), 9);
    const std::string file = ReadDocument("a8.dat");
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(file.substr(0, 8), std::string("\0\0\0\0\x30\0\0\0", 8)) << "format 0; 36 bytes padded to 40 + 8";
    CDataStream stream(64);
    ASSERT_TRUE(ReadSaveFile(CConsumableInventory::kFileName, 0, stream));
    // The counts are big-endian, so a 1 ends its four bytes, unlike the size in the header above,
    // whose low byte 0x30 comes first.
    EXPECT_EQ(std::string(stream.GetData(), 12), std::string("\0\0\0\x01\0\0\0\x01\0\0\0\x01", 12));

    // One raised and one emptied kind show that both survive a reload. A count of 0 makes a kind
    // unavailable, so eight of nine remain.
    inventory.SetCount(4, 7);
    inventory.SetCount(0, 0);
    ASSERT_TRUE(inventory.Save());
    // This second inventory never gets definitions: loading and counting work without them.
    CConsumableInventory reloaded;
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ(reloaded.GetCount(4), 7);
    EXPECT_EQ(reloaded.GetCount(0), 0);
    EXPECT_EQ(reloaded.CountAvailableKinds(), 8);
    EXPECT_EQ(reloaded.GetCount(9), 0) << "no kind 9";
    reloaded.SetCount(-1, 5); // ignored
}

TEST_F(CConsumableInventoryTest, ARefusedOrShortFileGivesTheDefaultsWrittenBackWhole) {
    inventory.SetCount(2, 5);
    ASSERT_TRUE(inventory.Save());
    std::string damaged = ReadDocument("a8.dat");
    // One flipped bit beyond the eight header bytes leaves the header readable but breaks the seal
    // over the content.
    damaged[20] ^= 0x01;
    sandbox.Write("Documents/a8.dat", damaged);
    const std::string log = gametest::LogOf([&] { EXPECT_FALSE(inventory.Load()); });
    EXPECT_NE(log.find("a8.dat is damaged (its seal does not match its content): kept aside"), std::string::npos)
        << log;
    EXPECT_EQ(ReadDocument("a8.dat.damaged-1"), damaged);
    // The saved 5 is not salvaged from the damaged file; every count goes back to 1, in memory and
    // on disk.
    EXPECT_EQ(inventory.GetCount(2), 1);
    EXPECT_THAT(SavedCounts(), ElementsAre(1, 1, 1, 1, 1, 1, 1, 1, 1));

    // A sealed stream too short for nine counts (the counts past its end would be its check word) is
    // refused the same way; the defaults written back before it are its previous good copy.
    CDataStream shortStream(16);
    // The seal of this file is valid, so only the check for nine counts can refuse it: one integer
    // is 4 bytes where 36 are needed.
    shortStream.WriteInt(3);
    ASSERT_TRUE(WriteSaveFile(CConsumableInventory::kFileName, 0, shortStream));
    inventory.SetCount(2, 5);
    // Load returns true this time, because the counts come from a file, the previous copy, and not
    // from the built-in defaults. They also replace the 5 just set in memory.
    const std::string shortLog = gametest::LogOf([&] { EXPECT_TRUE(inventory.Load()); });
    EXPECT_NE(shortLog.find("a8.dat is damaged (it holds too few counts)"), std::string::npos) << shortLog;
    EXPECT_NE(shortLog.find("a8.dat: its previous good copy is used"), std::string::npos) << shortLog;
    EXPECT_EQ(inventory.GetCount(0), 1);
    EXPECT_EQ(inventory.GetCount(2), 1);
    EXPECT_THAT(SavedCounts(), ElementsAre(1, 1, 1, 1, 1, 1, 1, 1, 1));
}

TEST_F(CConsumableInventoryTest, AUseSpendsAnItemAndCoolsTheKindDown) {
    inventory.Load();
    inventory.Use(5);
    EXPECT_EQ(inventory.GetCount(5), 0);
    EXPECT_EQ(inventory.GetCooldown(5), 30000);
    EXPECT_THAT(SavedCounts(), ElementsAre(1, 1, 1, 1, 1, 0, 1, 1, 1));
    EXPECT_THAT(TrackedEvents(CConsumableInventory::kTrackUse, 2), ElementsAre(ElementsAre(32211, 31428)));

    inventory.SetCount(5, 2);
    // Leaves 30000 - 29999 = 1 ms, the last moment at which a use must still be refused.
    inventory.Tick(29999);
    inventory.Use(5);
    EXPECT_EQ(inventory.GetCount(5), 2) << "still cooling down";
    inventory.Tick(5000); // 1 ms left, then 4999 below
    EXPECT_EQ(inventory.GetCooldown(5), -4999) << "a negative cool-down counts as ready";
    inventory.Use(5);
    EXPECT_EQ(inventory.GetCount(5), 1);

    inventory.SetCount(6, 0);
    inventory.Use(6);
    inventory.Use(-1);
    inventory.Use(9);
    // The two events are the first use and the one after the cool-down ran out; the refused uses
    // add none.
    EXPECT_EQ(TrackedEvents(CConsumableInventory::kTrackUse, 2).size(), 2u) << "no item, no kind: nothing";

    // Cool-downs are not saved: after a restart every kind is ready.
    CConsumableInventory restarted;
    restarted.Load();
    EXPECT_EQ(restarted.GetCooldown(5), 0);
    inventory.ClearCooldowns();
    EXPECT_EQ(inventory.GetCooldown(5), 0);
}

TEST_F(CConsumableInventoryTest, TheMessageOfAUseShowsInTheRunningLevelAndDataTextsAreNoFormats) {
    inventory.Load();
    host.texts[503] = "Shield %d%% - %s%n";
    host.texts[504] = "Speed %s%n%d";
    // The use goes through without a level: it spends the item and starts the cool-down, which is
    // why both are reset before kind 3 is used again below.
    inventory.Use(3);
    EXPECT_THAT(host.messages, IsEmpty()) << "no level runs";

    // Constructing the level is enough for the inventory to find it running.
    CLevel level;
    inventory.Use(4);
    inventory.Use(0);
    inventory.SetCount(3, 1);
    inventory.ClearCooldowns();
    inventory.Use(3);
    // Only kind 3 has a number filled in, its fraction 0.25 shown as 25, with %% turned into %.
    // The %s and %n stay as plain characters, since treating them as formats would read arguments
    // that do not exist. Kind 4's text is shown unchanged, even its %d.
    EXPECT_THAT(host.messages, ElementsAre("Speed %s%n%d", "text 500", "Shield 25% - %s%n"));
}

TEST_F(CConsumableInventoryTest, DefinitionLookupsFindTheFirstDefinitionOfTheKey) {
    const char* name = "untouched";
    int32_t value = -7;
    // An unknown key must leave both outputs as they were, hence the recognisable starting values.
    inventory.LookupDefinition(42, &name, &value, true);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(value, -7);
    inventory.LookupDefinition(3, &name, &value, true);
    EXPECT_STREQ(name, "first");
    EXPECT_EQ(value, 13);
    inventory.LookupDefinition(3, &name, &value, false);
    EXPECT_STREQ(name, "second");
    EXPECT_EQ(value, 23);
    // value2 is three times the kind, so 12 for kind 4; an unknown key gives 0.
    EXPECT_EQ(inventory.GetDefinitionValue(4), 12);
    EXPECT_EQ(inventory.GetDefinitionValue(42), 0);
    inventory.SetDefinitionValue(4, 99);
    EXPECT_EQ(inventory.GetDefinitionValue(4), 99);
    EXPECT_STREQ(inventory.GetDefinitionText6(2), "text 602");
    EXPECT_STREQ(inventory.GetDefinitionText7(2), "text 702");
    EXPECT_EQ(inventory.GetDefinitionText6(42), nullptr);
    EXPECT_FLOAT_EQ(inventory.GetRecordValue3(), 0.25f);
    EXPECT_FLOAT_EQ(inventory.GetRecordValue5(), 5.5f);
    EXPECT_FLOAT_EQ(inventory.GetRecordValue6(), 6.5f);
}

TEST_F(CConsumableInventoryTest, EffectsChangeTheParticipants) {
    session.Start(true, false, 0);
    CGameObject me(1);
    CGameObject other(1);
    // A level starts a session without participants: they join the running level.
    CLevel level;
    AddParticipant(0, me, 120.0f);
    AddParticipant(1, other, 40.0f);
    auto* myPlayer = new PlayerComponent(&me);
    me.AddComponent(myPlayer);
    auto* remote = new RemotePlayerComponent(&other);
    other.AddComponent(remote);
    auto ownedCamera = std::make_unique<CGameCamera>();
    // The reference is taken before the move, which leaves ownedCamera empty.
    CGameCamera& camera = *ownedCamera;
    level.SetCamera(std::move(ownedCamera));
    MpPlayer& mine = session.GetPlayer(0);
    MpPlayer& theirs = session.GetPlayer(1);

    // The participant comes first and the kind second.
    inventory.ApplyEffect(0, 0);
    EXPECT_EQ(me.GetHealth(), 200.0f);
    EXPECT_TRUE(camera.GetHealFlag());
    inventory.ApplyEffect(1, 1);
    EXPECT_FLOAT_EQ(theirs.kind1Value, 2.5f);
    inventory.ApplyEffect(1, 3);
    inventory.ApplyEffect(1, 4);
    inventory.ApplyEffect(1, 5);
    inventory.ApplyEffect(1, 6);
    theirs.kind7Values[0] = 3.0f;
    inventory.ApplyEffect(1, 7);
    // Kinds 3 to 8 use timers 0 to 5, so timer index is kind minus 3. The last is still 0 because
    // kind 8 has not been applied yet.
    EXPECT_THAT(theirs.consumableTimers, ElementsAre(4000, 7000, 8000, 9000, 10000, 0));
    // Kind 7 copies the first of its two values into the second.
    EXPECT_FLOAT_EQ(theirs.kind7Values[1], 3.0f);
    EXPECT_TRUE(remote->IsArmourLookShown());
    inventory.ApplyEffect(0, 7);
    EXPECT_TRUE(myPlayer->IsArmourLookShown()) << "without a remote-player behaviour, the player's";

    // Kind 8 takes 50 health but never goes below 1, so 40 ends at 1 and not at -10.
    inventory.ApplyEffect(1, 8); // 40 health: down to 1
    EXPECT_EQ(other.GetHealth(), 1.0f);
    EXPECT_EQ(theirs.consumableTimers[5], 11000);
    EXPECT_TRUE(remote->IsKind8EffectShown());
    inventory.ApplyEffect(0, 8); // 200 health: 50 less
    EXPECT_EQ(me.GetHealth(), 150.0f);
    EXPECT_EQ(mine.consumableTimers[5], 11000);

    inventory.ApplyEffect(7, 0); // an empty slot: nothing to change
    inventory.ApplyEffect(12, 0);
    inventory.ApplyEffect(1, 9);
}

TEST_F(CConsumableInventoryTest, TheHostAppliesAndSendsWhileAClientAsksTheHost) {
    CGameObject me(1);
    AddParticipant(0, me, 100.0f);
    session.GetPlayer(3).active = true;
    inventory.Load();

    session.Start(false, false, 0); // a client
    inventory.Use(8);
    EXPECT_EQ(inventory.GetCount(8), 0) << "the item is spent";
    EXPECT_EQ(me.GetHealth(), 100.0f) << "nothing changes before the host's message";
    inventory.Use(0);
    // Both requests queue up in one packet, three bytes each in order of use, kind 8 first.
    EXPECT_EQ(session.GetBroadcastPacket(), (std::vector<uint8_t>{162, 0, 8, 161, 0, 0}));
    inventory.Use(4); // applied at once everywhere
    EXPECT_EQ(session.GetPlayer(0).consumableTimers[1], 7000);

    session.Start(true, false, 0); // the host
    // Drops the bytes the client part queued, so the empty broadcast packet checked below speaks
    // for the host's use alone.
    session.ResetOutgoingPacket();
    inventory.SetCount(8, 1);
    inventory.ClearCooldowns();
    inventory.Use(8);
    EXPECT_EQ(me.GetHealth(), 50.0f);
    EXPECT_EQ(session.GetPlayerPacket(3), (std::vector<uint8_t>{162, 0, 8})) << "to every active player";
    EXPECT_EQ(session.GetPlayerPacket(0), (std::vector<uint8_t>{162, 0, 8}));
    // Slot 1 was never made active, so nothing is queued for it.
    EXPECT_THAT(session.GetPlayerPacket(1), IsEmpty());
    EXPECT_THAT(session.GetBroadcastPacket(), IsEmpty());

    // Tracking: a multiplayer game, and an online tournament match.
    COnlineHub lobby;
    lobby.SetTournamentId(5);
    inventory.SetCount(2, 1);
    inventory.Use(2);
    const auto events = TrackedEvents(CConsumableInventory::kTrackUse, 2);
    // Three uses as client, one as host and this one in the tournament. The second number of an
    // event tells the sort of game: 28349 here in multiplayer and 28350 in the tournament, against
    // 31428 in the test without a session.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_THAT(events[0], ElementsAre(32214, 28349));
    EXPECT_THAT(events[4], ElementsAre(28242, 28350));
}

TEST_F(CConsumableInventoryTest, KindTwoRefillsTheLocalPlayersWeapons) {
    inventory.Load();
    CLevel level;
    auto player = std::make_unique<CGameObject>(1);
    // The raw pointer stays valid after the player moves into the level, because only the
    // ownership changes hands.
    auto* component = new RefillCountingPlayer(player.get());
    player->AddComponent(component);
    level.SetPlayer(std::move(player));
    inventory.Use(2);
    EXPECT_EQ(component->refills, 1);
    EXPECT_EQ(inventory.GetCount(2), 0);
}

} // namespace
} // namespace progresstest

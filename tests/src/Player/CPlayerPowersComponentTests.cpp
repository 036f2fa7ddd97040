// The special powers: costs and cooldowns, names, locking, melee hits, the released powers' events, the
// items used and thrown, and the save record.
#include "Data/CDataStream.h"
#include "Events/GameEvents.h"
#include "HUD/CSpriteManager.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Level/ILevelHost.h"
#include "Player/CPlayerPowersComponent.h"
#include "Script/CScriptManager.h"

#include "PowersTestWorld.h"
#include "bkot/TrackingManager.h"

#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace tests {
namespace {

using vantor::core::vector3df;

// Adds nothing to the shared world; it only gives these tests their own suite name. Every test
// starts from a freshly set up player with 50 health, and outside a session the item counts the
// tests read start at zero.
class SpecialPowersTest : public PowersWorldTest {};

// The cost must be strictly less than the health: at 50 health a cost of 50 is refused, while 49
// is paid and leaves 1. Forcing skips that check, but the payment still stops at 1 instead of
// killing the player.
TEST_F(SpecialPowersTest, ACostIsPaidOnlyBelowTheHealthAndNeverTakesTheLastPoint) {
    struct SCase {
        int slot;
        bool force;
        bool freePowers;
        float healthAfter;
        int32_t cooldownAfter;
    };
    const SCase cases[] = {
        {SUPER_JUMP, false, false, 50.0f, 0}, // cost 50 at health 50: refused
        {INVISIBILITY, false, false, 1.0f, 700}, // cost 49: used
        {SLOW, true, false, 1.0f, 0},         // a forced cost of 80 leaves 1
        {INVISIBILITY, false, true, 50.0f, 700}, // free powers in single player: nothing paid
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.slot);
        // Init also clears the cooldowns. Without it the 700 ms left by the second case would make
        // the last one, which uses the same power unforced, fail.
        Powers().Init();
        playerObject->SetHealth(50.0f);
        host.freePowers = c.freePowers;
        MakeIdle();
        Powers().SetSelectedPower(c.slot);
        Powers().ActivatePower(c.force);
        EXPECT_FLOAT_EQ(playerObject->GetHealth(), c.healthAfter);
        EXPECT_FALSE(playerObject->IsDead());
        EXPECT_EQ(Powers().GetCooldown(c.slot), c.cooldownAfter);
    }
    host.freePowers = false;
    // The counter was set by the last case and no update has run since, so it still holds its full
    // starting value.
    EXPECT_EQ(component->GetInvisibilityCounter(), 3000);
}

// Keeps the time-scale record the level host is given.
class TimeScaleHost : public ILevelHost {
public:
    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    bool IsTopStateOfKind(int32_t) const override { return false; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override { return false; }
    STimeScale GetTimeScale() const override { return scale; }
    void SetTimeScale(const STimeScale& value) override { scale = value; }

    STimeScale scale;
};

TEST_F(SpecialPowersTest, SlowMotionEasesFromTheCurrentScaleToThePowersValueForever) {
    TimeScaleHost levelHost;
    // The level host is a local object, so the pointer is cleared again before the checks. The
    // stored record remains readable through the object itself.
    SetLevelHost(&levelHost);
    // The easing must start from this value, reported by the game host, and not from the scale
    // kept in the level host.
    host.bulletTime = 0.75f;
    MakeIdle();
    Powers().SetSelectedPower(SLOW);
    // Forced, because slow motion costs 80 and the player has only 50 health.
    Powers().ActivatePower(true);
    SetLevelHost(nullptr);
    EXPECT_FLOAT_EQ(levelHost.scale.start, 0.75f);
    EXPECT_FLOAT_EQ(levelHost.scale.target, 0.25f);
    // INT_MAX is how "forever" is expressed: the time left is so large that it does not end by
    // itself in play.
    EXPECT_EQ(levelHost.scale.bulletTimeLeftMs, INT_MAX);
}

TEST_F(SpecialPowersTest, ACoolingPowerIsRefusedUnlessForcedAndReadyOnceItsTimePassed) {
    MakeIdle();
    Powers().SetSelectedPower(INVISIBILITY);
    // 100 health pays for two uses at 49 each: 100, 51, 2. At the refused attempt in between 51
    // would still cover the cost, so only the cooldown can be the reason.
    playerObject->SetHealth(100.0f);
    Powers().ActivatePower(false);
    EXPECT_FLOAT_EQ(playerObject->GetHealth(), 51.0f);
    EXPECT_FALSE(Powers().IsPowerReady(INVISIBILITY));
    Powers().ActivatePower(false);
    EXPECT_FLOAT_EQ(playerObject->GetHealth(), 51.0f) << "still cooling down";
    // The cooldown is 700 ms. After 699 one millisecond is left and the power is still refused,
    // and the next one makes it ready, which pins the boundary exactly.
    Powers().Update(699);
    EXPECT_FALSE(Powers().IsPowerReady(INVISIBILITY));
    Powers().Update(1);
    EXPECT_TRUE(Powers().IsPowerReady(INVISIBILITY));
    Powers().ActivatePower(false);
    EXPECT_FLOAT_EQ(playerObject->GetHealth(), 2.0f);
}

TEST_F(SpecialPowersTest, NamesFindTheirEntriesWithoutRegardToCase) {
    struct SCase {
        const char* name;
        bool powers;
        int expected;
    };
    // The flag chooses which table is searched, powers or items. A name that exists only in the
    // other table gives -1, just like an unknown one, so "grenade" is not found among the powers
    // nor "melee" among the items.
    const SCase cases[] = {{"Grenade", false, 0}, {"MINE", false, 1},  {"lift", true, LIFT},
                           {"grenade", true, -1}, {"melee", false, -1}, {"Repel", true, REPEL},
                           {"nothing", true, -1}, {"paralyze", true, -1}};
    for (const SCase& c : cases) {
        EXPECT_EQ(Powers().FindPowerByName(c.name, c.powers), c.expected) << c.name;
    }
    EXPECT_EQ(Powers().FindPowerByName(nullptr, true), -1);
    EXPECT_EQ(Powers().GetItemEntryCount(), 4);
    EXPECT_EQ(Powers().GetPowerEntryCount(), 6);
    EXPECT_EQ(Powers().GetPowerType(LIFT), CSpecialPowersComponent::kPowerLift);
    // There are six power entries, so 6 is the first index past the end and must give -1 instead
    // of reading beyond the table.
    EXPECT_EQ(Powers().GetPowerType(6), -1);
}

TEST_F(SpecialPowersTest, LockingTheSelectedPowerMovesTheSelectionOnlyToAnUnlockedOne) {
    Powers().SelectPower(LIFT);
    EXPECT_EQ(Powers().GetSelectedPower(), SLOW) << "lift is locked";
    // This host switch opens all powers without touching their own locks, so lift can be selected
    // although it was never unlocked.
    host.allPowers = true;
    Powers().SelectPower(LIFT);
    EXPECT_EQ(Powers().GetSelectedPower(), LIFT);
    host.allPowers = false;

    Powers().SetSelectedPower(REPEL);
    // Lift is still locked from the start, so after this loop repel is the only unlocked power.
    for (int slot : {SLOW, SUPER_JUMP, INVISIBILITY, MELEE}) {
        Powers().LockPower(slot);
    }
    Powers().LockPower(REPEL);
    // With nothing to move to, the selection stays on the power just locked instead of becoming
    // -1.
    EXPECT_EQ(Powers().GetSelectedPower(), REPEL) << "no other power is unlocked";
    Powers().UnlockPower(MELEE);
    Powers().UnlockPower(REPEL);
    // Now melee is unlocked as well, so locking repel has somewhere to go.
    Powers().LockPower(REPEL);
    EXPECT_EQ(Powers().GetSelectedPower(), MELEE);
}

TEST_F(SpecialPowersTest, ScriptsSelectAndLockPowersByNameWhateverTheCase) {
    CScriptManager* scripts = CScriptManager::GetInstance();
    ASSERT_NE(scripts, nullptr);
    // The chunk is run and not merely loaded, as the checks on the powers show. The assertion sits
    // in a lambda, so a script error fails the test but leaves only the lambda, and the lines
    // after the call still run.
    const auto run = [scripts](const std::string& text) {
        ASSERT_EQ(scripts->LoadChunk(text.data(), text.size(), "test", true), 0) << text;
    };
    // The unknown name must be ignored without a script error, since run expects 0 for the whole
    // chunk.
    run("UseSpecialPower('LIFT') UseSpecialPower('nothing')");
    EXPECT_EQ(Powers().GetSelectedPower(), SLOW) << "a locked power is not selected";
    run("UnlockSpecialPower('Lift') UseSpecialPower('lIfT')");
    EXPECT_EQ(Powers().GetSelectedPower(), LIFT);
    // Slow goes first so that it is no longer a candidate when the selected lift is locked. The
    // search then lands on the next slot, super jump.
    run("LockSpecialPower('SLOW') LockSpecialPower('lift')");
    EXPECT_FALSE(Powers().IsPowerUnlocked(SLOW));
    EXPECT_EQ(Powers().GetSelectedPower(), SUPER_JUMP) << "the first power left unlocked";
    // Neither call may raise a script error: one names an item, the other passes no argument at
    // all.
    run("LockSpecialPower('grenade') LockSpecialPower()");
    EXPECT_TRUE(Powers().IsPowerUnlocked(SUPER_JUMP)) << "an item or no name locks nothing";
}

TEST_F(SpecialPowersTest, EachMeleeActionPaysOnceAndHitsAFixedAmountOfEnemiesInReach) {
    // The three differ in one respect each: the enemy is in reach, the friendly is closer but on
    // the player's team, and the far one is on the enemy's team but out of reach.
    CGameObject& enemy = Bystander(2, {2.0f, 0.0f, 0.0f});
    CGameObject& friendly = Bystander(1, {1.0f, 0.0f, 0.0f});
    CGameObject& far = Bystander(2, {3.5f, 0.0f, 0.0f});
    MakeIdle();
    const float hit = 300.0f * 0.033f;
    for (const int frameMs : {16, 50}) {
        SCOPED_TRACE(frameMs);
        const float before = playerObject->GetHealth();
        const float enemyBefore = enemy.GetHealth();
        Powers().QuickMelee();
        // The hits are called directly, without the animation event that normally leads to them.
        // Two hits follow one action, so a cost charged per hit would show up as 10 instead of 5.
        Powers().MeleeHit();
        Powers().MeleeHit();
        EXPECT_FLOAT_EQ(playerObject->GetHealth(), before - 5.0f) << "one cost per action";
        EXPECT_NEAR(enemy.GetHealth(), enemyBefore - 2.0f * hit, 1e-3f);
        Powers().Update(frameMs);
        // Waits out the cooldown so the next pass can pay for an action of its own.
        Powers().Update(500);
    }
    EXPECT_FLOAT_EQ(friendly.GetHealth(), 100.0f);
    EXPECT_FLOAT_EQ(far.GetHealth(), 100.0f);
    // While it cools down the quick melee does not start a new action.
    Powers().QuickMelee();
    Powers().MeleeHit();
    Powers().QuickMelee();
    Powers().MeleeHit();
    // The loop took 50 to 40, and the first quick melee here pays 5 more. The second falls into
    // the cooldown and pays nothing, hence 35 and not 30.
    EXPECT_FLOAT_EQ(playerObject->GetHealth(), 35.0f);
    // This fixture keeps no list of bystanders, so the test itself takes them out of their zone
    // before the world is taken down.
    friendly.SetZone(nullptr);
    enemy.SetZone(nullptr);
    far.SetZone(nullptr);
}

TEST_F(SpecialPowersTest, RepelAndLiftPostTheirEventsAtTheRelease) {
    EventLog heard;
    global.AddReceiver(EVENT_REPEL, &heard);
    global.AddReceiver(EVENT_POWER_LIFT, &heard);
    global.Update();
    Powers().SetSelectedPower(REPEL);
    // True releases the selected power, false the selected item. Calling it directly skips the
    // activation, so neither cost nor cooldown plays a part here.
    Powers().ReleaseThrow(true);
    Powers().UnlockPower(LIFT);
    Powers().SetSelectedPower(LIFT);
    Powers().ReleaseThrow(true);
    global.Update();
    // The whole list is compared, so a missing, doubled or swapped event fails as well.
    ASSERT_EQ(heard.ids, (std::vector<int32_t>{EVENT_REPEL, EVENT_POWER_LIFT}));
    EXPECT_EQ(heard.As<EvRepel>(0).playerIndex, 0);
    EXPECT_EQ(heard.As<EvPowerLift>(1).player, playerObject->GetHandle().ToNumber());
    // What pushed objects read: the repel entry's strength, when enabled.
    float strength = 0.0f;
    EXPECT_TRUE(Powers().GetPowerAmount(REPEL, true, &strength));
    EXPECT_FLOAT_EQ(strength, 7.5f);
    // With the flag off, and for an index past the last power, the call reports false, so callers
    // must look at the result before they use the strength.
    EXPECT_FALSE(Powers().GetPowerAmount(REPEL, false, &strength));
    EXPECT_FALSE(Powers().GetPowerAmount(6, true, &strength));
    global.RemoveReceiver(EVENT_REPEL, &heard);
    global.RemoveReceiver(EVENT_POWER_LIFT, &heard);
    global.Update();
}

TEST_F(SpecialPowersTest, AThrownGrenadeComesFromItsPoolAtThePlayerAndIsReported) {
    // The tracker is not passed to anyone: constructing it is enough for the powers to report to
    // it, so it has to exist before the item is used.
    bkot::TrackingManager tracker;
    playerObject->SetPosition({4.0f, 5.0f, 6.0f});
    Powers().AddItems(Slot(CSpecialPowersComponent::kItemGrenade), 2);
    Powers().SelectItem(Slot(CSpecialPowersComponent::kItemGrenade));
    MakeIdle();
    EXPECT_TRUE(Powers().CanUse(false));
    Powers().UseSelectedItem();
    // The report is already queued when the item is used, before the grenade has left the hand in
    // ReleaseThrow.
    ASSERT_EQ(tracker.GetQueuedEvents().size(), 1u);
    const bkot::TrackingManager::Event& event = tracker.GetQueuedEvents()[0];
    EXPECT_EQ(event.type, 31427);
    EXPECT_EQ(event.values[0], 28699);
    EXPECT_EQ(event.values[1], 31428);

    Powers().ReleaseThrow(false);
    // Use and release together take one grenade of the two, not one each.
    EXPECT_EQ(Count(CSpecialPowersComponent::kItemGrenade), 1);
    CGameObject* thrown = nullptr;
    for (const auto& pool : level.GetObjectPools()) {
        // The pool is recognised by its template and by having exactly one object in use. That
        // object is then the pool's first, index 0.
        if (pool.pool != nullptr && pool.pool->GetTemplateId() == kGrenadeTemplate && pool.pool->GetInUseCount() == 1) {
            thrown = pool.pool->GetObject(0);
        }
    }
    ASSERT_NE(thrown, nullptr);
    // The odd position set at the start shows that the grenade takes the player's place and is not
    // left at a default one.
    EXPECT_EQ(thrown->GetPosition(), vector3df(4.0f, 5.0f, 6.0f));
    // The mine entry has no object: its release changes nothing.
    Powers().AddItems(Slot(CSpecialPowersComponent::kItemMine), 1);
    Powers().SelectItem(Slot(CSpecialPowersComponent::kItemMine));
    Powers().ReleaseThrow(false);
    // Having no object to throw, the release must not take the mine from the count either.
    EXPECT_EQ(Count(CSpecialPowersComponent::kItemMine), 1);
}

// Two things have to come together, the item release event and a selected mine. The first two
// attempts each lack one of them. No mine is added to the count, so the detonator does not depend
// on it.
TEST_F(SpecialPowersTest, TheDetonatorShowsOnceAMineLeavesTheHand) {
    auto* states = static_cast<CStatesSetComponent*>(
        Weapons().GetCurrentWeapon()->GetOwner()->GetComponent(COMPONENT_STATE_SET));
    ASSERT_NE(states, nullptr);
    Powers().SelectItem(Slot(CSpecialPowersComponent::kItemGrenade));
    states->TellTrackEvent(CWeaponComponent::kEventReleaseItem, 0, 0);
    EXPECT_FALSE(level.IsDetonatorVisible()) << "a grenade";
    Powers().SelectItem(Slot(CSpecialPowersComponent::kItemMine));
    states->TellTrackEvent(CWeaponComponent::kEventReleasePower, 0, 0);
    EXPECT_FALSE(level.IsDetonatorVisible()) << "a power's release";
    states->TellTrackEvent(CWeaponComponent::kEventReleaseItem, 0, 0);
    EXPECT_TRUE(level.IsDetonatorVisible());
}

TEST_F(SpecialPowersTest, ItemSlotsShowTheirSpritesAndGiveThemBack) {
    WriteData(kGrenadeSprite, tools::WriteSpriteSheet(tools::SpriteSheet())); // a sheet without images
    CSpriteManager sprites;
    // Init runs twice because each run loads the sprites anew. If it did not give the first load
    // back, the sheet would remain held after its slot had moved on.
    Powers().Init();
    Powers().Init();
    EXPECT_NE(Powers().GetItemSprite(Slot(CSpecialPowersComponent::kItemGrenade)), nullptr);
    EXPECT_EQ(sprites.IndexOf(kGrenadeSprite), 0) << "a second Init gives the first load back, then loads again";
    for (const int32_t type : {CSpecialPowersComponent::kItemMine, CSpecialPowersComponent::kItemHealthKit}) {
        EXPECT_EQ(Powers().GetItemSprite(Slot(type)), nullptr) << "a file that cannot be read, or none";
    }
    // Indices outside the item slots give null and are not used to read the table.
    EXPECT_EQ(Powers().GetItemSprite(-1), nullptr);
    EXPECT_EQ(Powers().GetItemSprite(9), nullptr);
}

// A client session whose local participant is 3.
class PowersClientSession : public GameMpManager {
public:
    // The transport is created as a client. The sessions in this suite take effect by being
    // constructed, without being handed to the powers.
    PowersClientSession() {
        m_transport = std::make_unique<Comms>(false);
        m_myPlayerId = 3;
    }
};

TEST_F(SpecialPowersTest, ASessionHearsTheItemsRepelAndQuickMeleeOfTheLocalPlayer) {
    PowersClientSession session;
    struct SCase {
        int32_t item;
        std::vector<uint8_t> sent;
    };
    const SCase cases[] = {
        {CSpecialPowersComponent::kItemHealthKit, {49, 3, 6, 52, 3}},
        {CSpecialPowersComponent::kItemGrenade, {49, 3, 17}},
        {CSpecialPowersComponent::kItemCure, {49, 3, 19, 162, 3, 9}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.item);
        // The outgoing packet keeps growing with each send, so it is emptied first and each case
        // compares only its own bytes.
        session.ResetOutgoingPacket();
        Powers().AddItems(Slot(c.item), 1);
        Powers().SelectItem(Slot(c.item));
        MakeIdle();
        Powers().UseSelectedItem();
        EXPECT_EQ(session.GetBroadcastPacket(), c.sent);
    }
    session.ResetOutgoingPacket();
    Powers().SetSelectedPower(REPEL);
    // Nothing is reset between the release and the quick melee, so one packet holds what both
    // sent, in the order of the calls. Comparing the full bytes also catches anything sent twice.
    Powers().ReleaseThrow(true);
    Powers().QuickMelee();
    EXPECT_EQ(session.GetBroadcastPacket(), (std::vector<uint8_t>{101, 3, 49, 3, 7}));
}

// Grenades and mines used alone are reported with their kind; other items and any use in a session are not.
TEST_F(SpecialPowersTest, OnlyGrenadesAndMinesUsedAloneAreTracked) {
    struct SCase {
        int32_t item;
        bool inSession;
        std::vector<int32_t> values; // empty: nothing reported
    };
    const SCase cases[] = {
        {CSpecialPowersComponent::kItemGrenade, false, {28699, 31428}},
        {CSpecialPowersComponent::kItemMine, false, {28700, 31428}},
        {CSpecialPowersComponent::kItemHealthKit, false, {}},
        {CSpecialPowersComponent::kItemMine, true, {}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << (c.inSession ? " in a session" : " alone"));
        // A new tracker for each case starts with an empty queue, so an earlier report cannot be
        // mistaken for this one.
        bkot::TrackingManager tracker;
        // Stays null in the cases played alone. Where it is created, the session ends with the
        // pass, so the next case is not affected by it.
        std::unique_ptr<PowersClientSession> session;
        if (c.inSession) {
            session = std::make_unique<PowersClientSession>();
        }
        Powers().AddItems(Slot(c.item), 1);
        Powers().SelectItem(Slot(c.item));
        MakeIdle();
        Powers().UseSelectedItem();
        const auto& queued = tracker.GetQueuedEvents();
        if (c.values.empty()) {
            EXPECT_TRUE(queued.empty());
            continue;
        }
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].type, 31427);
        // Three values are compared: the two from the table, and a third that must be 0.
        EXPECT_EQ(std::vector<int32_t>(queued[0].values, queued[0].values + 3),
                  (std::vector<int32_t>{c.values[0], c.values[1], 0}));
    }
}

TEST_F(SpecialPowersTest, TheHealthKitHealsFullyOnlyWhileOneIsLeft) {
    MakeIdle();
    Powers().SelectItem(Slot(CSpecialPowersComponent::kItemHealthKit));
    // The count is zero, and that alone forbids the use, since the player is idle and not at full
    // health.
    EXPECT_FALSE(Powers().CanUse(false));
    // Using it regardless must be harmless: UseSelectedItem has to respect the empty count even if
    // the caller did not ask CanUse.
    Powers().UseSelectedItem();
    EXPECT_FLOAT_EQ(playerObject->GetHealth(), 50.0f);
    Powers().AddItems(Slot(CSpecialPowersComponent::kItemHealthKit), 1);
    Powers().UseSelectedItem();
    // The kit fills the health from 50 to 100 and is used up at once, without a separate release.
    EXPECT_FLOAT_EQ(playerObject->GetHealth(), 100.0f);
    EXPECT_EQ(Count(CSpecialPowersComponent::kItemHealthKit), 0);
}

TEST_F(SpecialPowersTest, AnUnlimitedItemStaysUnlimitedUnderItsFactor) {
    const int cure = Slot(CSpecialPowersComponent::kItemCure);
    Powers().SetItemCountFactor(cure, 2.5f);
    // -1 marks an unlimited item, so the factor must leave it alone. Multiplied by 2.5 it would
    // turn into a meaningless negative limit.
    EXPECT_EQ(Powers().GetItemMaxCount(cure), -1);
    EXPECT_EQ(Powers().AddItems(cure, 5), 5);
    // The second call returns 5 as well, not a running total of 10.
    EXPECT_EQ(Powers().AddItems(cure, 5), 5);
    const int grenades = Slot(CSpecialPowersComponent::kItemGrenade);
    Powers().SetItemCountFactor(grenades, 2.5f);
    // The grenade's limit is 3, and 3 * 2.5 = 7.5 drops its fraction to become 7.
    EXPECT_EQ(Powers().GetItemMaxCount(grenades), 7);
}

TEST_F(SpecialPowersTest, TheSaveRecordRoundTripsAndAnotherItemCountIsReadAsStored) {
    // Each part of the state is moved away from what Init sets up, so that a value lost in the
    // record cannot pass unnoticed.
    Powers().AddItems(Slot(CSpecialPowersComponent::kItemGrenade), 2);
    Powers().SetItemCountFactor(1, 1.5f);
    Powers().UnlockPower(LIFT);
    Powers().LockPower(SUPER_JUMP);
    Powers().SetSelectedPower(REPEL);
    Powers().SelectItem(3);
    CDataStream out(64);
    Powers().SaveState(out);
    std::vector<char> bytes(out.GetData(), out.GetData() + out.GetSize());
    // 4 counts, 4 factors, 6 powers, selections.
    ASSERT_EQ(bytes.size(), 4u + 16u + 16u + 6u * 5u + 8u);
    const std::vector<char> head(bytes.begin(), bytes.begin() + 8);
    // Integers are stored with the highest byte first: the item count 4, then the 2 grenades in
    // slot 0.
    EXPECT_EQ(head, (std::vector<char>{0, 0, 0, 4, 0, 0, 0, 2}));

    // Puts the initial state back, so the values checked below can only come from the record.
    Powers().Init();
    CDataStream in(bytes.data(), static_cast<int>(bytes.size()), false);
    Powers().LoadState(in);
    // Ending exactly at the size shows that loading reads back as much as saving wrote.
    EXPECT_EQ(in.GetPosition(), in.GetSize());
    EXPECT_EQ(Count(CSpecialPowersComponent::kItemGrenade), 2);
    // The limit is not stored, only its factor: the mine's 2 times 1.5 gives 3.
    EXPECT_EQ(Powers().GetItemMaxCount(1), 3);
    EXPECT_TRUE(Powers().IsPowerUnlocked(LIFT));
    EXPECT_FALSE(Powers().IsPowerUnlocked(SUPER_JUMP));
    EXPECT_EQ(Powers().GetSelectedPower(), REPEL);
    EXPECT_EQ(Powers().GetSelectedItem(), 3);

    // A record of two item counts: both read, then their two factors, the powers and the selection.
    CDataStream other(64);
    other.WriteInt(2);
    other.WriteInt(1);
    other.WriteInt(2);
    other.WriteFloat(1.0f);
    other.WriteFloat(1.0f);
    for (int i = 0; i < 6; ++i) {
        other.WriteInt(i);
        other.WriteBool(true);
    }
    other.WriteInt(MELEE);
    other.WriteInt(1);
    Powers().Init();
    std::vector<char> otherBytes(other.GetData(), other.GetData() + other.GetSize());
    CDataStream otherIn(otherBytes.data(), static_cast<int>(otherBytes.size()), false);
    Powers().LoadState(otherIn);
    // Loading has to go by the count in the record and not by the four items of the data. Reading
    // four counts and four factors would take 16 bytes too many and run past the end.
    EXPECT_FALSE(otherIn.HasOverrun());
    EXPECT_EQ(Powers().GetItemCount(1), 2);
    EXPECT_EQ(Powers().GetSelectedPower(), MELEE);
    EXPECT_EQ(Powers().GetSelectedItem(), 1);

    // A record cut short stops at its end and keeps the selection.
    Powers().Init();
    // 30 bytes cover the item count, the four counts, two factors and half of the third. The
    // powers and both selections are missing, so the selected power must stay as Init left it.
    CDataStream shortIn(bytes.data(), 30, false);
    Powers().LoadState(shortIn);
    EXPECT_EQ(Powers().GetSelectedPower(), SLOW);
    EXPECT_LE(shortIn.GetPosition(), shortIn.GetSize());
}

// A session's loadout picks the selected item by its perks in the order 13, 1, 6, 16, 19, 2: with perks 6 and
// 1 held, perk 1's grenade wins; a perk without an item of its type selects nothing; outside a session, or
// without a loadout, nothing changes.
TEST_F(SpecialPowersTest, TheLoadoutsFirstPerkInOrderChoosesTheItem) {
    auto* loadout = new CMPLoadoutComponent(playerObject);
    playerObject->AddComponent(loadout);
    // The perks are put in against their priority, 6 before 1, so a search that went by loadout
    // position would pick the wrong item.
    loadout->SetPerk(0, 6);
    loadout->SetPerk(1, 1);
    const int mine = Slot(CSpecialPowersComponent::kItemMine);
    Powers().SelectItem(mine);
    component->ApplyMpLoadoutPowers();
    EXPECT_EQ(Powers().GetSelectedItem(), mine) << "no session";

    // From this line on a session exists, and the same call that changed nothing above now moves
    // the selection.
    PowersClientSession session;
    component->ApplyMpLoadoutPowers();
    EXPECT_EQ(Powers().GetSelectedItem(), Powers().FindPower(CSpecialPowersComponent::kItemGrenade, false));
    EXPECT_FALSE(component->IsJetpackSoundOn()) << "no jetpack in the loadout";

    // Perk 13 comes first but the powers have no item of its type: nothing is selected.
    loadout->SetPerk(0, 13);
    Powers().SelectItem(mine);
    component->ApplyMpLoadoutPowers();
    // Here the earlier selection is kept. This differs from Init in a session, where a loadout
    // item type without a slot sets the selection to -1.
    EXPECT_EQ(Powers().GetSelectedItem(), mine);
}

} // namespace
} // namespace tests

// The weapon manager's switching, on the weapons' real state sets: a switch waits for the put-away, passes
// unusable weapons over along the weapon order, ends on every ring, swaps an empty weapon for a loaded one,
// and follows giving and taking weapons.
#include "Player/CWeaponManager.h"

#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/CLevelWeaponHud.h"

#include "WeaponManagerTestWorld.h"
#include "tests/src/Level/RecordingLevelUi.h"
#include "tools/bdae/MeshDatabase.h"

#include "vantor/scene/CSceneManager.h"

#include <gtest/gtest.h>

namespace {

// Runs the manager's weapon changes from request to drawn weapon and checks which weapon ends up
// in hand, what is visible and what the level and its weapon display are told. MakeFour comes
// first and leaves a settled manager. From there a test either requests a switch, which stays
// pending until frames have carried out the put-away and the draw, or calls SwitchTo, which
// changes the weapon at once. The library keeps all four weapons even when a test lists fewer, so
// weapons outside the list can be tried too. Requests and availability go by inventory index,
// while records and slots name weapon ids.
class WeaponSwitchTest : public tests::WeaponManagerWorldTest {
protected:
    // Weapons 10, 20, 30 and 40 in the weapon list in that order (the ring 10 -> 20 -> 30 -> 40 -> 10), four
    // slots; all owned, 10 drawn at start.
    void MakeFour(std::vector<CContainerWeapons_> records = {}, std::map<int32_t, CComponentWeapon> weapons = {}) {
        // Only the manager's list changes with the records; a test that leaves 40 out still has it
        // among the weapons of the library.
        if (records.empty()) {
            records = {Record(10, true, true), Record(20, true), Record(30, true), Record(40, true)};
        }
        if (weapons.empty()) {
            weapons = {{10, Weapon("a")}, {20, Weapon("b")}, {30, Weapon("c")}, {40, Weapon("d")}};
        }
        // One slot for each record, so slot numbers run from 0 to the record count less one.
        BuildLibrary(weapons, Data(records, static_cast<int32_t>(records.size())));
        MakeManager();
        // Without a start weapon the current index is -1, and this call then shows nothing.
        manager->SwitchTo(manager->GetCurrentIndex());
        // Lets the draw pass, so that tests begin with a weapon ready to use.
        Frame(200);
    }
    bool Shown(int32_t id) { return WeaponOf(id).IsRootVisible(); }
};

// A switch tells the level of the weapon in hand: the controls follow what it has (sights and a shot, one fire
// mode) and the weapon buttons mark it; putting the old one away drops the level's lock-on.
TEST_F(WeaponSwitchTest, TheLevelHearsOfTheWeaponInHand) {
    // The level takes over the recorder, so the test keeps a plain reference to it, valid only
    // until the level's UI is replaced at the end.
    auto recorder = std::make_unique<leveltest::RecordingLevelUi>();
    leveltest::RecordingLevelUi& ui = *recorder;
    level.SetUi(std::move(recorder));
    MakeFour();
    // Building the manager may already have set controls; clearing them leaves only what the
    // switch itself reports.
    ui.controls.fill(false);
    // Gives the level a lock-on to lose; without it the check after the switch would hold
    // trivially.
    level.SetLockOnTarget(nullptr, {1.0f, 2.0f, 3.0f}, 0.0f);
    manager->RequestSwitch(IndexOf(20), 0);
    RunSwitch();
    ASSERT_EQ(manager->GetCurrentWeaponId(), 20);
    EXPECT_TRUE(ui.Control(ILevelUi::CONTROL_IRON_SIGHT));
    EXPECT_TRUE(ui.Control(ILevelUi::CONTROL_SHOOT));
    EXPECT_FALSE(ui.Control(ILevelUi::CONTROL_SHOOT_SECOND));
    EXPECT_FALSE(ui.Control(ILevelUi::CONTROL_MOVE)) << "untouched";
    EXPECT_TRUE(Hud().IsIronSightControlEnabled());
    EXPECT_FALSE(Hud().IsShootSecondControlEnabled());
    EXPECT_EQ(Hud().GetCurrentWeapon(), IndexOf(20));
    EXPECT_FALSE(level.HasLockOnTarget());
    // The weapons' holder is no player object: the weapon buttons take no presses.
    EXPECT_FALSE(Hud().IsWeaponSelectorEnabled());
    level.SetUi(nullptr);
}

TEST_F(WeaponSwitchTest, ASwitchWaitsForTheReloadThenPutsAwayWithOneSoundAndDrawsTheNewWeapon) {
    MakeFour();
    WeaponOf(10).EmptyClip(0);
    WeaponOf(10).Reload();
    // State 15 is the reload, which the request below has to wait out.
    ASSERT_EQ(WeaponOf(10).GetStateId(), 15);
    manager->RequestSwitch(IndexOf(20), 0);
    // 400 ms of frames with the request pending: the reload goes on, and neither the sound nor the
    // weapon in hand may change yet.
    for (int t = 0; t < 400; t += 10) {
        Frame(10);
    }
    EXPECT_EQ(sound.Count(kSwitchSound), 0) << "the reload is not one of the put-away states";
    EXPECT_EQ(manager->GetCurrentWeaponId(), 10);
    // At 550 ms in total the reload is over and the put-away has begun, but 20 is not drawn yet.
    for (int t = 0; t < 150; t += 10) {
        Frame(10);
    }
    EXPECT_EQ(WeaponOf(10).GetClip(0), 10) << "the reload finished";
    EXPECT_EQ(WeaponOf(10).GetStateId(), 9) << "GetDown";
    EXPECT_EQ(sound.Count(kSwitchSound), 1);
    EXPECT_EQ(Hud().GetLockOnClears(), 1);
    RunSwitch();
    EXPECT_EQ(sound.Count(kSwitchSound), 1) << "once";
    EXPECT_EQ(manager->GetCurrentWeaponId(), 20);
    EXPECT_EQ(manager->GetPreviousIndex(), IndexOf(10));
    // The switch counts as done once the new weapon is in hand, while its draw is still playing.
    EXPECT_EQ(WeaponOf(20).GetStateId(), 8) << "GetUp";
    EXPECT_TRUE(Shown(20));
    EXPECT_FALSE(Shown(10));
    EXPECT_EQ(Hud().GetCurrentWeapon(), IndexOf(20));
}

// The weapon objects are in no zone: the manager's own frame is what advances their animations.
TEST_F(WeaponSwitchTest, TheManagersFrameAloneAdvancesTheWeaponObjects) {
    MakeFour();
    WeaponOf(10).EmptyClip(0);
    WeaponOf(10).Reload();
    vantor::core::vector3df target;
    int turn = 0;
    // Nine updates of 50 ms make 450 ms, just past the refill event at 400 ms. Update is called
    // directly, so nothing the fixture's own frame does can help the animation along.
    for (int t = 0; t < 450; t += 50) {
        manager->Update(50, {}, vantor::core::quaternion(), target, turn, false);
    }
    EXPECT_EQ(WeaponOf(10).GetClip(0), 10) << "the reload's refill event at 400 ms came";
    manager->RequestSwitch(IndexOf(20), 0);
    // The limit of 1000 ms ends the loop if the switch never completes; the check after it then
    // reports the failure.
    for (int t = 0; t < 1000 && manager->IsSwitchPending(); t += 50) {
        manager->Update(50, {}, vantor::core::quaternion(), target, turn, false);
    }
    EXPECT_FALSE(manager->IsSwitchPending());
    EXPECT_EQ(manager->GetCurrentWeaponId(), 20);
}

TEST_F(WeaponSwitchTest, ARequestForTheCurrentWeaponRetargetsOnlyAPendingSwitch) {
    MakeFour();
    manager->RequestSwitch(IndexOf(10), 0);
    EXPECT_FALSE(manager->IsSwitchPending());
    manager->RequestSwitch(IndexOf(20), 0);
    // With 20 pending, the request for the weapon in hand is not ignored: it replaces the target
    // and leaves the switch running.
    manager->RequestSwitch(IndexOf(10), 0);
    EXPECT_TRUE(manager->IsSwitchPending());
    RunSwitch();
    EXPECT_EQ(manager->GetCurrentWeaponId(), 10) << "put away and drawn again";
    EXPECT_EQ(sound.Count(kSwitchSound), 1);
    EXPECT_TRUE(Shown(10));
}

TEST_F(WeaponSwitchTest, AnEmptyTargetIsPassedOverAlongTheChainOfTheDirection) {
    struct SCase {
        int direction;
        int32_t expected;
    };
    // With 30 empty, directions 0 and -1 walk on along the ring to 40, and direction 1 walks back
    // to 20.
    for (const SCase test : {SCase{0, 40}, SCase{-1, 40}, SCase{1, 20}}) {
        // Built anew for each case, because the round before left another weapon in hand.
        MakeFour();
        Empty(30);
        manager->RequestSwitch(IndexOf(30), test.direction);
        RunSwitch();
        EXPECT_EQ(manager->GetCurrentWeaponId(), test.expected) << test.direction;
        EXPECT_TRUE(Shown(test.expected));
    }
}

TEST_F(WeaponSwitchTest, WhenNothingElseCanBeUsedTheWalkComesBackToThePreviousWeapon) {
    MakeFour();
    Empty(20);
    Empty(30);
    Empty(40);
    // The walk goes 30, 40, 10: the first two are empty, and 10 is both loaded and the weapon just
    // put away.
    manager->RequestSwitch(IndexOf(30), 0);
    RunSwitch();
    EXPECT_EQ(manager->GetCurrentWeaponId(), 10);
    EXPECT_TRUE(Shown(10));
}

// Rings on which the walks of the weapon order would never end without their bound: the ring of the data's
// weapon list [10, 20, 30, 20] leads from 30 to 20 and then between 20 and 10 only; a weapon outside the
// list has no ring; without a start weapon there is no previous weapon to come back to.
TEST_F(WeaponSwitchTest, EveryWalkEndsOnTheRingsThatDoNotClose) {
    // 30 -> 20 -> 10 -> 20 -> 10 ...
    MakeFour({Record(10, true), Record(20, true), Record(30, true, true), Record(20, true)});
    ASSERT_EQ(manager->GetCurrentWeaponId(), 30);
    Empty(10);
    Empty(20);
    // Selecting finds nothing usable in either direction, so it answers with the weapon in hand
    // and requests nothing.
    EXPECT_EQ(manager->SelectNext(false), IndexOf(30));
    EXPECT_EQ(manager->SelectPrevious(false), IndexOf(30));
    EXPECT_FALSE(manager->IsSwitchPending());
    // A direct request for an empty weapon still goes through a switch, which has to find its own
    // way back to 30.
    manager->RequestSwitch(IndexOf(20), 0);
    RunSwitch();
    EXPECT_EQ(manager->GetCurrentWeaponId(), 30) << "back to the previous weapon";
    EXPECT_TRUE(Shown(30));

    // 40 is no weapon of the list: it has no object, and no ring to walk on.
    MakeFour({Record(10, true, true), Record(20, true), Record(30, true)});
    manager->SetWeaponAvailable(IndexOf(40), true);
    // A weapon can be owned and still have a null object, so code that goes through the inventory
    // must check for it.
    EXPECT_EQ(manager->GetInventory()[Index(40)].object, nullptr);
    manager->RequestSwitch(IndexOf(40), 0);
    RunSwitch();
    EXPECT_EQ(manager->GetCurrentWeaponId(), 10);
    // Unlike the request above, which ended on 10, SwitchTo accepts the index of a weapon without
    // an object.
    manager->SwitchTo(IndexOf(40));
    EXPECT_EQ(manager->SelectNext(false), IndexOf(40)) << "a walk from a weapon off the ring ends at once";

    // No start weapon: nothing in hand, and every weapon of the ring empty.
    MakeFour({Record(10, true), Record(20, true), Record(30, true), Record(40, true)});
    ASSERT_EQ(manager->GetCurrentIndex(), -1);
    // With nothing in hand there is no place on the ring to walk from, so the answer is -1
    // although all four weapons are loaded.
    EXPECT_EQ(manager->SelectNext(false), -1);
    for (const int32_t id : {10, 20, 30, 40}) {
        Empty(id);
    }
    // With every weapon empty and no previous one, the switch must still finish: the index stays
    // -1 and nothing remains pending or visible.
    manager->RequestSwitch(IndexOf(20), 0);
    RunSwitch();
    EXPECT_EQ(manager->GetCurrentIndex(), -1);
    EXPECT_FALSE(manager->IsSwitchPending());
    for (const int32_t id : {10, 20, 30, 40}) {
        EXPECT_FALSE(Shown(id)) << id;
    }
}

TEST_F(WeaponSwitchTest, SwitchToMinusOneHidesTheWeaponAndTheCurrentIndexShowsItAgain) {
    MakeFour();
    Frame(200);
    EXPECT_TRUE(Shown(10));
    // Hides the weapon without forgetting it: the current index stays on 10, so the same weapon
    // can be brought back.
    manager->SwitchTo(-1);
    EXPECT_EQ(manager->GetCurrentWeaponId(), 10);
    EXPECT_FALSE(Shown(10));
    manager->SwitchTo(IndexOf(10));
    EXPECT_TRUE(Shown(10));
    EXPECT_EQ(WeaponOf(10).GetStateId(), 8) << "drawn again: its root was hidden";
    manager->SwitchTo(IndexOf(30));
    EXPECT_EQ(manager->GetCurrentWeaponId(), 30);
    EXPECT_TRUE(Shown(30));
    EXPECT_FALSE(Shown(10));
}

TEST_F(WeaponSwitchTest, AnEmptyWeaponIsSwappedForTheNearestAlwaysSelectableOneAfterItElseBeforeIt) {
    struct SCase {
        int32_t emptied;
        bool ownFourty;
        int32_t expected;
    };
    // Emptying 10 leads forward to 20, and emptying 30 forward to 40. Without 40 nothing
    // selectable follows 30, so the search goes back to 20.
    for (const SCase test : {SCase{10, true, 20}, SCase{30, true, 40}, SCase{30, false, 20}}) {
        std::map<int32_t, CComponentWeapon> weapons = {
            {10, Weapon("a")}, {20, Weapon("b")}, {30, Weapon("c")}, {40, Weapon("d")}};
        // Only 20 and 40 carry the flag, so an owned and loaded weapon such as 10 is no candidate
        // for the swap.
        weapons[20].AlwaysSelectable = true;
        weapons[40].AlwaysSelectable = true;
        MakeFour({Record(10, true), Record(20, true), Record(30, true), Record(40, test.ownFourty)}, weapons);
        // No record is marked as the start weapon, so each case puts its own weapon in hand here.
        manager->SwitchTo(IndexOf(test.emptied));
        RunSwitch();
        Empty(test.emptied);
        // Nobody requests a switch here: one frame is enough for the manager to notice the empty
        // weapon and ask for another.
        Frame(10);
        EXPECT_TRUE(manager->IsSwitchPending()) << test.emptied;
        RunSwitch();
        EXPECT_EQ(manager->GetCurrentWeaponId(), test.expected) << test.emptied << " " << test.ownFourty;
    }
}

TEST_F(WeaponSwitchTest, TakingTheOnlyUsableWeaponDisablesTheWeaponControlsAndGivingOneDrawsIt) {
    MakeFour({Record(10, true, true), Record(20, false), Record(30, false), Record(40, false)});
    EXPECT_TRUE(manager->IsOnlyUsableWeapon(IndexOf(10)));
    // 20 is not owned, so it cannot be the only usable weapon even though just one is usable.
    EXPECT_FALSE(manager->IsOnlyUsableWeapon(IndexOf(20)));
    manager->SetWeaponAvailable(IndexOf(10), false);
    EXPECT_FALSE(Hud().IsShootControlEnabled());
    EXPECT_FALSE(Hud().IsShootSecondControlEnabled());
    EXPECT_FALSE(Hud().IsIronSightControlEnabled());
    EXPECT_FALSE(Hud().IsWeaponSelectorEnabled());
    EXPECT_FALSE(Shown(10));
    // With no other weapon to go to, taking the last one hides it directly and does not leave a
    // switch waiting.
    EXPECT_FALSE(manager->IsSwitchPending());

    // The weapon in hand is gone, so there is nothing to put away, and 30 is drawn without a
    // pending switch.
    manager->SetWeaponAvailable(IndexOf(30), true);
    EXPECT_EQ(manager->GetCurrentWeaponId(), 30) << "drawn at once";
    EXPECT_TRUE(Shown(30));
    EXPECT_EQ(WeaponOf(30).GetStateId(), 8);

    manager->SetWeaponAvailable(IndexOf(20), true);
    EXPECT_EQ(manager->GetCurrentWeaponId(), 30) << "the current weapon is available: nothing changes hands";
    // 20 was given just before, so this time there is another weapon and the normal switch runs.
    manager->SetWeaponAvailable(IndexOf(30), false);
    EXPECT_TRUE(manager->IsSwitchPending()) << "taking the current weapon switches to another one";
    RunSwitch();
    EXPECT_EQ(manager->GetCurrentWeaponId(), 20);
    // An index outside the inventory; there is nothing to compare, the call only has to return.
    manager->SetWeaponAvailable(99, true);
}

TEST_F(WeaponSwitchTest, ReplacingTheWeaponOfTheCurrentSlotSwitchesToTheNewOne) {
    MakeFour();
    // The slot is a position and the weapon an id. Slot 1 held 20, which is not in hand, so no
    // switch follows.
    manager->SetSlot(1, 40);
    EXPECT_FALSE(manager->IsSwitchPending()) << "10 sits in slot 0";
    manager->SetSlot(0, 30);
    EXPECT_TRUE(manager->IsSwitchPending());
    EXPECT_EQ(manager->GetPendingIndex(), IndexOf(30));
    // A weapon may sit in several slots: setting one does not clear the others that already hold
    // 30 or 40.
    EXPECT_EQ(manager->GetSlotList(), (std::vector<int32_t>{30, 40, 30, 40}));
    // 4 and -1 lie just outside the valid slots 0 to 3 and must neither write nor lengthen the
    // list.
    manager->SetSlot(4, 20);
    manager->SetSlot(-1, 20);
    EXPECT_EQ(manager->GetSlotList().size(), 4u);
}

TEST_F(WeaponSwitchTest, TheNodesChangeRequestsTheStartWeaponAndTheStartWeaponIsDrawn) {
    MakeFour();
    // Moves away from the start weapon, so that a request for it can be told from no change.
    manager->SwitchTo(IndexOf(30));
    // Setting up may already have refreshed the selector, so the test counts from here.
    const int refreshes = Hud().GetSelectorRefreshes();
    manager->OnNodesChanged();
    EXPECT_TRUE(manager->IsSwitchPending());
    EXPECT_EQ(manager->GetPendingIndex(), IndexOf(10));
    EXPECT_EQ(Hud().GetSelectorRefreshes(), refreshes + 1);
    RunSwitch();
    EXPECT_EQ(manager->GetCurrentWeaponId(), 10);
    manager->SwitchTo(IndexOf(40));
    // Changes the weapon at once, where the nodes change above only requested a switch.
    manager->SwitchToStartWeapon();
    EXPECT_EQ(manager->GetCurrentWeaponId(), 10);
}

TEST_F(WeaponSwitchTest, TheArmsSceneComesFromItsSceneDatabaseAndItsDummyBodyFollowsTheWeapon) {
    vantor::scene::CSceneManager scene{nullptr, nullptr, nullptr};
    // Must come before the manager is made, because the manager hangs its weapons node in the
    // scene when it is built.
    SetSceneManager(&scene);
    tools::SMeshDatabaseSource arms;
    tools::SNodeSource body;
    body.id = "dummy_body";
    arms.nodes.push_back(body);
    // The file has to exist before the manager is made, since the manager loads the arms by this
    // name.
    WriteData("arms.bdae", tools::WriteMeshDatabase(arms));
    CComponentWeaponManager data = Data({Record(10, true, true), Record(20, true)}, 2);
    data.sceneFile = "arms.bdae";
    BuildLibrary({{10, Weapon("a")}, {20, Weapon("b")}}, data);
    MakeManager();
    ASSERT_TRUE(manager->GetWeaponsNode());
    EXPECT_STREQ(manager->GetWeaponsNode()->getName(), "WeaponsNode");
    ASSERT_TRUE(manager->GetDummyBody());
    manager->SwitchTo(-1);
    EXPECT_FALSE(manager->GetDummyBody()->isVisible());
    manager->SwitchTo(IndexOf(10));
    EXPECT_TRUE(manager->GetDummyBody()->isVisible());
    manager->RequestSwitch(IndexOf(20), 0);
    RunSwitch();
    EXPECT_TRUE(manager->GetDummyBody()->isVisible());
    const vantor::core::vector3df eye(1, 2, 3);
    Frame(10, eye);
    EXPECT_EQ(manager->GetWeaponsNode()->getPosition(), eye);
    // Destroyed by hand while the local scene still lives, so the test can see that the node has
    // left it.
    manager.reset();
    EXPECT_EQ(scene.getRootSceneNode()->getSceneNodeFromName("WeaponsNode"), nullptr) << "it goes with the manager";
    // The scene is local to this test, so the pointer set above has to be cleared before it goes
    // out of scope.
    SetSceneManager(nullptr);
}

} // namespace

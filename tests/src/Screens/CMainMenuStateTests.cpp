// The main menu works through the command names the menu scripts send, in order, each matched exactly.
#include "Screens/CMainMenuState.h"
#include "Screens/CBluetoothWaitState.h"
#include "Screens/CHostSetupState.h"
#include "Screens/CWifiServerListState.h"
#include "Screens/CXpmState.h"

#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "Game/ScriptedViewClosing.h"
#include "GameThread/GameThreadState.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/BluetoothController.h"
#include "Screens/CKelvoState.h"
#include "Screens/CLoadingState.h"
#include "Screens/CMenuLoadingState.h"
#include "Store/FreemiumXPMViewController.h"

#include "tests/support/MemoryFileDevice.h"

#include "platform/gamekit/GKPeerPickerController.h"
#include "platform/gamekit/PeerRendezvous.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

namespace {

// Each test starts with a new game whose state stack holds one main menu at index 0. A top index
// of 1 therefore means that a state lies over the menu, while index 0 with another type on top
// means that the menu itself was replaced.
class CMainMenuStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine device is set before the game is first fetched, and TearDown undoes this in
        // reverse: the states go while the game still exists, and the game goes while the device
        // is still set.
        SetEngineDevice(device);
        game = GetGame();
        game->GetStateStack().PushState(new CMainMenuState);
    }
    void TearDown() override {
        game->GetStateStack().Clear();
        DestroyGame();
        SetEngineDevice(nullptr);
    }

    // Queues the commands and runs the main menu's update once.
    void Send(std::initializer_list<const char*> commands) {
        // All commands are queued on the state that is on top now, before the single update. A
        // state pushed by that update is not itself updated here, so a test sees it as it was
        // pushed and runs its first update with a further UpdateTop.
        for (const char* command : commands) {
            game->GetStateStack().GetTop()->OnCommand(command);
        }
        game->GetStateStack().UpdateTop();
    }
    bool TopIs(int typeId) const { return game->GetStateStack().GetTop()->IsType(typeId); }

    // The fixture's reference keeps the device alive past TearDown, which withdraws it from the
    // engine before this member is destroyed.
    vantor::Ptr<tests::NullDriverDevice> device{new tests::NullDriverDevice};
    CGame* game = nullptr;
};

TEST_F(CMainMenuStateTest, SaveOptionsBeforeALevelApplyAndThoseAfterItAreDropped) {
    Send({"NoSave", "StartLevel"});
    EXPECT_TRUE(game->IsNoSave());
    EXPECT_FALSE(game->IsCampaign()) << "a single level is played outside the campaign";
    ASSERT_EQ(game->GetStateStack().GetTopIndex(), 0) << "the main menu left with the cleared stack";
    EXPECT_TRUE(TopIs(CLoadingState::kTypeId));

    // The first menu left with the stack, so the reversed order needs a new one. The no-save flag
    // belongs to the game and survives Clear, so it is reset by hand; otherwise the check below
    // would see the first half's value.
    game->GetStateStack().Clear();
    game->SetNoSave(false);
    game->GetStateStack().PushState(new CMainMenuState);
    Send({"StartLevel", "NoSave"});
    EXPECT_FALSE(game->IsNoSave());
    EXPECT_TRUE(TopIs(CLoadingState::kTypeId));
}

TEST_F(CMainMenuStateTest, NamesMatchExactlyAndTheSaveOptionFollowsTheLastCommand) {
    // DoSave undoes the NoSave before it. The other four leave the menu on top: "Cheat" is one
    // letter short of the "Cheats" that opens a state, and "Cheats " has one space too many.
    Send({"NoSave", "DoSave", "Cheat", "Cheats ", "newgame", "ChangeState: SelectPlaylist"});
    EXPECT_FALSE(game->IsNoSave());
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0);
    EXPECT_TRUE(TopIs(CMainMenuState::kTypeId));
}

// The cross-promotion view is not open here (no platform view): the state pops itself at its first update.
TEST_F(CMainMenuStateTest, TheCrossPromotionStatePopsItselfOnceItsViewIsClosed) {
    Send({"StartXPM"});
    ASSERT_EQ(game->GetStateStack().GetTopIndex(), 1);
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0);
    EXPECT_TRUE(TopIs(CMainMenuState::kTypeId));
    // Spanish (3) and Italian (4) are numbered the other way round by the view.
    for (const auto& [language, view] : {std::pair{0, 0}, {2, 2}, {3, 4}, {4, 3}, {5, 5}, {9, 9}}) {
        EXPECT_EQ(CXpmState::ViewLanguage(language), view) << language;
    }
}

// The view opened as on a device; the input script's "view-close xpm" closes it as its user would.
TEST_F(CMainMenuStateTest, TheCrossPromotionStateStaysUntilItsViewIsClosed) {
    Send({"StartXPM"});
    // The view must be started before the state's first update, or the state would find it closed
    // and pop at once, as in the test above.
    FreemiumXPMViewController::sharedSingleton().start(0);
    for (int update = 0; update < 3; ++update) {
        game->GetStateStack().UpdateTop();
    }
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 1);
    // Closing the view does not touch the stack by itself; the state notices at its next update
    // and pops then.
    CloseScriptedView("xpm");
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0);
    EXPECT_TRUE(TopIs(CMainMenuState::kTypeId));
}

TEST_F(CMainMenuStateTest, CommandsThatOpenStatesPushThemAboveTheMenu) {
    // Each row pairs a command with a check on the state it pushes. Both Wi-Fi commands lead to
    // the same state type, and the two Bluetooth commands differ only in the role the state
    // reports, so those rows check IsServer too.
    const struct {
        const char* command;
        bool (*pushed)(const gxGameState*);
    } cases[] = {
        {"ChangeState: LocalWifiJoin",
         [](const gxGameState* top) { return dynamic_cast<const CWifiServerListState*>(top) != nullptr; }},
        {"ChangeState: WifiClientWaitingRoom",
         [](const gxGameState* top) { return dynamic_cast<const CWifiServerListState*>(top) != nullptr; }},
        {"ChangeState: Create",
         [](const gxGameState* top) { return dynamic_cast<const CHostSetupState*>(top) != nullptr; }},
        {"Cheats", [](const gxGameState* top) { return dynamic_cast<const CCheatsMenuState*>(top) != nullptr; }},
        {"StartXPM", [](const gxGameState* top) { return dynamic_cast<const CXpmState*>(top) != nullptr; }},
        {"ChangeState: BtServerConnecting",
         [](const gxGameState* top) {
             const auto* wait = dynamic_cast<const CBluetoothWaitState*>(top);
             return wait != nullptr && wait->IsServer();
         }},
        {"ChangeState: BtClientConnecting",
         [](const gxGameState* top) {
             const auto* wait = dynamic_cast<const CBluetoothWaitState*>(top);
             return wait != nullptr && !wait->IsServer();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The trailing NoSave shows that handling stops at the push.
        Send({c.command, "NoSave"});
        ASSERT_EQ(game->GetStateStack().GetTopIndex(), 1);
        EXPECT_TRUE(c.pushed(game->GetStateStack().GetTop()));
        EXPECT_FALSE(game->IsNoSave()) << "the commands behind it are dropped";
        // Popping uncovers the same menu for the next row. A NoSave left in its queue would be
        // handled ahead of that row's command and fail its flag check.
        game->GetStateStack().PopState();
    }
}

// The wait shows the peer picker until the player picks or cancels; a cancel (the input script's step) closes it.
TEST_F(CMainMenuStateTest, TheBluetoothWaitShowsThePeerPickerAndACancelClosesIt) {
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array.
    char folder[] = "/tmp/vesk-bt-wait-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The directory is set before the wait state exists, so the session is announced in this new,
    // empty folder and is_empty can tell whether an announcement is present.
    platform::gamekit::PeerRendezvous::SetDirectory(folder);
    Send({"ChangeState: BtClientConnecting"});
    ASSERT_EQ(game->GetStateStack().GetTopIndex(), 1);
    game->GetStateStack().UpdateTop();
    ASSERT_EQ(game->GetStateStack().GetTopIndex(), 1);
    ASSERT_NE(BluetoothController::Instance(), nullptr);
    EXPECT_EQ(BluetoothController::Instance()->GetInternalState(), BluetoothController::kPickerShown);
    EXPECT_FALSE(std::filesystem::is_empty(folder)) << "the picker's session is announced";
    // The choice is only queued here; the next update takes it, closes the wait and removes both
    // the controller and the announcement.
    platform::gamekit::GKPeerPickerController::QueueScriptChoice("cancel");
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0);
    EXPECT_TRUE(TopIs(CMainMenuState::kTypeId));
    EXPECT_EQ(BluetoothController::Instance(), nullptr);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    // The directory is a static setting that outlasts the test, so it is moved off the folder
    // before the folder is deleted.
    platform::gamekit::PeerRendezvous::SetDirectory("");
    std::filesystem::remove_all(folder);
}

TEST_F(CMainMenuStateTest, ContinuingPlaysTheLevelAndModeTheProfileNamed) {
    // The test never hands this object to the menu state, yet ContinueGame loads the level saved
    // on it, so it has to exist before the command is handled.
    CMenuManager menus;
    menus.SetSavedLevel("a3", 2);
    Send({"ContinueGame", "NoSave"});
    ASSERT_EQ(game->GetStateStack().GetTopIndex(), 0);
    const auto* loading = dynamic_cast<const CLoadingState*>(game->GetStateStack().GetTop());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetLevelFile(), "a3");
    EXPECT_EQ(loading->GetLevelSplitMask(), 2u);
    EXPECT_TRUE(game->IsCampaign());
    EXPECT_FALSE(game->IsNoSave()) << "the command behind the start is dropped";
}

// No social view opens here, so the state finds it closed at its first update and the menus load afresh.
TEST_F(CMainMenuStateTest, TheSocialFeatureCoversTheMenuAndTheMenusLoadAgainWhenItCloses) {
    // The mode starts at 1 so that the 0 read after Send shows that starting the feature used it
    // up.
    SetKelvoStartMode(1);
    Send({"StartKelvo", "NoSave"});
    ASSERT_EQ(game->GetStateStack().GetTopIndex(), 1);
    EXPECT_TRUE(TopIs(CKelvoState::kTypeId));
    EXPECT_EQ(GetKelvoStartMode(), 0);
    EXPECT_FALSE(game->IsNoSave());
    ASSERT_FALSE(IsInKelvo());
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0);
    // Index 0 holds the menu loading state rather than the old main menu, unlike the
    // cross-promotion state, which uncovers the menu it was pushed over.
    EXPECT_TRUE(TopIs(CMenuLoadingState::kTypeId));
}

TEST(CKelvoStateLanguage, SpanishAndItalianAreExchangedAndUnknownLanguagesGoAsEnglish) {
    // 3 and 4 change places, and the values just outside the range, 10 and -1, both give 0.
    const struct {
        int32_t language;
        int32_t code;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 3}, {5, 5}, {8, 8}, {9, 9}, {10, 0}, {-1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CKelvoState::FeatureLanguage(c.language), c.code) << c.language;
    }
}

TEST(CMainMenuTwitter, LanguagesThePageLacksGoAsEnglish) {
    // Here 6, 7 and 8 become 0 while 9 passes unchanged, so a plain upper limit would not do. 8 is
    // kept by FeatureLanguage above, so the two mappings are not interchangeable.
    const struct {
        int32_t language;
        int32_t passed;
    } cases[] = {{0, 0}, {5, 5}, {6, 0}, {7, 0}, {8, 0}, {9, 9}};
    for (const auto& c : cases) {
        EXPECT_EQ(CMainMenuState::TwitterLanguage(c.language), c.passed) << c.language;
    }
}

} // namespace

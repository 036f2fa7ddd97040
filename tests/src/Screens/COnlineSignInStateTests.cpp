// The online sign-in against scripted services: the version notice, the sign-in's errors and the terminal pair
// that waits for "PopState", the command pass, the prize hand-out, the avatar picture, the ticker's texts and the
// ways out to the online menus, an invitation or the armory.
#include "Screens/COnlineSignInState.h"

#include "BKXPlayer/src/Online/Base64.h"
#include "Menu/CMenuFramePreview.h"
#include "Menu/CMenuTextBox.h"
#include "Progress/CPlayerStats.h"
#include "Screens/COnlineHubState.h"
#include "Screens/CRoomListState.h"
#include "Screens/COnlineRoomState.h"
#include "Screens/MatchInvite.h"
#include "tests/src/Screens/FakeSignInServices.h"
#include "tests/src/Screens/MenuCommandsFixture.h"
#include "tools/vantor/PngFileWriter.h"

#include "bkf/DebugOutput.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/IVideoDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace signintest {
namespace {

using Services = IOnlineSignInServices;

// SetUp writes each of these screens into the menu data beside kScreenId. A test that expects a
// further screen in TopScreen or in the screen history has to add its id here, otherwise the
// loaded menus do not contain it.
constexpr int32_t kScreens[] = {COnlineSignInState::kScreenVersionNotice, COnlineSignInState::kScreenPrize,
                                COnlineSignInState::kScreenError,         COnlineSignInState::kScreenWrongPassword,
                                COnlineSignInState::kScreenUnknownUser,   COnlineSignInState::kScreenOnlineMenus,
                                COnlineSignInState::kScreenInviterRooms,  COnlineSignInState::kScreenRoomSetup,
                                COnlineSignInState::kScreenOnlineArmory};

// Runs the state under test frame by frame. SetUp builds the menus and texts, Push puts a sign-in
// on the stack over a scripted fake, and RunUntil, Frame and Send move it on. Tests change the
// fake's members after Push and before the frame that reads them, so the answers can differ from
// step to step.
class COnlineSignInStateTest : public menucommandstest::MenuCommandsTest {
protected:
    // The base set-up comes first because the sandbox, the game and the menus used below are
    // inherited from it. The string table is written and loaded before the menus.
    void SetUp() override {
        MenuCommandsTest::SetUp();
        WriteFormats();
        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        for (const int32_t screen : kScreens) {
            writer.AddScreen(screen);
        }
        // The widgets stand on the first screen: the sign-in finds them by id wherever they are.
        CTemplateMenuTextBox notice;
        notice.fonts.fonts.push_back({0});
        notice.id = COnlineSignInState::kNoticeTextId;
        notice.parentId = kScreenId;
        writer.AddWidget(CMenuTextBox::kKind, notice);
        writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(COnlineSignInState::kUpdateButtonId, {}));
        writer.AddWidget(CMenuAnimatedButton::kKind, OptionButton(COnlineSignInState::kLaterButtonId, {}));
        CTemplateMenuFramePreview picture;
        picture.id = COnlineSignInState::kPrizePictureId;
        picture.parentId = kScreenId;
        writer.AddWidget(CMenuFramePreview::kKind, picture);
        // The prize tests read these three back through Shown, or ask for them directly to check
        // their visibility.
        for (const int32_t text : {COnlineSignInState::kTournamentTextId, COnlineSignInState::kRankTextId,
                                   COnlineSignInState::kAmountTextId}) {
            writer.AddWidget(CMenuText::kKind, TextWidget(text));
        }
        LoadMenus(writer);
        menus->GoToScreenById(kScreenId);
        // No test here scripts the price list, so it counts as applied before any sign-in is
        // pushed.
        session.SetPriceListState(GameMpManager::PRICES_APPLIED);
        // The pending invitation is held outside the fixture and would survive from one test to
        // the next. A leftover one would lead a plain sign-in to the room list or the room set-up
        // instead of the online menus, so it is cleared here and again in TearDown.
        ResetPendingMatchInvite();
    }
    void TearDown() override {
        ResetPendingMatchInvite();
        MenuCommandsTest::TearDown();
    }

    // The string table with the texts the sign-in formats; every other id reads "S<id>".
    void WriteFormats() {
        // The %n in text 1658 has to come out unexpanded: the ticker test looks for "12 online
        // %n". Texts 1809 to 1812 are the ordinals; rank 13 formatted with 1811 gives "13rd".
        const std::map<int32_t, std::string> formats = {
            {1658, "%d online %n"}, {1659, "%s leads %s"}, {1665, "%s tops %s"}, {1662, "play %s"}, {1667, "best %s"},
            {1805, "cup %s"},       {1809, "%dst"},        {1810, "%dnd"},       {1811, "%drd"},    {1812, "%dth"}};
        std::vector<std::string> texts;
        std::vector<std::string> keys;
        // A text's position in the vector is its id, so the loop has to run from 0 without gaps.
        // Id 1247, for example, reads "S1247" under the key "STR_K1247". The bound lies above
        // 1812, the highest id with a format of its own.
        for (int32_t id = 0; id < 1900; ++id) {
            const auto format = formats.find(id);
            texts.push_back(format != formats.end() ? format->second : "S" + std::to_string(id));
            keys.push_back("STR_K" + std::to_string(id));
        }
        // The three files belong together and have to be in the sandbox before LoadLanguageTable
        // is called below.
        const tools::StringTableFiles table = tools::WriteStringTable(texts, keys);
        sandbox.Write("Vesk3.app/MAIN_EN.bin", table.texts);
        sandbox.Write("Vesk3.app/MAIN_EN.off", table.offsets);
        sandbox.Write("Vesk3.app/MAIN_map.bin", table.keys);
        game->LoadLanguageTable("MAIN", false, false);
    }

    // The sign-in pushed on the stack over the services, which the test keeps scripting.
    COnlineSignInState& Push() {
        // Several tests push a new sign-in for each of their cases. Emptying the log here keeps
        // Asked from finding a call that an earlier case made.
        calls.clear();
        auto services = std::make_unique<FakeSignInServices>(calls);
        // The pointer has to be taken before the move below, which leaves the unique_ptr empty and
        // makes the state the owner of the fake.
        fake = services.get();
        auto* state = new COnlineSignInState(std::move(services));
        game->GetStateStack().PushState(state);
        m_state = state;
        return *state;
    }
    // Frames until the condition holds (at most 50); false when it never did.
    template <class Condition> bool RunUntil(Condition condition) {
        // The condition is checked before each update, so one that already holds costs no frame.
        // After the 50th update the final return checks it once more, which lets a condition met
        // by that last frame still count.
        for (int frame = 0; frame < 50; ++frame) {
            if (condition()) {
                return true;
            }
            game->GetStateStack().UpdateTop();
        }
        return condition();
    }
    // The update goes to whatever state is on top. Once the sign-in has left, further frames run
    // the state that took its place.
    void Frame() { game->GetStateStack().UpdateTop(); }
    // Commands are only handed over here. The sign-in keeps them in a queue and looks at them in
    // its next update, which is why the tests call Frame or RunUntil after Send.
    void Send(std::initializer_list<const char*> commands) {
        for (const char* command : commands) {
            game->GetStateStack().GetTop()->OnCommand(command);
        }
    }
    // Compares addresses and does not touch the state, so it may be called after the sign-in has
    // been popped. It is also false while another state lies on top of the sign-in.
    bool SignInOnTop() const { return game->GetStateStack().GetTop() == m_state; }
    // Gives -1 when no screen is open, so a comparison with a screen's id fails instead of reading
    // through null.
    int32_t TopScreen() const { return menus->GetTopScreen() != nullptr ? menus->GetTopScreen()->GetId() : -1; }
    // Matches a whole entry of the log, not a part of it: "sign in" alone would not find "sign in
    // ann secret".
    bool Asked(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    std::string Shown(int32_t widget) { return Get<CMenuText>(widget).GetCustomText(); }
    // Valid while the sign-in is on the stack.
    FakeSignInServices* fake = nullptr;
    // The fake writes one entry for each recorded request, in the order they are made. It is
    // shared by the fakes of successive pushes, and Push empties it.
    std::vector<std::string> calls;
    // The sign-in is not handed this object, yet it works on it: the armory test leaves a coin
    // reward here and finds it cleared afterwards.
    CPlayerStats stats;

private:
    COnlineSignInState* m_state = nullptr;
};

// --- Version ---------------------------------------------------------------------------------------------------

TEST_F(COnlineSignInStateTest, ANewerVersionShowsTheNoticeWithLater) {
    COnlineSignInState& state = Push();
    // Setting this after Push is early enough, because the version is compared in the first update
    // and not on entering.
    fake->newerVersion = true;
    Frame();
    EXPECT_EQ(state.GetSignInStep(), 1);
    EXPECT_EQ(menus->GetScreenHistory().back(), COnlineSignInState::kScreenVersionNotice);
    EXPECT_EQ(Get<CMenuTextBox>(COnlineSignInState::kNoticeTextId).GetStringId(), 1247);
    EXPECT_TRUE(Get<CMenuAnimatedButton>(COnlineSignInState::kLaterButtonId).IsVisible());
    EXPECT_TRUE(Get<CMenuAnimatedButton>(COnlineSignInState::kLaterButtonId).IsEnabled());
    EXPECT_TRUE(Get<CMenuAnimatedButton>(COnlineSignInState::kUpdateButtonId).IsEnabled());
    // A frame without a command must leave the notice standing.
    Frame();
    EXPECT_EQ(state.GetSignInStep(), 1) << "the notice waits";
    // The command takes the first frame to go from step 1 to step 2; the request with the name and
    // password goes out in the frame after that.
    Send({"Later"});
    Frame();
    EXPECT_EQ(state.GetSignInStep(), 2);
    Frame();
    EXPECT_TRUE(Asked("sign in ann secret"));
}

TEST_F(COnlineSignInStateTest, AForcedUpdateShowsTheNoticeWithoutLaterAndStaysAskedFor) {
    COnlineSignInState& state = Push();
    EXPECT_EQ(fake->configResets, 1) << "another status is asked for again on every visit";
    fake->configReady = false;
    fake->configStatus = Services::kConfigForcedUpdate;
    // A second Enter stands for another visit. The one inside Push had reset the configuration
    // once; with the forced status in place this one leaves the answer alone, so the count stays
    // at 1.
    state.Enter();
    EXPECT_EQ(fake->configResets, 1) << "101 stays";
    EXPECT_EQ(fake->configStatus, Services::kConfigForcedUpdate);
    Frame();
    EXPECT_EQ(state.GetSignInStep(), 1);
    EXPECT_EQ(Get<CMenuTextBox>(COnlineSignInState::kNoticeTextId).GetStringId(), 1246);
    EXPECT_FALSE(Get<CMenuAnimatedButton>(COnlineSignInState::kLaterButtonId).IsVisible());
    EXPECT_FALSE(Get<CMenuAnimatedButton>(COnlineSignInState::kLaterButtonId).IsEnabled());
    // The store request is a flag outside the fixture. It is cleared first so that the check below
    // can be met only by "Update", and cleared again at the end so that no later test finds it
    // raised.
    SetStoreRequest(false);
    Send({"Update"});
    Frame();
    EXPECT_TRUE(IsStoreRequestPending()) << "the update's store page";
    EXPECT_EQ(state.GetSignInStep(), 1) << "the state stays";
    SetStoreRequest(false);
}

// The first frame goes from step 0 to step 2 past the notice at step 1, and the second sends the
// request and reaches step 3. The whole screen history is searched, since a notice shown for a
// moment would no longer be the current screen.
TEST_F(COnlineSignInStateTest, NoNewerVersionGoesStraightToSigningIn) {
    COnlineSignInState& state = Push();
    Frame();
    EXPECT_EQ(state.GetSignInStep(), 2);
    Frame();
    EXPECT_EQ(state.GetSignInStep(), 3);
    EXPECT_TRUE(Asked("sign in ann secret"));
    EXPECT_TRUE(std::find(menus->GetScreenHistory().begin(), menus->GetScreenHistory().end(),
                          COnlineSignInState::kScreenVersionNotice) == menus->GetScreenHistory().end());
}

// While the configuration is pending, no number of frames leaves step 0. Once it is neither ready
// nor pending, its status decides: 41 is not the forced update, so the machine fails instead of
// showing the notice.
TEST_F(COnlineSignInStateTest, AConfigurationStillAskedForWaitsAndAFailedOneShowsTheErrorScreen) {
    COnlineSignInState& state = Push();
    fake->configReady = false;
    fake->configPending = true;
    Frame();
    Frame();
    EXPECT_EQ(state.GetSignInStep(), 0);
    fake->configPending = false;
    fake->configStatus = 41;
    Frame();
    EXPECT_EQ(state.GetSignInStep(), COnlineSignInState::kSignInFailed);
    EXPECT_EQ(TopScreen(), COnlineSignInState::kScreenError);
}

// --- Sign-in errors ---------------------------------------------------------------------------------------------

TEST_F(COnlineSignInStateTest, RefusedCredentialsShowTheirScreensAndClearWhatWasWrong) {
    const struct {
        int32_t error;
        int32_t screen;
        bool nameCleared;
    } cases[] = {{49, COnlineSignInState::kScreenWrongPassword, false},
                 {67, COnlineSignInState::kScreenUnknownUser, true}};
    // Error 49 clears the password and keeps the user name, while 67 clears both. The invitation
    // is set again for each case because the failure changes its state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        SetPendingMatchInvite(INVITE_FROM_LOBBY, "bob");
        SetPendingInviteState(INVITE_HANDLED);
        COnlineSignInState& state = Push();
        fake->signInError = c.error;
        ASSERT_TRUE(RunUntil([&] { return state.GetSignInStep() == COnlineSignInState::kSignInFailed; }));
        EXPECT_EQ(TopScreen(), c.screen);
        EXPECT_EQ(fake->password, "");
        EXPECT_EQ(fake->userName.empty(), c.nameCleared);
        EXPECT_EQ(GetPendingInviteState(), 3) << "the login panel asks again";
        // The failed sign-in stays until this command. Popping it here also leaves the stack ready
        // for the next case's Push.
        Send({"PopState"});
        Frame();
        EXPECT_FALSE(SignInOnTop());
    }
}

// Error 5 is neither of the two with a screen of their own, so the general error screen shows. The
// run waits for the back end's step although the sign-in is what failed, which proves that the
// failure reaches the other machine. The five further frames show that neither machine leaves its
// failed step unasked.
TEST_F(COnlineSignInStateTest, AnyOtherFailureHoldsBothMachinesUntilPopState) {
    COnlineSignInState& state = Push();
    fake->signInError = 5;
    ASSERT_TRUE(RunUntil([&] { return state.GetBackEndStep() == COnlineSignInState::kBackEndFailed; }));
    EXPECT_EQ(TopScreen(), COnlineSignInState::kScreenError);
    for (int frame = 0; frame < 5; ++frame) {
        Frame();
    }
    EXPECT_EQ(state.GetSignInStep(), COnlineSignInState::kSignInFailed);
    EXPECT_EQ(state.GetBackEndStep(), COnlineSignInState::kBackEndFailed);
    ASSERT_TRUE(SignInOnTop());
    Send({"PopState"});
    Frame();
    EXPECT_FALSE(SignInOnTop());
}

// The opposite direction of the test before: the back end is refused, and the run waits for the
// sign-in's step.
TEST_F(COnlineSignInStateTest, AFailedBackEndHoldsTheSignInToo) {
    COnlineSignInState& state = Push();
    fake->authorizationFails = true;
    ASSERT_TRUE(RunUntil([&] { return state.GetSignInStep() == COnlineSignInState::kSignInFailed; }));
    EXPECT_EQ(state.GetBackEndStep(), COnlineSignInState::kBackEndFailed);
    EXPECT_EQ(TopScreen(), COnlineSignInState::kScreenError);
}

// With the configuration pending the machine stands at step 0, where none of the three buttons
// applies. They must still leave the queue, or they would act later, when their step comes.
TEST_F(COnlineSignInStateTest, ButtonsOutsideTheirStepsAreConsumedWithoutEffect) {
    COnlineSignInState& state = Push();
    fake->configReady = false;
    fake->configPending = true;
    SetStoreRequest(false);
    Send({"Update", "Later", "Next Prize"});
    Frame();
    EXPECT_TRUE(state.GetPendingCommands().empty());
    EXPECT_EQ(state.GetSignInStep(), 0);
    EXPECT_EQ(state.GetPrizeIndex(), 0);
    EXPECT_FALSE(IsStoreRequestPending());
    // "Next Prize" does nothing here but still counts as the frame's command, so the "PopState"
    // behind it is dropped with the queue and the sign-in stays.
    Send({"Next Prize", "PopState"});
    Frame();
    EXPECT_TRUE(SignInOnTop()) << "the queue went with the first command";
}

TEST_F(COnlineSignInStateTest, OfTwoCommandsInAFrameTheFirstActs) {
    COnlineSignInState& state = Push();
    fake->newerVersion = true;
    Frame();
    ASSERT_EQ(state.GetSignInStep(), 1);
    // A command the state does not know is passed over and does not use up the frame. "Later" is
    // therefore the first that counts and leads to step 2, and "PopState" after it is dropped.
    Send({"Unknown", "Later", "PopState"});
    Frame();
    EXPECT_TRUE(SignInOnTop());
    EXPECT_EQ(state.GetSignInStep(), 2);
    EXPECT_TRUE(state.GetPendingCommands().empty());
}

// --- Prizes ------------------------------------------------------------------------------------------------------

class COnlineSignInPrizeTest : public COnlineSignInStateTest {
protected:
    // Runs the sign-in until the prize screen shows (true) or the hand-out is over.
    bool RunToPrizeScreen(COnlineSignInState& state) {
        // The order of the tests matters: SignInOnTop is asked first in both halves, so the state
        // is not read after it has left the stack. The run also stops when the hand-out ends
        // without a screen, and the second half tells that apart from prize step 4, the screen the
        // tests want.
        return RunUntil([&] { return !SignInOnTop() || state.GetPrizeStep() == 4 || state.GetSignInStep() >= 15; }) &&
               SignInOnTop() && state.GetPrizeStep() == 4;
    }
};

TEST_F(COnlineSignInPrizeTest, AServerChoiceWithEverythingUnlockedGivesExperience) {
    COnlineSignInState& state = Push();
    // The third number is the prize's kind and the fourth its amount. Kind 0 leaves the choice
    // open; with nothing locked in the fake there is no item to give, so 2500 experience is
    // reported although the prize itself carries 0.
    fake->prizes = {{1, 5, 0, 0}};
    ASSERT_TRUE(RunToPrizeScreen(state));
    EXPECT_EQ(fake->xpReported, (std::vector<int32_t>{2500}));
    EXPECT_EQ(state.GetPrizeFrame(), 802);
    EXPECT_EQ(Get<CMenuFramePreview>(COnlineSignInState::kPrizePictureId).GetDisplayFrame(), 802);
    EXPECT_EQ(Shown(COnlineSignInState::kAmountTextId), "2500");
    EXPECT_TRUE(Get<CMenuText>(COnlineSignInState::kAmountTextId).IsVisible());
    EXPECT_EQ(Shown(COnlineSignInState::kTournamentTextId), "cup Cup");
    EXPECT_EQ(menus->GetScreenHistory().back(), COnlineSignInState::kScreenPrize);
}

// The cases prove the order 2, 6, 3, 5, 4 pair by pair: each locks two neighbours and expects the
// earlier one, for example {6, 3} gives 6. With 4 alone locked 4 is given, and with nothing locked
// the prize turns into 2500 experience. An item's picture is 100 plus its kind, so kind 6 shows
// frame 106.
TEST_F(COnlineSignInPrizeTest, AWeaponPrizeFallsThroughTheTablesInOrderThenToExperience) {
    const struct {
        std::vector<int32_t> lockedKinds;
        int32_t unlocked; // 0: experience
    } cases[] = {{{2, 6}, 2}, {{6, 3}, 6}, {{3, 5}, 3}, {{5, 4}, 5}, {{4}, 4}, {{}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unlocked);
        COnlineSignInState& state = Push();
        fake->prizes = {{1, 5, 1, 0}};
        for (const int32_t kind : c.lockedKinds) {
            fake->locked[kind] = 1;
        }
        ASSERT_TRUE(RunToPrizeScreen(state));
        if (c.unlocked == 0) {
            EXPECT_TRUE(fake->unlockedKinds.empty());
            EXPECT_EQ(fake->xpReported, (std::vector<int32_t>{2500}));
            EXPECT_EQ(state.GetPrizeFrame(), 802);
        } else {
            EXPECT_EQ(fake->unlockedKinds, (std::vector<int32_t>{c.unlocked}));
            EXPECT_TRUE(fake->xpReported.empty());
            EXPECT_EQ(state.GetPrizeFrame(), 100 + c.unlocked);
            EXPECT_FALSE(Get<CMenuText>(COnlineSignInState::kAmountTextId).IsVisible()) << "items show no amount";
        }
        // Leaves the prize screen so that the next case pushes its sign-in, with a new fake and
        // nothing locked, on a stack without the old one.
        Send({"PopState"});
        Frame();
    }
}

TEST_F(COnlineSignInPrizeTest, AnUnknownKindIsSkippedAndTheNextPrizeFollows) {
    COnlineSignInState& state = Push();
    // The balance is read before the hand-out, so the check does not depend on what the game
    // starts with.
    const int32_t coins = game->GetCoinsCount();
    // Kind 9 is unknown: its 100 must not reach the balance and it gets no screen. The index is
    // therefore already 1 when the first screen shows, and the coins grow by 40, not by 140.
    fake->prizes = {{1, 5, 9, 100}, {2, 5, 8, 40}};
    ASSERT_TRUE(RunToPrizeScreen(state));
    EXPECT_EQ(state.GetPrizeIndex(), 1);
    EXPECT_EQ(state.GetPrizeFrame(), 803);
    EXPECT_EQ(game->GetCoinsCount(), coins + 40);
    Send({"Next Prize"});
    ASSERT_TRUE(RunUntil([&] { return !SignInOnTop(); }));
    EXPECT_TRUE(Asked("upload unlocks"));
    EXPECT_TRUE(Asked("claim"));
}

TEST_F(COnlineSignInPrizeTest, NoPrizesAskTheTournamentListAtOnce) {
    COnlineSignInState& state = Push();
    ASSERT_TRUE(RunUntil([&] { return !SignInOnTop() || state.GetSignInStep() == 12; }));
    const std::vector<std::string> expectedTail = {"prizes", "tournament list 1"};
    // Comparing two entries from "prizes" on checks that the calls are neighbours; a request
    // slipped in between them would fail the test.
    const auto at = std::find(calls.begin(), calls.end(), "prizes");
    ASSERT_NE(at, calls.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 2), expectedTail);
    EXPECT_FALSE(Asked("claim"));
    EXPECT_EQ(state.GetPrizeStep(), 0);
}

TEST_F(COnlineSignInPrizeTest, RanksTakeTheOrdinalOfTheirLastDigit) {
    const struct {
        int32_t rank;
        const char* shown;
    } cases[] = {{1, "1st"}, {11, "11st"}, {21, "21st"}, {2, "2nd"}, {13, "13rd"}, {0, "0th"}, {-1, "before"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rank);
        // Put back for each case, so that for rank -1 the text still reading "before" shows that
        // the widget was left alone and not filled with the rank of the case before.
        Get<CMenuText>(COnlineSignInState::kRankTextId).SetText("before");
        COnlineSignInState& state = Push();
        fake->prizes = {{1, 5, 8, 10}};
        fake->playerRank = c.rank;
        ASSERT_TRUE(RunToPrizeScreen(state));
        EXPECT_EQ(Shown(COnlineSignInState::kRankTextId), c.shown);
        Send({"PopState"});
        Frame();
    }
}

TEST_F(COnlineSignInPrizeTest, AnItemPrizeIsTrackedWithItsRankAndLeaderValue) {
    COnlineSignInState& state = Push();
    fake->prizes = {{1, 5, 2, 0}};
    fake->locked[2] = 3;
    ASSERT_TRUE(RunToPrizeScreen(state));
    // The result holds one inner list for each event, so comparing it as a whole also rules out a
    // second event for the same prize.
    EXPECT_EQ(TrackedEvents(28201, 5), (std::vector<std::vector<int32_t>>{{0, 1002, 28002, 1, 70}}));
}

// --- Avatar ------------------------------------------------------------------------------------------------------

TEST_F(COnlineSignInStateTest, APngAvatarBecomesTheTextureAndAMalformedOneIsSkipped) {
    // Two by two pixels with three bytes each make the 12 bytes given: red, green, blue and white.
    const tools::PngFileWriter png(2, 2, 2, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    const struct {
        // The picture follows the "|" as Base64. The second reply fails to decode, the third
        // decodes to text that is not a PNG, and both must end without a texture.
        std::string reply;
        bool texture;
    } cases[] = {
        {"|" + Base64Encode(png.write()), true}, {"|not base64!", false}, {"|" + Base64Encode("plain"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply.substr(0, 12));
        COnlineSignInState& state = Push();
        fake->avatarReply = c.reply;
        // Logging is switched on for this run and put back to its earlier value. The result is
        // stored and asserted after the capture has ended, because a failing ASSERT returns at
        // once and would leave the capture open and logging on.
        const bool wasLogging = bkf::SetDebugOutputEnabled(true);
        testing::internal::CaptureStdout();
        const bool passed = RunUntil([&] { return state.GetSignInStep() >= 8; });
        const std::string log = testing::internal::GetCapturedStdout();
        bkf::SetDebugOutputEnabled(wasLogging);
        ASSERT_TRUE(passed);
        EXPECT_EQ(fake->avatar != nullptr, c.texture);
        // Counting the matches, instead of looking for one, also fails when the same picture is
        // reported as skipped twice.
        size_t skipped = 0;
        for (size_t at = log.find("avatar myavatar skipped"); at != std::string::npos;
             at = log.find("avatar myavatar skipped", at + 1)) {
            ++skipped;
        }
        EXPECT_EQ(skipped, c.texture ? 0u : 1u) << log;
        EXPECT_TRUE(Asked("players online")) << "the machine goes on";
        if (c.texture) {
            EXPECT_EQ(std::string(fake->avatar->getName().c_str()), "myavatar");
        }
        Send({"PopState"});
        Frame();
    }
}

// --- Ticker ------------------------------------------------------------------------------------------------------

TEST_F(COnlineSignInStateTest, TickerTextsAreFilledByTheCheckedFormatter) {
    COnlineSignInState& state = Push();
    fake->tournaments = {{5, "Cup", 3}};
    ASSERT_TRUE(RunUntil([&] { return !SignInOnTop() || state.GetSignInStep() == COnlineSignInState::kSignInDone; }));
    std::vector<std::string> shown;
    // The test does not rely on the order in which the texts come up. It picks 200 times, far more
    // than the five texts it looks for, and keeps each different text once; a pick without a text
    // is passed over.
    for (int pick = 0; pick < 200; ++pick) {
        session.PickNextRotatingText();
        if (const char* text = session.GetCurrentRotatingText()) {
            if (std::find(shown.begin(), shown.end(), text) == shown.end()) {
                shown.emplace_back(text);
            }
        }
    }
    // Each entry comes from a format of WriteFormats: "best %s" filled with lea, "%s leads %s"
    // with lea and Cup, and "%d online %n" with 12.
    for (const char* expected : {"best lea", "12 online %n", "lea leads Cup", "lea tops Cup", "play Cup"}) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), expected), shown.end()) << expected;
    }
}

// --- Finish ------------------------------------------------------------------------------------------------------

TEST_F(COnlineSignInStateTest, SigningInOpensTheOnlineMenus) {
    Push();
    fake->friends = 4;
    // Handled as in the avatar test: the capture ends and the logging flag is restored before the
    // first ASSERT can leave the test.
    const bool wasLogging = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    const bool finished = RunUntil([&] { return !SignInOnTop(); });
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasLogging);
    ASSERT_TRUE(finished);
    EXPECT_NE(dynamic_cast<COnlineHubState*>(game->GetStateStack().GetTop()), nullptr);
    EXPECT_EQ(TopScreen(), COnlineSignInState::kScreenOnlineMenus);
    EXPECT_NE(log.find("[states] top 50"), std::string::npos) << log;
    EXPECT_EQ(session.GetGameKind(), GameMpManager::GAME_KIND_NONE) << "only the invitations and armory set it";
    // The count has to be asserted before the first event is read by its index. The last value of
    // that event is the 4 friends set above.
    ASSERT_EQ(TrackedEvents(28575, 4).size(), 1u);
    EXPECT_EQ(TrackedEvents(28575, 4)[0], (std::vector<int32_t>{0, game->GetCoinsCount(), 0, 4}));
    EXPECT_TRUE(Asked("save login"));
    EXPECT_TRUE(Asked("back end login"));
}

TEST_F(COnlineSignInStateTest, ALobbyInvitationEndsOnTheInvitersRoomList) {
    SetPendingMatchInvite(INVITE_FROM_LOBBY, "bob");
    SetPendingInviteState(INVITE_HANDLED);
    Push();
    ASSERT_TRUE(RunUntil([&] { return !SignInOnTop(); }));
    EXPECT_NE(dynamic_cast<CRoomListState*>(game->GetStateStack().GetTop()), nullptr);
    EXPECT_TRUE(Asked("rooms of bob"));
    EXPECT_EQ(session.GetGameKind(), GameMpManager::GAME_KIND_ONLINE);
    const std::vector<int32_t>& history = menus->GetScreenHistory();
    // Guards the step back by two entries below. Both are compared because the way to the
    // inviter's rooms leads over the online menus' screen.
    ASSERT_GE(history.size(), 2u);
    EXPECT_EQ(std::vector<int32_t>(history.end() - 2, history.end()),
              (std::vector<int32_t>{COnlineSignInState::kScreenOnlineMenus, COnlineSignInState::kScreenInviterRooms}));
}

TEST_F(COnlineSignInStateTest, ASocialInvitationIsSentAndOpensTheRoomSetUp) {
    SetPendingMatchInvite(INVITE_FROM_SOCIAL_VIEWS, "cy");
    SetPendingInviteState(INVITE_HANDLED);
    Push();
    ASSERT_TRUE(RunUntil([&] { return !SignInOnTop(); }));
    EXPECT_NE(dynamic_cast<COnlineRoomState*>(game->GetStateStack().GetTop()), nullptr);
    EXPECT_TRUE(Asked("send invite"));
    // Once sent, the invitation is used up; left pending, it would take effect again at the next
    // sign-in.
    EXPECT_EQ(GetPendingInviteState(), INVITE_NONE);
    EXPECT_EQ(menus->GetScreenHistory().back(), COnlineSignInState::kScreenRoomSetup);
}

TEST_F(COnlineSignInStateTest, TheArmoryFlagOpensTheOnlineArmory) {
    session.SetArmoryRequested(true);
    // A reward still waiting when the armory opens must be gone afterwards, so it starts at a
    // value other than 0.
    stats.SetPendingCoinReward(30);
    Push();
    ASSERT_TRUE(RunUntil([&] { return !SignInOnTop(); }));
    EXPECT_NE(dynamic_cast<COnlineHubState*>(game->GetStateStack().GetTop()), nullptr);
    EXPECT_EQ(TopScreen(), COnlineSignInState::kScreenOnlineArmory);
    EXPECT_EQ(stats.GetPendingCoinReward(), 0);
    EXPECT_EQ(session.GetGameKind(), GameMpManager::GAME_KIND_ONLINE);
}

TEST_F(COnlineSignInStateTest, PopStateCancelsTheRequestsAndDeletesTheClients) {
    SetPendingMatchInvite(INVITE_FROM_LOBBY, "bob");
    session.SetArmoryRequested(true);
    COnlineSignInState& state = Push();
    // Declared outside the fake because the fake goes with the popped state. What it notes on its
    // way out is still readable here afterwards.
    FakeSignInServices::STeardown teardown;
    fake->teardown = &teardown;
    // Leaving from step 5 on means breaking off after the request to sign in, not before it.
    ASSERT_TRUE(RunUntil([&] { return state.GetSignInStep() >= 5; }));
    Send({"PopState"});
    Frame();
    EXPECT_FALSE(SignInOnTop());
    EXPECT_TRUE(teardown.cancelled);
    EXPECT_TRUE(teardown.lobbyDeleted);
    EXPECT_TRUE(teardown.storageDeleted);
    // An invitation and the armory request were both set before the push. Cancelling has to drop
    // them, or the next sign-in would follow a wish the player gave up.
    EXPECT_EQ(GetPendingInviteState(), INVITE_NONE);
    EXPECT_FALSE(session.IsArmoryRequested());
}

} // namespace
} // namespace signintest

// The login panel: empty credentials switch remember-me on, its native fields follow "ShowTextFields",
// "HideTextFields" and the screen's turns (staying hidden when hidden), typed text reaches the session through
// the game's copy and never the log, an invitation's check goes to the screen of the missing credential, and
// "PopState" always clears the pending invitation.
#include "MenuCommandsFixture.h"

#include "Game/GameDelegate.h"
#include "Game/GameDelegateServices.h"
#include "Menu/CMenuSwitch.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CKelvoLoginState.h"
#include "Screens/COnlineSignInState.h"
#include "Screens/MatchInvite.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/support/EngineLogCapture.h"

#include "platform/app/NSRunLoop.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/UIApplication.h"

namespace menucommandstest {
namespace {

class CKelvoLoginStateTest : public MenuCommandsTest {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        // The fields live on the main thread's run loop.
        m_application = std::make_unique<platform::app::UIApplication>(std::make_unique<GameDelegate>(),
                                                                       platform::app::RunSettings{});
        // The menu file holds just the remember-me switch; the name and password fields are native
        // ones that the panel makes itself.
        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        writer.AddWidget(CMenuSwitch::kKind, SwitchWidget(CKelvoLoginState::kRememberMeSwitch));
        LoadMenus(writer);
        // The stack owns this state; the pointer is kept only to check that it is on top again
        // after "PopState".
        m_below = new CountingState;
        game->GetStateStack().PushState(m_below);
    }
    void TearDown() override {
        // The order matters: the panel leaves first, then the run loop gets a pass while the
        // application still exists, and only then are the application and its services taken down.
        game->GetStateStack().Clear();
        RunMainLoop();
        ResetPendingMatchInvite();
        m_application.reset();
        ResetGameDelegateServices();
        MenuCommandsTest::TearDown();
    }
    void RunMainLoop() { platform::app::NSRunLoop::currentRunLoop().runOnce(platform::app::RunLoopClock::now()); }
    // The panel on top, past the update its entry skips.
    CKelvoLoginState& Open() {
        // The stack owns the panel, so the reference holds only until the panel is popped or
        // replaced.
        auto* login = new CKelvoLoginState;
        game->GetStateStack().PushState(login);
        game->GetStateStack().UpdateTop();
        return *login;
    }
    void Send(CKelvoLoginState& login, const char* command) {
        // The command is acted on in the following update, and the run loop then gets its turn for
        // the native fields. That update may remove the panel, as with "PopState", so login is not
        // used after this line.
        login.OnCommand(command);
        game->GetStateStack().UpdateTop();
        RunMainLoop();
    }
    void TypeInto(const TextInputHandle& field, const std::string& text) {
        ASSERT_NE(field.textInput, nullptr);
        ASSERT_NE(field.textInput->textField(), nullptr);
        // Typed text goes to the first responder, so the field has to take that role before the
        // application types.
        field.textInput->textField()->becomeFirstResponder();
        m_application->typeText(text);
    }

    std::unique_ptr<platform::app::UIApplication> m_application;
    CountingState* m_below = nullptr;
};

TEST_F(CKelvoLoginStateTest, EmptyCredentialsSwitchRememberMeOnAndShowItOnTheSwitch) {
    hub.SetLoginInfo("", "", false);
    Open();
    EXPECT_TRUE(hub.IsRememberMe());
    EXPECT_TRUE(Get<CMenuSwitch>(CKelvoLoginState::kRememberMeSwitch).IsOn());

    // This empties the whole stack, m_below included, so the second panel opens alone.
    game->GetStateStack().Clear();
    hub.SetLoginInfo("anna", "", false);
    // The switch belongs to the loaded menu and is still on from the first panel. Turned off here,
    // it shows that opening the panel with a stored name does not turn it on.
    Get<CMenuSwitch>(CKelvoLoginState::kRememberMeSwitch).SetOn(false);
    Open();
    EXPECT_FALSE(hub.IsRememberMe()) << "a stored name keeps the choice";
    EXPECT_FALSE(Get<CMenuSwitch>(CKelvoLoginState::kRememberMeSwitch).IsOn());
}

TEST_F(CKelvoLoginStateTest, TheFieldsFollowTheCommandsAndTheScreenTurnsUnlessHidden) {
    CKelvoLoginState& login = Open();
    EXPECT_FALSE(login.HasTextFields());
    Send(login, "ShowTextFields");
    ASSERT_TRUE(login.HasTextFields());
    const TextInput* first = login.GetUserField().textInput.get();
    // The fields are made again within the update itself; no pass of the run loop is needed before
    // they are checked.
    game->SetOrientation(1);
    game->GetStateStack().UpdateTop();
    ASSERT_TRUE(login.HasTextFields());
    EXPECT_NE(login.GetUserField().textInput.get(), first) << "made again for the turned screen";

    Send(login, "HideTextFields");
    EXPECT_FALSE(login.HasTextFields());
    EXPECT_TRUE(login.AreFieldsHidden());
    // A different value from the 1 set above, so the screen really turns again.
    game->SetOrientation(3);
    game->GetStateStack().UpdateTop();
    EXPECT_FALSE(login.HasTextFields()) << "hidden fields stay hidden";
}

TEST_F(CKelvoLoginStateTest, TypedTextReachesTheSessionAndThePasswordNoLogLine) {
    hub.SetLoginInfo("", "", true);
    // The captures start before the panel opens and cover the engine's log, stdout and stderr, so
    // the search takes in the whole path from typing to sign-in.
    tests::EngineLogCapture log;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    CKelvoLoginState& login = Open();
    Send(login, "ShowTextFields");
    TypeInto(login.GetUserField(), "anna");
    TypeInto(login.GetPasswordField(), "s3cret99");
    // The run loop goes first to deliver the typing; the update after it passes the text on to the
    // session.
    RunMainLoop();
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(hub.GetUserName(), "anna");
    EXPECT_EQ(hub.GetPassword(), "s3cret99");
    // This starts the sign-in with the typed credentials, so the log check also covers the moment
    // the password is put to use.
    Send(login, "ChangeState: LoginPanel");
    EXPECT_NE(dynamic_cast<const COnlineSignInState*>(game->GetStateStack().GetTop()), nullptr);
    const std::string output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(output.find("s3cret99"), std::string::npos) << output;
    EXPECT_EQ(log.lines.find("s3cret99"), std::string::npos) << log.lines;
}

// An accepted invitation checks the stored credentials: a missing one shows its screen and no field is made.
TEST_F(CKelvoLoginStateTest, ACheckWithoutCredentialsAsksForThemAndPopStateClearsTheInvitation) {
    hub.SetLoginInfo("anna", "", true);
    // Set before the panel opens. Open() uses up the update that the entry skips, so the check
    // happens in the next one, where the name is present but the password is not.
    SetPendingInviteState(CKelvoLoginState::kInviteChecking);
    CKelvoLoginState& login = Open();
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(GetPendingInviteState(), CKelvoLoginState::kInviteCredentialsMissing);
    EXPECT_FALSE(login.HasTextFields());
    ASSERT_NE(GameMpManager::Get(), nullptr);
    // Switched on beforehand, so the later check proves that "PopState" clears this request along
    // with the invitation.
    GameMpManager::Get()->SetArmoryRequested(true);
    Send(login, "PopState");
    EXPECT_EQ(GetPendingInviteState(), INVITE_NONE);
    EXPECT_FALSE(GameMpManager::Get()->IsArmoryRequested()) << "a later sign-in opens the online menus";
    EXPECT_EQ(game->GetStateStack().GetTop(), m_below);
}

TEST_F(CKelvoLoginStateTest, ACheckWithBothCredentialsSignsIn) {
    hub.SetLoginInfo("anna", "pw", true);
    SetPendingInviteState(CKelvoLoginState::kInviteChecking);
    Open();
    // The first update after the skipped one; with name and password both stored, the check goes
    // straight on to the sign-in state without any command.
    game->GetStateStack().UpdateTop();
    EXPECT_NE(dynamic_cast<const COnlineSignInState*>(game->GetStateStack().GetTop()), nullptr);
}

} // namespace
} // namespace menucommandstest

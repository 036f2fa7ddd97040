// Match invitations: the pending one is kept (the last one wins, set from any thread), taken up by the frame only
// under a calm top state, and accepted by loading the menus afresh; the player's invitation reaches the message
// service as its exact request.
#include "OnlineServicesFixture.h"

#include "Screens/CMenuLoadingState.h"
#include "Screens/MatchInvite.h"
#include "Screens/MatchInviteActions.h"
#include "tests/src/Screens/CountingState.h"

#include <atomic>
#include <thread>

namespace menucommandstest {
namespace {

class MatchInviteTest : public MenuCommandsTest {
protected:
    void TearDown() override {
        ResetPendingMatchInvite();
        game->GetStateStack().Clear();
        MenuCommandsTest::TearDown();
    }
    bool MenusLoadAlone() const {
        const CStateStack& stack = game->GetStateStack();
        return stack.GetTopIndex() == 0 && stack.GetTop()->IsType(CMenuLoadingState::kTypeId);
    }
};

TEST_F(MatchInviteTest, OnlyACalmTopStateTakesAnInvitationUp) {
    const struct {
        int type;
        bool calm;
    } cases[] = {
        {StateTypeId::kKelvo, false},       {StateTypeId::kLoading, false},     {34, false},
        {StateTypeId::kMenuLoading, false}, {StateTypeId::kStartupData, false}, {StateTypeId::kLogoVideo, false},
        {StateTypeId::kGameplay, true},     {StateTypeId::kMainMenu, true},     {StateTypeId::kPauseMenu, true}};
    for (const auto& entry : cases) {
        const CountingState top(nullptr, entry.type);
        EXPECT_EQ(MayAcceptPendingMatchInvite(&top), entry.calm) << entry.type;
    }
}

TEST_F(MatchInviteTest, ASecondInvitationOverwritesKindAndUserAndNamesAreCut) {
    SetPendingMatchInvite(INVITE_FROM_SOCIAL_VIEWS, "anna");
    SetPendingMatchInvite(INVITE_FROM_LOBBY, "a_name_of_twenty_chars");
    EXPECT_EQ(GetPendingInviteState(), INVITE_PENDING);
    EXPECT_EQ(GetPendingInviteKind(), INVITE_FROM_LOBBY);
    EXPECT_EQ(GetPendingInviteUser(), "a_name_of_twenty") << "16 characters";
}

// The platform's thread records invitations while the game thread polls them: each user read is one that was
// written whole.
TEST_F(MatchInviteTest, AnInvitationSetFromAnotherThreadIsReadWhole) {
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            SetPendingMatchInvite(INVITE_FROM_LOBBY, i % 2 == 0 ? "anna" : "bob");
        }
        done.store(true);
    });
    while (!done.load()) {
        if (GetPendingInviteState() == INVITE_PENDING) {
            const std::string user = GetPendingInviteUser();
            EXPECT_TRUE(user == "anna" || user == "bob") << user;
            EXPECT_EQ(GetPendingInviteKind(), INVITE_FROM_LOBBY);
        }
    }
    writer.join();
}

// The platform's thread records invitations while the game thread's frames poll and take them up (under the
// thread sanitizer too): every one taken up names one of the users whole, and the last one is taken up.
TEST_F(MatchInviteTest, InvitationsSetFromAnotherThreadWhileTheFramePollsAreTakenUpWhole) {
    CStateStack& stack = game->GetStateStack();
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i) {
            SetPendingMatchInvite(i % 2 == 0 ? INVITE_FROM_LOBBY : INVITE_FROM_SOCIAL_VIEWS, i % 2 == 0 ? "anna" : "bob");
            std::this_thread::yield();
        }
        done.store(true);
    });
    int accepted = 0;
    while (!done.load() || GetPendingInviteState() == INVITE_PENDING) {
        // A calm top for each frame: the one before left the menus loading.
        if (stack.GetTop() == nullptr || !stack.GetTop()->IsType(StateTypeId::kGameplay)) {
            stack.Clear();
            stack.PushState(new CountingState(nullptr, StateTypeId::kGameplay));
        }
        game->UpdateFrame();
        if (MenusLoadAlone()) {
            ++accepted;
            const std::string user = GetPendingInviteUser();
            EXPECT_TRUE(user == "anna" || user == "bob") << user;
        }
    }
    writer.join();
    EXPECT_GE(accepted, 1);
    EXPECT_EQ(GetPendingInviteState(), INVITE_HANDLED) << "the last invitation was taken up";
}

// During a level's loading the invitation waits; under the playing state the frame accepts it: the lobby's flag
// cleared and the menus loading alone.
TEST_F(MatchInviteTest, TheFrameWaitsForACalmTopStateThenTheMenusLoadAfresh) {
    CStateStack& stack = game->GetStateStack();
    auto* loading = new CountingState(nullptr, StateTypeId::kLoading);
    stack.PushState(loading);
    hub.SetInvitationState(COnlineHub::kInvitationPending);
    SetPendingMatchInvite(INVITE_FROM_LOBBY, "anna");
    game->UpdateFrame();
    EXPECT_EQ(GetPendingInviteState(), INVITE_PENDING);
    EXPECT_EQ(stack.GetTop(), loading);

    stack.ChangeState(new CountingState(nullptr, StateTypeId::kGameplay), true);
    game->UpdateFrame();
    EXPECT_EQ(GetPendingInviteState(), INVITE_HANDLED);
    EXPECT_EQ(hub.GetInvitationState(), 0);
    EXPECT_TRUE(MenusLoadAlone());
}

TEST_F(MatchInviteTest, AcceptingOverTheMainMenuUnloadsTheMenus) {
    LoadEmptyScreen();
    ASSERT_NE(menus->FindScreen(kScreenId), nullptr);
    CStateStack& stack = game->GetStateStack();
    stack.PushState(new CountingState(nullptr, StateTypeId::kMainMenu));
    stack.PushState(new CountingState(nullptr, StateTypeId::kPauseMenu));
    SetPendingMatchInvite(INVITE_FROM_SOCIAL_VIEWS, "anna");
    AcceptPendingMatchInvite();
    EXPECT_EQ(menus->FindScreen(kScreenId), nullptr) << "unloaded";
    EXPECT_EQ(GetPendingInviteState(), INVITE_HANDLED);
    EXPECT_TRUE(MenusLoadAlone());
}

using MatchInviteSendTest = OnlineServicesTest;

TEST_F(MatchInviteSendTest, TheInvitationReachesTheMessageServiceAsItsExactRequest) {
    hub.GetMatchServices()->messages().SetUser("bob");
    SetPendingMatchInvite(INVITE_FROM_LOBBY, "sixteen_chars_16");
    const size_t tracked = TrackedEvents(22372, 1).size();
    SendMatchInvite();
    ASSERT_TRUE(Pump([&] {
        hub.GetMatchServices()->Update();
        return !m_web->records().empty() && !hub.GetMatchServices()->messages().IsInFlight();
    }));
    EXPECT_EQ(m_web->records().back(), "f|77|i|18154|u|bob|t|8|l||o||n|sixteen_chars_16|");
    const std::vector<std::vector<int32_t>> events = TrackedEvents(22372, 1);
    ASSERT_EQ(events.size(), tracked + 1);
    EXPECT_EQ(events.back(), std::vector<int32_t>{22381});
    ResetPendingMatchInvite();
}

} // namespace
} // namespace menucommandstest

// Leaving a match against the online services on loopback: the confirmed quit of an online match leaves the
// lobby, pays the match coins, reports the match and queues the card's upload before the session ends; a local
// match does none of the online steps. The match-ended notice and the connection-lost screen close the lobby
// client and end the session, once.
#include "OnlineServicesFixture.h"

#include "HUD/CButton.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CSpriteManager.h"
#include "Multiplayer/Comms.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Progress/CPlayerStats.h"
#include "Screens/CConfirmDialogState.h"
#include "Screens/CConnectionLostState.h"
#include "Screens/CMatchEndedNoticeState.h"
#include "Screens/CMenuLoadingState.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/WrittenSheet.h"

namespace menucommandstest {
namespace {

// The storage's request that writes the player's card.
constexpr int32_t kWriteCardRequest = 6;

class OnlineMatchExitTest : public OnlineServicesTest {
protected:
    void SetUp() override {
        OnlineServicesTest::SetUp();
        // The chat board's button animations: idle, pressed and an activation that has played out at once.
        tools::SpriteSheet source;
        source.images = {"a.png"};
        source.modules = {{0, 0, 20, 20}};
        const uint16_t frame = source.AddFrame({{0, 0, 0, 0}});
        for (int animation = 0; animation < 3; ++animation) {
            source.AddAnimation({{frame, 1}});
        }
        ASSERT_TRUE(AdoptWrittenSheet(m_sprites, "Chatboard.bsprite", source));
        m_gains.xp[34] = 50; // coins: half the match points
    }
    // A match of this device's player with 301 match points, 25 coins collected.
    void StartMatch(bool local) {
        session.Start(false, local);
        session.SetExperienceGainData(&m_gains);
        MpPlayer& me = session.GetPlayer(0);
        me.active = true;
        me.matchPoints = 301;
        m_stats.SetCoinBase(25);
    }
    // The dialog asking to quit, over a stand-in of the given type (the game below it, or the results).
    void QuitThroughTheDialog(int32_t typeBelow) {
        CStateStack& stack = game->GetStateStack();
        stack.PushState(new CountingState(nullptr, StateTypeId::kGameplay));
        stack.PushState(new CountingState(nullptr, typeBelow));
        auto* dialog = new CConfirmDialogState(CConfirmDialogState::kNoMessage, CConfirmDialogState::KIND_QUIT);
        stack.PushState(dialog);
        dialog->GetButtons().Get(CConfirmDialogState::kConfirmButton)->SetActivationForced(true);
        stack.UpdateTop();
    }
    bool WroteCard() const {
        const CQuorra& storage = *m_backEnd->GetStorage();
        return storage.GetCurrentRequest() == kWriteCardRequest ||
               std::any_of(storage.GetQueue().begin(), storage.GetQueue().end(),
                           [](const CQuorra::Request& request) { return request.type == kWriteCardRequest; });
    }
    bool MenusLoadAlone() const {
        const CStateStack& stack = game->GetStateStack();
        return stack.GetTopIndex() == 0 && stack.GetTop()->IsType(CMenuLoadingState::kTypeId);
    }
    // Gives the match services the time to send what they were given; true once the report has arrived and
    // its answer has been read.
    bool ReportArrives() {
        return Pump([&] {
            const std::vector<std::string> functions = Functions();
            return std::find(functions.begin(), functions.end(), "101") != functions.end() &&
                   !hub.GetMatchServices()->matchWeb().IsInFlight();
        });
    }

    CSpriteManager m_sprites;
    CComponentMPXPGain m_gains;
    CPlayerStats m_stats;
};

TEST_F(OnlineMatchExitTest, QuittingAnOnlineMatchLeavesTheLobbyPaysReportsAndEndsTheSession) {
    StartMatch(false);
    StorageReady(*m_backEnd->GetStorage());
    const int32_t coins = game->GetCoinsCount();
    struct SSeen {
        int32_t state, next;
        bool connected;
        int32_t coins;
        bool multiplayer;
    };
    std::vector<SSeen> seen;
    m_lobby->onSetLobbyState = [&](int32_t state, int32_t next) {
        seen.push_back(
            {state, next, m_lobby->GetMPLobby() != nullptr, game->GetCoinsCount(), GameMpManager::IsMultiplayerGame()});
    };
    QuitThroughTheDialog(StateTypeId::kPauseMenu);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].state, CLobbySkin::kStateLeavingRoom);
    EXPECT_EQ(seen[0].next, CLobbySkin::kStateInLobby);
    EXPECT_TRUE(seen[0].connected && seen[0].multiplayer) << "the lobby is left first";
    EXPECT_EQ(seen[0].coins, coins) << "before the coins";
    EXPECT_EQ(m_lobby->GetMPLobby(), nullptr) << "disconnected";
    EXPECT_EQ(game->GetCoinsCount(), coins + 301 * 50 / 100 + 25);
    EXPECT_EQ(m_stats.GetCoinBase(), 0) << "the collected coins pay once";
    EXPECT_TRUE(WroteCard()) << "the card's upload is queued";
    EXPECT_FALSE(GameMpManager::IsMultiplayerGame()) << "the session has ended";
    EXPECT_TRUE(MenusLoadAlone());
    EXPECT_TRUE(ReportArrives()) << "the match result is reported";
}

// Over the results screen the match was paid and reported there; the lobby is still left.
TEST_F(OnlineMatchExitTest, QuittingFromTheResultsOnlyLeavesTheLobby) {
    StartMatch(false);
    const int32_t coins = game->GetCoinsCount();
    QuitThroughTheDialog(StateTypeId::kMatchResults);
    EXPECT_EQ(m_lobby->GetLobbyState(), CLobbySkin::kStateLeavingRoom);
    EXPECT_EQ(m_lobby->GetMPLobby(), nullptr);
    EXPECT_EQ(game->GetCoinsCount(), coins);
    EXPECT_EQ(m_stats.GetCoinBase(), 25);
    EXPECT_FALSE(GameMpManager::IsMultiplayerGame());
    EXPECT_TRUE(Functions().empty()) << "no report";
}

TEST_F(OnlineMatchExitTest, QuittingALocalMatchDoesNoneOfTheOnlineSteps) {
    StartMatch(true);
    const int32_t coins = game->GetCoinsCount();
    int lobbyStates = 0;
    m_lobby->onSetLobbyState = [&](int32_t, int32_t) { ++lobbyStates; };
    QuitThroughTheDialog(StateTypeId::kPauseMenu);
    EXPECT_EQ(lobbyStates, 0);
    EXPECT_NE(m_lobby->GetMPLobby(), nullptr);
    EXPECT_EQ(game->GetCoinsCount(), coins);
    EXPECT_EQ(m_stats.GetCoinBase(), 25);
    EXPECT_FALSE(WroteCard());
    EXPECT_FALSE(GameMpManager::IsMultiplayerGame()) << "the session still ends";
    EXPECT_TRUE(MenusLoadAlone());
    EXPECT_TRUE(Functions().empty());
}

// The notice leaves the lobby as it comes up and ends the session on OK; the connection-lost screen that
// follows finds no session left to end and drops the lobby client all the same.
TEST_F(OnlineMatchExitTest, TheMatchEndedNoticeAndTheConnectionLostScreenEndTheSessionOnce) {
    StartMatch(false);
    int lobbyStates = 0;
    m_lobby->onSetLobbyState = [&](int32_t, int32_t) { ++lobbyStates; };
    CStateStack& stack = game->GetStateStack();
    stack.PushState(new CountingState(nullptr, StateTypeId::kMainMenu));
    auto* notice = new CMatchEndedNoticeState(1);
    EXPECT_EQ(lobbyStates, 1);
    EXPECT_EQ(m_lobby->GetMPLobby(), nullptr);
    stack.PushState(notice);
    EXPECT_TRUE(GameMpManager::IsMultiplayerGame()) << "the match stays until OK";
    notice->GetOkButton()->SetActivationForced(true);
    stack.UpdateTop();
    EXPECT_FALSE(GameMpManager::IsMultiplayerGame());
    EXPECT_EQ(session.GetGameKind(), 0);
    EXPECT_TRUE(MenusLoadAlone());

    // A local match that lost its connection: the lobby client goes whatever the connection.
    StartMatch(true);
    JoinRoom();
    stack.PushState(new CountingState(nullptr, StateTypeId::kMainMenu));
    auto* lost = new CConnectionLostState(2);
    stack.PushState(lost);
    lost->OnCommand("ReturnToMainMenu");
    stack.UpdateTop();
    EXPECT_EQ(m_lobby->GetMPLobby(), nullptr);
    EXPECT_FALSE(GameMpManager::IsMultiplayerGame());
    EXPECT_EQ(lobbyStates, 1) << "only the notice told the lobby";
}

} // namespace
} // namespace menucommandstest

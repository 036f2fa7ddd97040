// The local server list and waiting rooms, the online room and the match creation, driven as the menus drive
// them: commands in the queue, the session's transport and the lobby client shaped by the test.
#include "Screens/CCreateMatchState.h"
#include "Screens/CConnectionLostState.h"
#include "Screens/CHostSetupState.h"
#include "Screens/CLoadingState.h"
#include "Screens/CMainMenuState.h"
#include "Screens/COnlineMatchStartState.h"
#include "Screens/COnlineRoomState.h"
#include "Screens/CWifiClientRoomState.h"
#include "Screens/CWifiHostRoomState.h"
#include "Screens/CWifiServerListState.h"
#include "Screens/MatchSetupTracking.h"
#include "tests/src/Screens/WaitingRoomFixture.h"

#include <gtest/gtest.h>

namespace {

using waitingroomtest::WaitingRoomTest;
namespace tracking = match_setup_tracking;

// --- The local server list ---------------------------------------------------------------------------------

class ServerListTest : public WaitingRoomTest {
protected:
    void OpenList() {
        game->GetStateStack().PushState(new CWifiServerListState);
        ASSERT_NE(session.GetComms(), nullptr) << "the list searches from its making on";
    }
    void AddServer(const char* name, std::initializer_list<uint8_t> details, int32_t device) {
        const std::vector<uint8_t> bytes(details);
        session.GetLobbyList().AddPlayerToLobbyListHandler(name, bytes.data(), static_cast<int32_t>(bytes.size()),
                                                           device);
    }
};

TEST_F(ServerListTest, AServerShowsItsLevelPlayersAndModeAndJoinFollowsTheSelection) {
    OpenList();
    AddServer("den", {5, 3, 8, 2}, 3);
    Frames();
    CMenuTable& table = TableOf(CWifiServerListState::kServerTable);
    ASSERT_EQ(table.GetRowCount(), 1);
    EXPECT_STREQ(table.GetCellText(0, 0), "den");
    EXPECT_EQ(table.GetCellText(0, 1), LevelText(5));
    EXPECT_STREQ(table.GetCellText(0, 2), "3/8");
    EXPECT_EQ(table.GetCell(0, 3)->frame, 608);
    EXPECT_EQ(table.GetRowStyle(0), 0);
    EXPECT_FALSE(Widget(CWifiServerListState::kJoinButton).IsEnabled());
    table.SetSelectedRow(0);
    Frames();
    EXPECT_TRUE(Widget(CWifiServerListState::kJoinButton).IsEnabled());
    table.SetSelectedRow(-1);
    Frames();
    EXPECT_FALSE(Widget(CWifiServerListState::kJoinButton).IsEnabled());
}

TEST_F(ServerListTest, JoiningOpensTheRoomOfTheServersModeAndAFailedJoinTheErrorScreen) {
    const struct {
        uint8_t mode;
        bool reachable;
        int32_t screen;
    } cases[] = {{7, true, CWifiServerListState::kMode7RoomScreen},
                 {2, true, CWifiServerListState::kRoomScreen},
                 {2, false, -1}};
    for (const auto& join : cases) {
        game->GetStateStack().Clear();
        OpenList();
        const int32_t device =
            join.reachable ? AddPeer(*session.GetComms(), "den", Comms::kDeviceKnown) : 7; // 7: no such device
        AddServer("den", {1, 1, 4, join.mode}, device);
        Frames();
        TableOf(CWifiServerListState::kServerTable).SetSelectedRow(0);
        Command("Join");
        if (join.reachable) {
            EXPECT_NE(Top<CWifiClientRoomState>(), nullptr) << int(join.mode);
            EXPECT_EQ(game->GetStateStack().GetTopIndex(), 1) << "the list stays below the room";
            EXPECT_EQ(TopScreen(), join.screen) << int(join.mode);
        } else {
            EXPECT_NE(Top<CConnectionLostState>(), nullptr);
            EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0) << "the error replaced the list";
        }
    }
}

TEST_F(ServerListTest, ALostTransportEndsTheSessionAndShowsTheLostScreenOnce) {
    OpenList();
    Frames();
    session.GetComms()->SetState(Comms::kStateIdle);
    Frames();
    EXPECT_EQ(session.GetComms(), nullptr) << "the session ended";
    EXPECT_EQ(TopScreen(), CWifiServerListState::kConnectionLostScreen);
    menus->ChangeScreen(kScreenId);
    Frames(3);
    EXPECT_EQ(TopScreen(), kScreenId) << "shown once";
}

TEST_F(ServerListTest, RefreshWaitsSixSecondsAndPopEndsTheSearch) {
    OpenList();
    Frames();
    EXPECT_FALSE(Widget(CWifiServerListState::kRefreshButton).IsEnabled());
    platform::app::RunLoopClock::advance(6.5);
    Frames();
    EXPECT_TRUE(Widget(CWifiServerListState::kRefreshButton).IsEnabled());
    Command("Refresh");
    EXPECT_FALSE(Widget(CWifiServerListState::kRefreshButton).IsEnabled());
    Command("PopState");
    EXPECT_EQ(game->GetStateStack().GetTop(), nullptr);
    EXPECT_EQ(session.GetComms(), nullptr);
}

// --- The local client room -----------------------------------------------------------------------------------

class ClientRoomTest : public WaitingRoomTest {
protected:
    // The list below, searching, and the room of a joined host of level 1 in mode 2.
    void JoinRoom() {
        game->GetStateStack().PushState(new CWifiServerListState);
        session.SetCurrentMap(1);
        session.SetGameMode(2);
        AddPeer(*session.GetComms(), "host", Comms::kDeviceConnected);
        session.GetComms()->SetState(Comms::kStateConnected);
        const uint8_t details[] = {1, 2, 4, 2};
        session.SetGameDetails(details, sizeof details);
        session.GetLobbyList().AddPlayerToLobbyListHandler("host", details, 4, 0);
        game->GetStateStack().PushState(new CWifiClientRoomState(false));
        Frames();
    }
    void HostSends(uint8_t type) {
        const uint8_t message[32] = {type};
        session.HandleBaseMessages(type, message, sizeof message, 0);
    }
};

TEST_F(ClientRoomTest, TheRoomShowsTheJoinedGameAndItsPlayers) {
    JoinRoom();
    EXPECT_EQ(Get<CMenuText>(CWifiClientRoomState::kMapText).GetDisplayText().value_or(""), LevelText(1));
    EXPECT_EQ(TableOf(CWifiClientRoomState::kPlayerTable).GetRowCount(), 1);
    EXPECT_FALSE(Widget(CWifiClientRoomState::kStartButton).IsVisible());
    EXPECT_TRUE(Widget(CWifiClientRoomState::kWaitingText).IsVisible());
}

TEST_F(ClientRoomTest, TheStartOfLoadingLoadsTheLevelOnAClearedStack) {
    JoinRoom();
    HostSends(16);
    Frames();
    ASSERT_EQ(game->GetStateStack().GetTopIndex(), 0);
    EXPECT_NE(Top<CLoadingState>(), nullptr);
    EXPECT_EQ(session.GetLobbyList().GetPlayersCount(), 0);
    EXPECT_TRUE(menus->GetScreens().empty()) << "the menus were unloaded";
    EXPECT_EQ(Events(tracking::kEventStartLoading).size(), 0u) << "level 1 has no tracking code";
}

TEST_F(ClientRoomTest, AFullServerIsToldAndLeavingSearchesAgain) {
    JoinRoom();
    session.SetCurrentMap(902);
    HostSends(Comms::kMessageServerFull);
    Frames();
    EXPECT_NE(Top<CServerFullState>(), nullptr);
    EXPECT_EQ(session.GetComms(), nullptr);
    EXPECT_EQ(TopScreen(), CWifiClientRoomState::kServerFullScreen);
    const auto refused = Events(tracking::kEventRefused);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0][0], tracking::kKindLocal);
    EXPECT_EQ(refused[0][2], 28363);
    EXPECT_EQ(refused[0][3], 28357) << "mode 2";
    EXPECT_EQ(refused[0][11], tracking::kReasonServerFull);

    Command("PopState");
    EXPECT_NE(Top<CWifiServerListState>(), nullptr);
    EXPECT_NE(session.GetComms(), nullptr) << "the list below searches again";
}

TEST_F(ClientRoomTest, LeavingTracksTheReasonAndTheListSearchesAgain) {
    JoinRoom();
    session.SetCurrentMap(902);
    Command("PopState");
    EXPECT_NE(Top<CWifiServerListState>(), nullptr);
    ASSERT_NE(session.GetComms(), nullptr);
    EXPECT_EQ(session.GetComms()->GetState(), Comms::kStateSearching);
    const auto left = Events(tracking::kEventRoom, 13);
    ASSERT_EQ(left.size(), 1u) << "the destroyed room tracks nothing more";
    EXPECT_EQ(left[0][11], tracking::kReasonLeft);
}

TEST_F(ClientRoomTest, ALostHostShowsTheLostScreenOnce) {
    JoinRoom();
    session.SetCurrentMap(902);
    session.GetComms()->ClearDevicesList();
    Frames(3);
    EXPECT_EQ(TopScreen(), CWifiClientRoomState::kConnectionLostScreen);
    const auto lost = Events(tracking::kEventRoom, 12);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0][11], tracking::kReasonConnectionLost);
}

// --- The local host room ---------------------------------------------------------------------------------------

TEST_F(WaitingRoomTest, AModeSevenHostStartsOnlyWithExactlyOnePeer) {
    session.SetGameMode(7);
    session.Start(true, true);
    auto* room = new CWifiHostRoomState;
    game->GetStateStack().PushState(new CMainMenuState);
    // The room's own server start is not run: the test's transport stands for it.
    game->GetStateStack().ChangeState(room, true);
    Comms& comms = *session.GetComms();
    const struct {
        int peers;
        bool warning;
        bool start;
    } steps[] = {{0, true, false}, {1, false, true}, {2, true, false}};
    int added = 0;
    for (const auto& step : steps) {
        for (; added < step.peers; ++added) {
            AddPeer(comms, "peer", Comms::kDeviceConnected, static_cast<uint16_t>(100 + added));
        }
        Frames();
        EXPECT_EQ(Widget(CWifiHostRoomState::kMode7Warning).IsVisible(), step.warning) << step.peers;
        EXPECT_EQ(Widget(CWifiHostRoomState::kStartButton).IsEnabled(), step.start) << step.peers;
    }
}

} // namespace

// Joining a match as a client: the search leaves on "ReturnToMainMenu" while no server is known, connects to a
// server found the same frame instead, and the wait loads the match's level by name from the multiplayer list
// once the server starts loading; a level index outside the list, or a transport without its server, gives the
// connection-lost screen.
#include "MenuCommandsFixture.h"

#include "Multiplayer/Comms.h"
#include "Screens/CBluetoothWaitState.h"
#include "Screens/CConnectionLostState.h"
#include "Screens/CLoadingState.h"
#include "Screens/CMenuLoadingState.h"
#include "Screens/CServerSearchState.h"
#include "Screens/CWaitForMatchState.h"
#include "tests/src/Screens/CountingState.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <unistd.h>

namespace menucommandstest {
namespace {

// The multiplayer menus' state.
constexpr int kMultiplayerMenuType = 50;

class JoinStatesTest : public MenuCommandsTest {
protected:
    void SetUp() override {
        MenuCommandsTest::SetUp();
        LoadEmptyScreen();
        CComponentGameLevels campaign;
        CComponentMPLevels multiplayer;
        // The position in this list is the index a server sends: 0 names "mp0" and 1 names "mp1",
        // while 2 is the first index outside it.
        multiplayer.levels = {MultiplayerLevel("mp0", 902, 0xff), MultiplayerLevel("mp1", 903, 0xff)};
        BuildCatalogue(campaign, multiplayer);
        m_menuState = new CountingState(nullptr, kMultiplayerMenuType);
        // The stack takes the state over. m_menuState merely points at it and must not be followed
        // once the stack has been cleared.
        game->GetStateStack().PushState(m_menuState);
    }
    void TearDown() override {
        // The states go first, so none of them is still on the stack when the session they work
        // with ends.
        game->GetStateStack().Clear();
        session.EndSession();
        MenuCommandsTest::TearDown();
    }
    // The port and the address are stored in network byte order, as sockaddr_in requires; the
    // empty braces zero the remaining fields.
    static sockaddr_in Loopback(uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    // A client connected to a server (device 0) that has sent the match's level index.
    void ConnectedTo(int32_t map) {
        // The connection is put together by hand, without a handshake: the session starts, the
        // server enters the device list already connected, and the level index is set as if it had
        // arrived.
        session.Start(false, false);
        Comms& comms = *session.GetComms();
        comms.AddDevice("server", Loopback(9), Comms::kDeviceConnected);
        comms.SetState(Comms::kStateConnected);
        session.SetCurrentMap(map);
    }
    // Queues the one-byte message straight into the session, and the wait acts on it in its next
    // update. A failed ASSERT leaves this helper but not the test that called it.
    void ServerStartsLoading() {
        const uint8_t startLoading[] = {GameMpManager::kMessageStartLoading};
        ASSERT_TRUE(session.QueueGameMessage(startLoading, sizeof(startLoading), 0));
    }
    const gxGameState* Top() const { return game->GetStateStack().GetTop(); }

    CountingState* m_menuState = nullptr;
};

TEST_F(JoinStatesTest, WithNoServerFoundReturnToMainMenuLeavesTheOnlineGameAtOnce) {
    auto* search = new CServerSearchState;
    // The client is started by the constructor, so this can be checked before the state is pushed.
    ASSERT_TRUE(search->IsClientStarted());
    game->GetStateStack().PushState(search);
    ASSERT_TRUE(GameMpManager::IsMultiplayerGame());
    search->OnCommand("ReturnToMainMenu");
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(Top(), m_menuState);
    EXPECT_FALSE(GameMpManager::IsMultiplayerGame()) << "the session has ended";
    EXPECT_EQ(lobby->GetLobbyState(), CLobbySkin::kStateLeavingRoom);
    const std::vector<int32_t>& screens = menus->GetScreenHistory();
    // The comparison below steps back three entries from the end, which is valid only if the
    // history holds that many.
    ASSERT_GE(screens.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>(screens.end() - 3, screens.end()), (std::vector<int32_t>{150056, 150165, 150072}));
}

// Without the multiplayer menus below, leaving loads the menus afresh instead of emptying the stack.
TEST_F(JoinStatesTest, WithoutTheMultiplayerMenusBelowLeavingLoadsTheMenusAfresh) {
    game->GetStateStack().Clear();
    auto* search = new CServerSearchState;
    game->GetStateStack().PushState(search);
    search->OnCommand("ReturnToMainMenu");
    game->GetStateStack().UpdateTop();
    ASSERT_NE(Top(), nullptr);
    EXPECT_TRUE(Top()->IsType(CMenuLoadingState::kTypeId));
    // Index 0 means that the loading state stands alone: the search was replaced and not covered.
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0);
    EXPECT_FALSE(GameMpManager::IsMultiplayerGame());
}

TEST_F(JoinStatesTest, AServerFoundTheSameFrameWinsOverTheCommand) {
    auto* search = new CServerSearchState;
    game->GetStateStack().PushState(search);
    // The search is made first because its constructor starts the client. The server is then
    // entered in the device list by hand, so the result does not hang on discovery over the
    // network.
    session.GetComms()->AddDevice("server", Loopback(9), Comms::kDeviceKnown);
    search->OnCommand("ReturnToMainMenu");
    game->GetStateStack().UpdateTop();
    ASSERT_NE(dynamic_cast<const CWaitForMatchState*>(Top()), nullptr);
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 2) << "over the search";
    EXPECT_EQ(session.GetComms()->GetState(), Comms::kStateConnected);
    EXPECT_TRUE(GameMpManager::IsMultiplayerGame());
}

TEST_F(JoinStatesTest, AClientThatDoesNotStartShowsTheConnectionLostScreen) {
    // No file descriptor left for the client's socket.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free descriptor, and the soft limit is one more than the highest
    // number that may be handed out. If 0 to 4 are open, dup gives 5, and a limit of 5 makes the
    // next socket fail while the open descriptors go on working.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    // Copying the saved limits keeps the hard limit as it was, so the soft one can be raised again
    // afterwards.
    rlimit none = saved;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    auto* search = new CServerSearchState;
    // The limit is restored straight after the constructor, before the checks and the later states
    // need descriptors of their own.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_FALSE(search->IsClientStarted());
    game->GetStateStack().PushState(search);
    game->GetStateStack().UpdateTop();
    ASSERT_NE(dynamic_cast<const CConnectionLostState*>(Top()), nullptr);
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 2) << "over the search";
}

TEST_F(JoinStatesTest, TheStartedMatchLoadsTheListedLevelAtTheSentIndexWithoutATap) {
    ConnectedTo(1);
    auto* wait = new CWaitForMatchState;
    game->GetStateStack().PushState(wait);
    // One update without the message shows that being connected is not enough to leave the wait.
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(Top(), wait) << "the server has not started";
    ServerStartsLoading();
    game->GetStateStack().UpdateTop();
    const auto* loading = dynamic_cast<const CLoadingState*>(Top());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetLevelFile(), "mp1.lvc");
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0) << "on a cleared stack";
}

TEST_F(JoinStatesTest, ALevelIndexPastTheListOrALostServerGivesTheConnectionLostScreen) {
    for (const bool lost : {false, true}) {
        // Index 2 is one past the two listed levels. In the lost round the message is never sent,
        // so the empty device list alone has to bring up the screen.
        ConnectedTo(2);
        if (lost) {
            session.GetComms()->ClearDevicesList();
        } else {
            ServerStartsLoading();
        }
        game->GetStateStack().PushState(new CWaitForMatchState);
        game->GetStateStack().UpdateTop();
        ASSERT_NE(dynamic_cast<const CConnectionLostState*>(Top()), nullptr) << lost;
        EXPECT_EQ(game->GetStateStack().GetTopIndex(), 1) << "in the wait's place";
        // Removing the screen and ending the session gives the second round the same stack and a
        // fresh session.
        game->GetStateStack().PopState();
        session.EndSession();
    }
}

// The Bluetooth wait runs the menus and lets the player go back with "PopState".
TEST_F(JoinStatesTest, PopStateInTheBluetoothWaitReturnsToTheMainMenu) {
    auto* mainMenu = new CountingState(nullptr, StateTypeId::kMainMenu);
    game->GetStateStack().PushState(mainMenu);
    auto* wait = new CBluetoothWaitState(true);
    game->GetStateStack().PushState(wait);
    game->GetStateStack().UpdateTop();
    ASSERT_EQ(Top(), wait) << "waiting for a peer";
    wait->OnCommand("PopState");
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(Top(), mainMenu);
}

} // namespace
} // namespace menucommandstest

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

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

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
    session.SetCurrentMap(902);
    HostSends(16);
    Frames();
    ASSERT_EQ(game->GetStateStack().GetTopIndex(), 0);
    EXPECT_NE(Top<CLoadingState>(), nullptr);
    EXPECT_EQ(session.GetLobbyList().GetPlayersCount(), 0);
    EXPECT_TRUE(menus->GetScreens().empty()) << "the menus were unloaded";
    const auto started = Events(tracking::kEventStartLoading, 13);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0][0], tracking::kKindLocal);
    EXPECT_EQ(started[0][2], 28363) << "level 902";
    EXPECT_EQ(started[0][11], tracking::kReasonNone);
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

// A new client that cannot open its socket (the process has no descriptor left) after leaving: the error state,
// and the room's leaving tracked as a lost connection with the time spent in it.
TEST_F(ClientRoomTest, ANewClientThatCannotStartAfterLeavingShowsTheErrorState) {
    // Once through leaving and the error state with descriptors to spare: the sanitizers' dynamic type checks
    // of those calls then need no descriptor of their own below.
    JoinRoom();
    Command("PopState");
    game->GetStateStack().PushState(new CConnectionLostState(0));
    Frames();
    game->GetStateStack().Clear();
    session.EndSession();
    const size_t lostBefore = Events(tracking::kEventRoom, 13).size();

    JoinRoom();
    session.SetCurrentMap(902);
    Frames(9);
    const int32_t roomMs = 10 * game->GetFrameTime();
    rlimit limits{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limits), 0);
    // No new descriptor past the standard three, the room's own socket closed on leaving included.
    rlimit none = limits;
    none.rlim_cur = 3;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    Command("PopState");
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limits), 0);

    EXPECT_NE(Top<CConnectionLostState>(), nullptr);
    const auto room = Events(tracking::kEventRoom, 13);
    const std::vector<std::vector<int32_t>> since(room.begin() + static_cast<std::ptrdiff_t>(lostBefore), room.end());
    ASSERT_EQ(since.size(), 2u) << "left, then the new client's failure";
    EXPECT_EQ(since[0][11], tracking::kReasonLeft);
    EXPECT_EQ(since[1][11], tracking::kReasonConnectionLost);
    EXPECT_EQ(since[1][12], roomMs) << "the time spent in the room";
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

#include "tests/src/Multiplayer/FreeUdpPort.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

using waitingroomtest::WaitingRoomTest;
namespace tracking = match_setup_tracking;

// --- The online room ---------------------------------------------------------------------------------------------

class OnlineRoomTest : public WaitingRoomTest {
protected:
    // A guest in a room of level 902, mode 3, aim assist on, weapons stay off.
    void EnterRoom(bool autoStart = false) {
        lobby->SetUserName("me");
        // The manager's level for the events that carry its settings.
        session.SetCurrentMap(902);
        CLobbySkin::SRoom room;
        room.id = 4;
        room.settings = "902|3|10|30|8|1|0|0|0|1|0|5";
        lobby->SetCurrentRoom(room);
        lobby->SetState(CLobbySkin::kStateInRoom, CLobbySkin::kStateInLobby);
        game->GetStateStack().PushState(new COnlineRoomState(autoStart));
    }
};

TEST_F(OnlineRoomTest, TheRoomIsTrackedOnceWithTheSettingsOfItsLine) {
    EnterRoom();
    Frames(3);
    const auto seen = Events(tracking::kEventStartLoading);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (std::vector<int32_t>{tracking::kKindOnline, 0, 28363, 28358, 10, 30, 8, 22384, 22385, 22385,
                                             22385, 0}));
    const auto inRoom = Events(tracking::kEventRoom);
    ASSERT_EQ(inRoom.size(), 1u) << "once per room, not per frame";
    EXPECT_EQ(inRoom[0][11], tracking::kReasonInRoom);
    EXPECT_EQ(Get<CMenuText>(COnlineRoomState::kMapText).GetDisplayText().value_or(""), "");
    EXPECT_TRUE(Widget(COnlineRoomState::kGuestText).IsVisible());
    EXPECT_FALSE(Widget(COnlineRoomState::kStartButton).IsVisible()) << "a guest has no start";
}

TEST_F(OnlineRoomTest, AfterAMatchTheRoomShowsNotReadyForThreeSeconds) {
    session.SetReturningFromMatch(true);
    EnterRoom();
    EXPECT_FALSE(session.IsReturningFromMatch());
    for (int frame = 0; frame < 2; ++frame) {
        Frames();
        EXPECT_TRUE(Widget(COnlineRoomState::kNotReadyText).IsVisible()) << frame;
    }
    // The frames' time runs the delay down: 3000 ms at the game's frame rate.
    game->SetFrameRate(30);
    const int32_t frameMs = game->GetFrameTime();
    // The frame that runs it out still counts as waiting.
    Frames(COnlineRoomState::kAfterMatchDelayMs / frameMs + 2);
    EXPECT_FALSE(Widget(COnlineRoomState::kNotReadyText).IsVisible()) << "the guest counts everyone ready";
}

TEST_F(OnlineRoomTest, ARoomClosedErrorShowsItsScreenAndIsTrackedOnce) {
    EnterRoom();
    Frames();
    lobby->SetErrorId(COnlineRoomState::kErrorRoomClosed);
    Frames();
    // The recovery's own request fails without a lobby connection; that error is not the test's.
    lobby->SetErrorId(0);
    Frames(2);
    EXPECT_EQ(TopScreen(), COnlineRoomState::kRoomClosedScreen);
    const auto refused = Events(tracking::kEventRefused);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0][11], tracking::kReasonRoomClosed);
    Command("PopState");
    EXPECT_EQ(game->GetStateStack().GetTop(), nullptr) << "its commands remain";
}

TEST_F(OnlineRoomTest, AGuestFollowsTheLaunchToTheMatchStart) {
    EnterRoom();
    Frames();
    lobby->SetState(CLobbySkin::kStateLaunched, CLobbySkin::kStateInRoom);
    Frames();
    EXPECT_NE(Top<COnlineMatchStartState>(), nullptr);
    EXPECT_EQ(TopScreen(), COnlineRoomState::kMatchStartScreen);
    EXPECT_EQ(Events(tracking::kEventGuestStart).size(), 1u);
}

// A launched match whose game server cannot be asked (here the lobby named none), and a player who gives up
// waiting for it: the match start tells the lobby it leaves the room, ends the session and shows the
// connection-lost screen.
TEST_F(OnlineRoomTest, AMatchStartThatReachesNoGameServerLeavesForTheConnectionLostScreen) {
    for (const bool givesUp : {false, true}) {
        SCOPED_TRACE(givesUp ? "PopState" : "no game server");
        EnterRoom();
        Frames();
        lobby->SetState(CLobbySkin::kStateLaunched, CLobbySkin::kStateInRoom);
        Frames();
        ASSERT_NE(Top<COnlineMatchStartState>(), nullptr);
        ASSERT_NE(session.GetComms(), nullptr) << "a client transport asks for the game server";
        if (givesUp) {
            Command("PopState");
        } else {
            // The transport's first update finds no game server to send its discovery to, and the session ends.
            session.UpdateTransport();
            Frames();
        }
        EXPECT_NE(Top<CConnectionLostState>(), nullptr);
        EXPECT_EQ(session.GetComms(), nullptr);
        EXPECT_EQ(lobby->GetLobbyState(), CLobbySkin::kStateLeavingRoom) << "the room is left";
        EXPECT_EQ(lobby->GetNextState(), CLobbySkin::kStateInLobby);
        game->GetStateStack().Clear();
    }
}

// --- Creation and host setup ---------------------------------------------------------------------------------

TEST_F(WaitingRoomTest, TheRoomLineCarriesTheMenusSettings) {
    SMatchSelection& selection = Selection();
    selection.mpLevel = 3;
    selection.gameMode = 1;
    selection.timeLimit = 10;
    selection.scoreLimit = 30;
    selection.maxPlayers = 12;
    selection.aimAssist = true;
    selection.autoBalance = true;
    selection.killChains = true;
    EXPECT_EQ(CCreateMatchState::RoomDescription(5), "3|1|10|30|12|1|0|0|1|1|0|5");
    SRoomSettings read;
    ASSERT_TRUE(ParseRoomSettings(CCreateMatchState::RoomDescription(5), read));
    EXPECT_EQ(read.text, "5");
    EXPECT_EQ(read.TournamentId(), 0);
}

TEST_F(WaitingRoomTest, AnOwnedRoomIsUpdatedAndANewOneCreated) {
    Selection().aimAssist = true;
    for (const bool owned : {true, false}) {
        game->GetStateStack().Clear();
        // Without a lobby connection each request fails; the next screen starts without that error.
        lobby->SetErrorId(0);
        session.SetRoomOwned(owned);
        game->GetStateStack().PushState(new CCreateMatchState);
        Command("ChangeState: Continue");
        EXPECT_EQ(lobby->GetLobbyState(), owned ? CLobbySkin::kStateSettingGameParameter : CLobbySkin::kStateCreatingRoom);
        EXPECT_NE(Top<COnlineRoomState>(), nullptr);
        EXPECT_EQ(TopScreen(), CCreateMatchState::kRoomScreen);
        EXPECT_TRUE(session.IsAimAssist()) << "the room's aim assistance reaches the match";
        EXPECT_EQ(lobby->GetGameParameterQuery() != nullptr, owned) << "a creation's query went with it";
    }
}

TEST_F(WaitingRoomTest, StartingALocalServerLoadsTheLevelAndAFailedStartKeepsTheMenus) {
    const uint16_t port = tests::FreeUdpPort();
    sandbox.Write("Vesk3.app/lan.cfg",
                  "port=" + std::to_string(port) + "\ndiscovery=127.255.255.255:" + std::to_string(port) + "\n");
    Selection().mpLevel = 2;
    Selection().maxPlayers = 2;

    // The port held by another socket: the server cannot start.
    const int holder = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ASSERT_EQ(bind(holder, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    game->GetStateStack().PushState(new CHostSetupState);
    Command("StartMPLevelServer");
    EXPECT_NE(Top<CConnectionLostState>(), nullptr);
    EXPECT_FALSE(menus->GetScreens().empty()) << "the menus stay loaded";
    close(holder);

    game->GetStateStack().Clear();
    game->GetStateStack().PushState(new CHostSetupState);
    Command("StartMPLevelServer");
    ASSERT_EQ(game->GetStateStack().GetTopIndex(), 0);
    EXPECT_NE(Top<CLoadingState>(), nullptr);
    EXPECT_TRUE(session.IsServer());
    EXPECT_EQ(session.GetGameDetails(), (std::vector<uint8_t>{2, 1, 2, static_cast<uint8_t>(Selection().gameMode)}));
    EXPECT_TRUE(menus->GetScreens().empty());
}

} // namespace

#include "tests/support/Eventually.h"
#include "tests/support/LobbyStandIn.h"

namespace {

using vesk::testing::LobbyStandIn;

std::string LobbyShort(uint16_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}
std::string LobbyText(const std::string& text) {
    return LobbyShort(static_cast<uint16_t>(text.size())) + text;
}
std::string LobbyInt(int32_t value) {
    return LobbyShort(static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16)) +
           LobbyShort(static_cast<uint16_t>(value));
}
// A player record: name, second name, 32-bit status, player line, team byte (none: 255).
std::string LobbyMember(const std::string& name, int32_t status, const std::string& line) {
    return LobbyText(name) + LobbyText(name + "2") + LobbyInt(status) + LobbyText(line) + std::string(1, '\xFF');
}
const std::string kLobbySuccess(4, '\0');

// The owner's room on the lobby stand-in: "me" signs in and creates a room of level 902 in mode 0, and "ann",
// ready, is in it. The server grants "me"'s ready request and the levels the owner publishes when ann joins.
class OwnedRoomTest : public WaitingRoomTest {
protected:
    void SetUp() override {
        WaitingRoomTest::SetUp();
        sandbox.Write("Vesk3.app/oconf.bar", "PRX: 7\n");
        auto owned = std::make_unique<CLobbySkin>("socket://127.0.0.1:" + std::to_string(server.port()), "me", 7, 0,
                                                  "1.1.7");
        skin = owned.get();
        hub.SetLobby(std::move(owned));
        skin->SetUserName("me");
        skin->SetState(CLobbySkin::kStateConnecting, CLobbySkin::kStateIdle);
        skin->Connect();
        ASSERT_TRUE(Pump([&] { return skin->GetRequestState() == CLobbySkin::kRequestSucceeded; }));
        skin->SetState(CLobbySkin::kStateCreatingRoom, CLobbySkin::kStateInLobby);
        skin->CreateRoom("0|0", "902|0|10|30|8|1|0|0|0|1|0|5");
        ASSERT_TRUE(Pump([&] { return skin->GetLobbyState() == CLobbySkin::kStateInRoom; }));
        server.push(LobbyStandIn::Frame(17, LobbyMember("ann", 3, "100|0")));
        ASSERT_TRUE(Pump([&] { return skin->GetPlayers().size() == 2; }));
    }

    // The lobby's replies, then a frame of the screens, until the condition holds.
    bool Pump(const std::function<bool()>& condition,
              std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return vesk::testing::eventually(
            [&] {
                skin->Update();
                if (game->GetStateStack().GetTop() != nullptr) {
                    Frames();
                }
                return condition();
            },
            timeout);
    }
    int Requests(int type) const {
        const std::vector<int> types = server.types();
        return static_cast<int>(std::count(types.begin(), types.end(), type));
    }
    // The owner's room, open until its start button shows: "me" is ready then.
    void OpenRoom(bool autoStart) {
        game->GetStateStack().PushState(new COnlineRoomState(autoStart));
        ASSERT_TRUE(Pump([&] { return Widget(COnlineRoomState::kStartButton).IsVisible(); }));
        EXPECT_EQ(Requests(39), 1) << "ready asked once, not on every frame";
        EXPECT_FALSE(Widget(COnlineRoomState::kNotReadyText).IsVisible()) << "ann is ready";
        EXPECT_TRUE(Widget(COnlineRoomState::kInviteButton).IsVisible()) << "the owner invites";
        EXPECT_FALSE(Widget(COnlineRoomState::kGuestText).IsVisible());
        CMenuTable& members = TableOf(COnlineRoomState::kMemberTable);
        ASSERT_EQ(members.GetRowCount(), 2);
        EXPECT_STREQ(members.GetCellText(1, 0), "ann");
    }

    LobbyStandIn server{LobbyStandIn::Table({
        {1, LobbyStandIn::Frame(2)},
        {134, LobbyStandIn::Frame(6, kLobbySuccess + LobbyText("me") + LobbyText("m2"))},
        {135, LobbyStandIn::Frame(12, kLobbySuccess)},
        {33, LobbyStandIn::Frame(34, kLobbySuccess)},
        {39, LobbyStandIn::Frame(40, kLobbySuccess)},
    })};
    CLobbySkin* skin = nullptr;
};

TEST_F(OwnedRoomTest, AQuickMatchOwnerStartsByItselfOnceReady) {
    OpenRoom(true);
    EXPECT_TRUE(Pump([&] { return Requests(42) == 1; }));
}

TEST_F(OwnedRoomTest, AHandMadeRoomWaitsForItsStartCommand) {
    OpenRoom(false);
    Pump([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(Requests(42), 0);
    Command("ButLobby: Start");
    EXPECT_TRUE(Pump([&] { return Requests(42) == 1; }));
}

} // namespace

#include "Multiplayer/PacketBuffer.h"
#include "tools/data/LanConfigWriter.h"

namespace {

// A host on the local network, over real UDP sockets on loopback: a session of its own that announces a
// game of level 3 in mode 0 for two players under the name "den".
class LoopbackHostTest : public WaitingRoomTest {
protected:
    void SetUp() override {
        WaitingRoomTest::SetUp();
        const uint16_t port = tests::FreeUdpPort();
        sandbox.Write("Vesk3.app/lan.cfg", tools::LanConfigText(port, {"127.255.255.255:" + std::to_string(port)}));
        const uint8_t details[] = {3, 1, 2, 0};
        const std::vector<uint8_t> player(16, 0);
        // Deferred joining: the transport of a host without it stays idle until the match (see the report).
        ASSERT_TRUE(host.StartServer(true, MpManager::kLocalGameId, 2, details, sizeof details, player.data(),
                                     static_cast<int32_t>(player.size()), true));
        host.GetComms()->SetLocalDeviceName("den");
    }
    void TearDown() override {
        host.EndSession();
        WaitingRoomTest::TearDown();
    }
    // Both sessions' transports, then a frame of the screens 10 ms later, until the condition holds. The
    // clock keeps to the wall's: the transports' send threads run in real time, and an optimised build would
    // otherwise run the join's time-outs out before they send.
    bool Pump(const std::function<bool()>& condition) {
        return vesk::testing::eventually([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            platform::app::RunLoopClock::advance(0.01);
            host.UpdateTransport();
            session.UpdateTransport();
            Frames();
            return condition();
        });
    }
    // The host's word to load the match: player 1, level 3, no limits, mode 0, two players, no options.
    void SendStartLoading(int32_t device) {
        UDPPacket packet(GameMpManager::kStartLoadingMessageSize);
        packet.AddMessageHeader(16);
        packet.WriteByte(1);
        packet.WriteByte(3);
        packet.WriteInt(0);
        packet.WriteInt(0);
        for (const uint8_t byte : {0, 2, 0, 0, 0, 0, 0}) {
            packet.WriteByte(byte);
        }
        packet.EndMessage();
        host.GetComms()->PutMessageInQueue(packet.GetBuffer(), static_cast<size_t>(packet.GetSize()), device, true,
                                           false);
    }

    MpManager host;
};

TEST_F(LoopbackHostTest, TheListFindsTheHostJoinsItAndItsWaitingRoomLoadsTheMatch) {
    game->GetStateStack().PushState(new CWifiServerListState);
    CMenuTable& servers = TableOf(CWifiServerListState::kServerTable);
    ASSERT_TRUE(Pump([&] { return servers.GetRowCount() == 1; }));
    EXPECT_STREQ(servers.GetCellText(0, 0), "den");
    EXPECT_EQ(servers.GetCellText(0, 1), LevelText(3));
    EXPECT_STREQ(servers.GetCellText(0, 2), "1/2");
    EXPECT_EQ(servers.GetCell(0, 3)->frame, 611);

    servers.SetSelectedRow(0);
    Frames();
    Command("Join");
    ASSERT_NE(Top<CWifiClientRoomState>(), nullptr);
    EXPECT_EQ(TopScreen(), CWifiServerListState::kRoomScreen);
    int32_t device = -1;
    ASSERT_TRUE(Pump([&] {
        for (int32_t candidate = 1; candidate < Comms::kMaxDevices && device < 0; ++candidate) {
            device = host.GetComms()->IsDeviceConnected(candidate) ? candidate : -1;
        }
        return device > 0 && TableOf(CWifiClientRoomState::kPlayerTable).GetRowCount() == 2;
    })) << "the host lists both players";
    EXPECT_EQ(Get<CMenuText>(CWifiClientRoomState::kMapText).GetDisplayText().value_or(""), LevelText(3));

    SendStartLoading(device);
    ASSERT_TRUE(Pump([&] { return Top<CLoadingState>() != nullptr; }));
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0);
    EXPECT_EQ(session.GetMyPlayerId(), 1);
}

} // namespace

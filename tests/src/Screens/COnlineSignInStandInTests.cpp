// The online sign-in over the running game's services against the online stand-in program (tools/online): the
// web service, the lobby and the back end it serves on loopback over verified TLS. The player "bob" signs in,
// the lobby connects and the back end authorises him and reads his records; the sign-in then leaves for the
// online menus, whose room list shows the stand-in's three rooms and joins the first. The password reaches no
// log of either side.
#include "Screens/COnlineSignInState.h"

#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Screens/COnlineHubState.h"
#include "Screens/COnlineRoomState.h"
#include "Screens/CRoomListState.h"
#include "tests/src/Screens/WaitingRoomFixture.h"
#include "tests/support/Eventually.h"
#include "tests/support/StandInProcess.h"

#include "bkf/DebugOutput.h"
#include "platform/net/TrustAnchors.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace signinstandintest {
namespace {

constexpr const char* kPassword = "p4ssw0rd-bob";

// The stand-in's lines of one service, without their "[stand-in] SERVICE " start, in order.
std::vector<std::string> ServiceLines(const std::string& log, const std::string& service) {
    std::vector<std::string> lines;
    const std::string start = "[stand-in] " + service + " ";
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(start, 0) == 0) {
            lines.push_back(line.substr(start.size()));
        }
    }
    return lines;
}

class COnlineSignInStandInTest : public waitingroomtest::WaitingRoomTest {
protected:
    void SetUp() override {
        WaitingRoomTest::SetUp();
        ServerConfigStore::Instance().Clear();
        menus->GoToScreenById(kScreenId);
    }
    void TearDown() override {
        game->GetStateStack().Clear();
        hub.Shutdown();
        m_standIn.reset();
        ASSERT_TRUE(vesk::testing::eventually([] { return !SockUtility::IsLookupRunning(); }));
        ServerConfigStore::Instance().Clear();
        platform::net::SetTrustAnchorFile("");
        WaitingRoomTest::TearDown();
    }
    // Starts the stand-in with the switches; the program trusts the CA it names.
    void StartStandIn(const std::vector<std::string>& switches) {
        sandbox.Write("Vesk3.app/oconf.bar", "PRX: 18154\nGAME_PARAM_COUNT: 3\nGAME_PARAM_TYPE: 2|2|2\n"
                                             "BackEndClientId1: 1224\nBackEndClientId2: 25828\n");
        std::vector<std::string> arguments = {"--sandbox", sandbox.Root().string(), "--seconds", "120"};
        arguments.insert(arguments.end(), switches.begin(), switches.end());
        m_standIn =
            std::make_unique<tests::StandInProcess>(ONLINE_STANDIN_PROGRAM, arguments, sandbox.Temp() / "standin.log");
        ASSERT_TRUE(m_standIn->WaitFor("online stand-in ready")) << m_standIn->Log();
        platform::net::SetTrustAnchorFile((sandbox.Root() / "Vesk3.app" / "online-ca.pem").string());
    }
    void Frame() {
        hub.Update();
        m_backEnd.Update();
        if (game->GetStateStack().GetTop() != nullptr) {
            game->GetStateStack().UpdateTop();
        }
    }

    std::unique_ptr<tests::StandInProcess> m_standIn;
    // The game's back-end manager, as the program makes it at start-up.
    ConclaveManager m_backEnd{"", ""};
};

TEST_F(COnlineSignInStandInTest, BobSignsInListsTheRoomsAndJoinsTheFirst) {
    ASSERT_NO_FATAL_FAILURE(StartStandIn({}));
    hub.SetLoginInfo("bob", kPassword, true);
    hub.Init("1.2.3");
    // The store's price list came earlier (the stand-in serves none).
    session.SetPriceListState(GameMpManager::PRICES_APPLIED);
    auto* state = new COnlineSignInState;
    game->GetStateStack().PushState(state);
    const bool wasLogging = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    int32_t signInStep = -1;
    int32_t backEndStep = -1;
    const bool left = vesk::testing::eventually(
        [&] {
            Frame();
            if (game->GetStateStack().GetTop() != state) {
                return true;
            }
            signInStep = state->GetSignInStep();
            backEndStep = state->GetBackEndStep();
            return signInStep == COnlineSignInState::kSignInFailed;
        },
        std::chrono::seconds(30));
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasLogging);
    const std::string standInLog = m_standIn->Log();
    ASSERT_TRUE(left) << "sign-in step " << signInStep << ", back end " << backEndStep << "\n" << log << standInLog;
    EXPECT_NE(game->GetStateStack().GetTop(), state)
        << "sign-in step " << signInStep << ", back end " << backEndStep << "\n"
        << log << standInLog;
    EXPECT_NE(dynamic_cast<COnlineHubState*>(game->GetStateStack().GetTop()), nullptr) << "the online menus' state";
    EXPECT_NE(log.find("[online] signed in"), std::string::npos) << log;
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    EXPECT_EQ(standInLog.find(kPassword), std::string::npos);
    // Each service's requests in the sign-in's order (the two machines run side by side, so the services
    // interleave).
    EXPECT_EQ(ServiceLines(standInLog, "web"),
              (std::vector<std::string>{"config ok", "login ok", "user state ok", "lobby server ok", "friends ok",
                                        "ranking ok", "user ok", "avatar ok", "players online ok", "tournaments ok",
                                        "prizes ok", "tournaments ok"}));
    const std::vector<std::string> backEnd = ServiceLines(standInLog, "backend");
    ASSERT_GE(backEnd.size(), 5u) << standInLog;
    EXPECT_EQ(backEnd.front().rfind("GET /config/", 0), 0u);
    EXPECT_EQ(backEnd[1], "GET /locate ok");
    EXPECT_EQ(backEnd[2], "GET /authorize ok");
    // Nothing is stored for a new player yet: the three records read as missing.
    EXPECT_EQ(std::vector<std::string>(backEnd.end() - 3, backEnd.end()),
              (std::vector<std::string>{"GET /data/kelvo%3Abob/key1_01 refused",
                                        "GET /data/kelvo%3Abob/key3_01 refused", "GET /data/me/key2_01 refused"}));

    // The online menus' room list shows the stand-in's rooms; the first one is joined.
    game->GetStateStack().GetTop()->OnCommand("ChangeState: Join");
    Frame();
    ASSERT_NE(Top<CRoomListState>(), nullptr);
    bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    game->GetStateStack().GetTop()->Resume();
    CMenuTable& rooms = TableOf(CRoomListState::kRoomTable);
    const bool listed = vesk::testing::eventually([&] {
        Frame();
        return rooms.GetRowCount() == 3;
    });
    rooms.SetSelectedRow(0);
    Frame();
    game->GetStateStack().GetTop()->OnCommand("ChangeState: Continue");
    Frame();
    // The room tells the lobby the player is ready at once after the join: the join is done once the lobby is in the
    // room or setting the player's status there, and the road ends with the ready's answer.
    const bool joined = vesk::testing::eventually([&] {
        Frame();
        const int32_t state = hub.GetLobby().GetLobbyState();
        return state == CLobbySkin::kStateInRoom || state == CLobbySkin::kStateSettingPlayerStatus;
    });
    const bool readied = vesk::testing::eventually([&] {
        Frame();
        return ServiceLines(m_standIn->Log(), "lobby").size() >= 5;
    });
    const std::string lobbyLog = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasLogging);
    ASSERT_TRUE(listed) << lobbyLog;
    EXPECT_STREQ(rooms.GetCellText(0, 0), "room 1");
    EXPECT_TRUE(joined) << lobbyLog;
    EXPECT_TRUE(readied) << lobbyLog;
    EXPECT_NE(Top<COnlineRoomState>(), nullptr);
    const size_t roomsLine = lobbyLog.find("[lobby] rooms 3\n");
    EXPECT_NE(roomsLine, std::string::npos) << lobbyLog;
    EXPECT_NE(lobbyLog.find("[lobby] joined 42\n", roomsLine), std::string::npos) << lobbyLog;
    EXPECT_EQ(ServiceLines(m_standIn->Log(), "lobby"),
              (std::vector<std::string>{"open ok", "login ok", "list ok, rooms 3", "join ok", "ready ok"}));
}

// A web service showing a certificate of a CA the program does not trust: TLS is refused, nothing reaches the
// service, and the sign-in shows its error screen and waits for "PopState".
TEST_F(COnlineSignInStandInTest, AnUntrustedCertificateEndsInTheErrorScreenWithNothingSent) {
    ASSERT_NO_FATAL_FAILURE(StartStandIn({"--rogue-cert"}));
    hub.SetLoginInfo("bob", kPassword, true);
    hub.Init("1.2.3");
    auto* state = new COnlineSignInState;
    game->GetStateStack().PushState(state);
    ASSERT_TRUE(vesk::testing::eventually([&] {
        Frame();
        return state->GetSignInStep() == COnlineSignInState::kSignInFailed;
    }));
    EXPECT_EQ(menus->GetTopScreen()->GetId(), COnlineSignInState::kScreenError);
    EXPECT_EQ(game->GetStateStack().GetTop(), state);
    const std::string standInLog = m_standIn->Log();
    EXPECT_EQ(standInLog.find("[stand-in] web"), std::string::npos) << standInLog;
    EXPECT_EQ(standInLog.find(kPassword), std::string::npos);
}

} // namespace
} // namespace signinstandintest

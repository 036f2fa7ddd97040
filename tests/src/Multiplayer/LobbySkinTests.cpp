#include "BKXPlayer/src/Online/DataPacket.h"
#include "Multiplayer/CLobbySkin.h"
#include "platform/app/NSBundle.h"
#include "tests/support/Eventually.h"
#include "tests/support/LobbyStandIn.h"
#include "tests/support/TempSandbox.h"
#include "tools/online/HostileReplies.h"
#include "tools/online/LobbyFields.h"

#include "bkf/DebugOutput.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using vesk::testing::LobbyStandIn;

using tools::online::LobbyByte;
using tools::online::LobbyInt;
using tools::online::LobbyShort;
using tools::online::LobbyText;

// A player record: name, second name, 32-bit status, parameters, team byte (none: 255).
std::string Player(const std::string& name, int32_t status, const std::string& parameters, uint8_t team = 255) {
    // The second name is the first with "2" appended, so "ann" also carries "ann2". The
    // hand-written status push and the room information reply spell out the same pairs.
    return LobbyText(name) + LobbyText(name + "2") + LobbyInt(status) + LobbyText(parameters) + LobbyByte(team);
}
std::string GameServer(const std::string& address, uint16_t port, int32_t roomId) {
    // The room id comes last, and the skin compares it with the room it is in: 42 is accepted, 43
    // fails the launch.
    return LobbyText(address) + LobbyShort(port) + LobbyShort(0) + LobbyInt(roomId);
}

constexpr int32_t kRoomId = 42;
// A 32-bit zero opens each reply that has a payload in the tables below, ahead of the reply's own
// fields. The answer to type 1 has no payload at all.
const std::string kSuccess = LobbyInt(0);

// The bundle's settings that the lobby client reads before it connects.
class LobbyBundle {
public:
    LobbyBundle() {
        m_sandbox.Write("Vesk3.app/oconf.bar", "PRX: 7\n");
        platform::app::NSBundle::setSandboxDirectory(m_sandbox.Root().string());
    }
    // A destructor's body runs before its members are destroyed, so the bundle path is changed
    // while the sandbox folder still exists.
    ~LobbyBundle() { platform::app::NSBundle::setSandboxDirectory(""); }

private:
    tests::TempSandbox m_sandbox;
};

// The lobby stand-in on loopback: logs "bob" in, lists one room (42) and lets him join it or create his own.
class LobbySkinTest : public ::testing::Test {
protected:
    // Each row pairs a request type with its reply, for example 128 (room list) with 129 and 15
    // (join) with 16. The raw room information needs its explicit length of 53 because it contains
    // zero bytes, which would otherwise end the string early. Its literals are split so that a hex
    // escape cannot swallow a following letter: "\x05" directly before "arena" would take the "a"
    // as another hex digit.
    LobbySkinTest()
        : m_server(LobbyStandIn::Table({
              {1, LobbyStandIn::Frame(2)},
              {134, LobbyStandIn::Frame(6, kSuccess + LobbyText("bob") + LobbyText("b2"))},
              {128,
               LobbyStandIn::Frame(129, kSuccess + LobbyShort(1) + LobbyInt(kRoomId) + LobbyText("arena") + LobbyText("ann") + LobbyByte(12) +
                                            LobbyByte(0) + LobbyByte(1) + LobbyByte(0) + LobbyInt(0) + LobbyInt(0) + LobbyText("1|2") + LobbyInt(0))},
              {15, LobbyStandIn::Frame(16, kSuccess + LobbyShort(2) + Player("ann", 2, "100|0") + Player("bob", 2, "5|0"))},
              {135, LobbyStandIn::Frame(12, kSuccess)},
              // Room information, in its own order: name "arena", settings "3|4", options 1 and 0, values 7 and 8,
              // master "ann", 10 players at most, in game, extra 99; then one player, "cid" ready in team 1.
              {22, LobbyStandIn::Frame(23, kSuccess + std::string("\x00\x05" "arena" "\x00\x03" "3|4" "\x01\x00"
                                                                  "\x00\x00\x00\x07" "\x00\x00\x00\x08"
                                                                  "\x00\x03" "ann" "\x0A\x01" "\x00\x00\x00\x63"
                                                                  "\x00\x01" "\x00\x03" "cid" "\x00\x04" "cid2"
                                                                  "\x00\x00\x00\x03" "\x00\x00" "\x01",
                                                                  53))},
          })),
          m_skin("socket://127.0.0.1:" + std::to_string(m_server.port()), "bob", 7, 0, "1.1.7") {}

    // Each try runs Update before the condition, so the condition judges the state that update has
    // just produced.
    bool Pump(const std::function<bool()>& condition) {
        return vesk::testing::eventually([&] {
            m_skin.Update();
            return condition();
        });
    }
    void LogIn() {
        m_skin.SetUserName("bob");
        m_skin.SetState(CLobbySkin::kStateConnecting, CLobbySkin::kStateIdle);
        m_skin.Connect();
        ASSERT_TRUE(Pump([&] { return m_skin.GetRequestState() == CLobbySkin::kRequestSucceeded; }));
    }
    // Room 42 is joined by its index in the received list, not by its id. That is why the list
    // must have arrived and hold exactly one entry before JoinRoom(0, "") is called.
    void JoinRoom() {
        LogIn();
        m_skin.SetState(CLobbySkin::kStateRoomListB, CLobbySkin::kStateInLobby);
        m_skin.GetRoomList();
        ASSERT_TRUE(Pump([&] { return m_skin.GetLobbyState() == CLobbySkin::kStateRoomListReceived; }));
        ASSERT_EQ(m_skin.GetRooms().size(), 1u);
        m_skin.SetState(CLobbySkin::kStateJoiningRoom, CLobbySkin::kStateInLobby);
        m_skin.JoinRoom(0, "");
        ASSERT_TRUE(Pump([&] { return m_skin.GetLobbyState() == CLobbySkin::kStateInRoom; }));
    }
    // Pushes a message and pumps until the skin has read it.
    void Push(int type, const std::string& payload) {
        m_server.push(LobbyStandIn::Frame(type, payload));
        // Only the type is compared. A push of the same type as the previous one would satisfy
        // this before it arrived, so callers must alternate types.
        ASSERT_TRUE(Pump([&] { return m_skin.GetLastPushType() == type; }));
    }

    // The order of these three matters. The bundle settings exist before the skin is built, and
    // the skin's address needs the port of a running server. Destruction goes the other way, so
    // the skin goes before the server it talks to.
    LobbyBundle m_bundle;
    LobbyStandIn m_server;
    CLobbySkin m_skin;
};

// 16465 and 16433 share the fallback text but differ in severity, 1 against 0, so severity cannot
// be derived from the text. The texts are compared exactly, including the leading space of 16470
// and the trailing space of 16425.
TEST(LobbySkinErrorTest, ErrorTextsAndSeverities) {
    const struct {
        int32_t id;
        const char* text;
        int32_t severity;
    } cases[] = {
        {16465, "unknow error message.", 1},
        {16433, "unknow error message.", 0},
        {0, "unknow error message.", 0},
        {41, "Request Time Out", 1},
        {-2, "Lost the connect, please login again", 1},
        {16512, "Failed when launch game", 2},
        {16398, "This room is full or locked", 3},
        {16464, "The same account is logined, occupied by other", 1},
        {16470, " Your game client version is too low.", 1},
        {16425, "Failed when create room ", 2},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(CLobbySkin::GetErrorText(c.id), c.text) << c.id;
        EXPECT_EQ(CLobbySkin::GetErrorSeverity(c.id), c.severity) << c.id;
    }
}

TEST_F(LobbySkinTest, TheRoomListAndTheJoinedRoomAreLogged) {
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    ::testing::internal::CaptureStdout();
    // A failed assertion inside JoinRoom returns from JoinRoom only, so the capture below is still
    // closed and the debug setting restored.
    JoinRoom();
    const std::string output = ::testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    const size_t rooms = output.find("[lobby] rooms 1\n");
    ASSERT_NE(rooms, std::string::npos) << output;
    // The search starts at the room list line, so the join must be logged after the list and not
    // merely somewhere in the output.
    EXPECT_NE(output.find("[lobby] joined " + std::to_string(kRoomId) + "\n", rooms), std::string::npos) << output;
}

// The stand-in's hostile answer (a count of 65,535 with no records, a text length past the frame) to the login
// or to the room list fails that request alone: nothing is read past the frame and no room is listed.
TEST(LobbySkinHostileTest, AnswersWithCountsAndLengthsPastTheirDataFailTheirRequest) {
    const LobbyBundle bundle;
    const std::string hostile = tools::online::HostileLobbyPayload();
    const std::string welcome = kSuccess + LobbyText("bob") + LobbyText("b2");
    // Each round has its own server and skin. The first spoils the login reply; the second lets
    // the login pass so that the spoiled room list is reached.
    for (const bool hostileLogin : {true, false}) {
        SCOPED_TRACE(hostileLogin ? "login" : "room list");
        LobbyStandIn server(LobbyStandIn::Table({
            {1, LobbyStandIn::Frame(2)},
            {134, LobbyStandIn::Frame(6, hostileLogin ? hostile : welcome)},
            {128, LobbyStandIn::Frame(129, hostile)},
        }));
        CLobbySkin skin("socket://127.0.0.1:" + std::to_string(server.port()), "bob", 7, 0, "1.1.7");
        const auto pump = [&](const std::function<bool()>& condition) {
            return vesk::testing::eventually([&] {
                skin.Update();
                return condition();
            });
        };
        // Failure counts as settled too, so a refused login ends the wait as soon as it is
        // refused.
        const auto settled = [&] {
            return skin.GetRequestState() == CLobbySkin::kRequestSucceeded ||
                   skin.GetRequestState() == CLobbySkin::kRequestFailed;
        };
        const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
        ::testing::internal::CaptureStdout();
        skin.SetUserName("bob");
        skin.SetState(CLobbySkin::kStateConnecting, CLobbySkin::kStateIdle);
        skin.Connect();
        bool loggedIn = pump(settled) && skin.GetRequestState() == CLobbySkin::kRequestSucceeded;
        bool listed = false;
        if (loggedIn) {
            skin.SetState(CLobbySkin::kStateRoomListB, CLobbySkin::kStateInLobby);
            skin.GetRoomList();
            // The login left the request state at succeeded, so this wait depends on the new
            // request being marked as running before the first check. A leftover success would set
            // listed and fail the test.
            listed = pump([&] { return skin.GetRequestState() != CLobbySkin::kRequestRunning; }) &&
                     skin.GetRequestState() == CLobbySkin::kRequestSucceeded;
        }
        const std::string output = ::testing::internal::GetCapturedStdout();
        bkf::SetDebugOutputEnabled(wasEnabled);
        EXPECT_EQ(loggedIn, !hostileLogin) << output;
        EXPECT_FALSE(listed) << output;
        EXPECT_TRUE(skin.GetRooms().empty());
        // A list that was read logs its room count, so the absence of this line shows that not
        // even an empty list was accepted.
        EXPECT_EQ(output.find("[lobby] rooms"), std::string::npos) << output;
    }
}

TEST_F(LobbySkinTest, NetworkErrorsDuringALaunchAreIgnored) {
    JoinRoom();
    EXPECT_EQ(m_skin.GetRoomKind(), CLobbySkin::kRoomJoined);
    ASSERT_EQ(m_skin.GetPlayers().size(), 2u);
    m_skin.SetState(CLobbySkin::kStateLaunching, CLobbySkin::kStateInRoom);
    DataPacketLobby confirmation;
    // The confirmation is handed straight to the handler as a default-built packet. The request
    // must have succeeded before the network error comes, so that the checks below can tell an
    // ignored error from one that overwrote the result.
    m_skin.OnMPLaunchLobbyGame(confirmation);
    ASSERT_EQ(m_skin.GetRequestState(), CLobbySkin::kRequestSucceeded);
    m_skin.OnMPNetworkError(CLobbySkin::kErrorNetwork);
    EXPECT_EQ(m_skin.GetLobbyState(), CLobbySkin::kStateLaunching);
    EXPECT_EQ(m_skin.GetRequestState(), CLobbySkin::kRequestSucceeded);
    EXPECT_EQ(m_skin.GetErrorId(), 0);
    // A closed connection has state 0, as the next test shows, so a nonzero state means the error
    // left the link open.
    EXPECT_NE(m_skin.GetMPLobby()->state(), 0);
}

TEST_F(LobbySkinTest, ANetworkErrorInARoomClosesAndAcknowledgingGoesIdle) {
    JoinRoom();
    m_skin.OnMPNetworkError(CLobbySkin::kErrorNetwork);
    EXPECT_EQ(m_skin.GetRequestState(), CLobbySkin::kRequestFailed);
    EXPECT_EQ(m_skin.GetErrorId(), CLobbySkin::kErrorNetwork);
    EXPECT_EQ(m_skin.GetMPLobby()->state(), 0) << "the connection is closed";
    EXPECT_EQ(m_skin.GetErrorSeverity(), 1);
    m_skin.AcknowledgeError(false);
    EXPECT_EQ(m_skin.GetLobbyState(), CLobbySkin::kStateIdle);
    EXPECT_EQ(m_skin.GetErrorId(), 0);
    // Acknowledging also drops the lobby object, so the second network error below arrives while
    // there is none.
    EXPECT_EQ(m_skin.GetMPLobby(), nullptr);

    // An account taken over elsewhere stays the error through later network errors.
    m_skin.SetErrorId(CLobbySkin::kErrorLoggedInElsewhere);
    m_skin.OnMPNetworkError(CLobbySkin::kErrorNetwork);
    EXPECT_EQ(m_skin.GetErrorId(), CLobbySkin::kErrorLoggedInElsewhere);
}

TEST_F(LobbySkinTest, TheGameServerOfAnotherRoomFailsTheLaunch) {
    JoinRoom();
    // Push 44 alone moves the skin from the room to launching; no SetState call is needed here.
    Push(44, "");
    EXPECT_EQ(m_skin.GetLobbyState(), CLobbySkin::kStateLaunching);
    Push(50, GameServer("127.0.0.1", 5000, kRoomId + 1));
    // The failed launch leaves the skin in the joining state, not back in the room.
    EXPECT_EQ(m_skin.GetLobbyState(), CLobbySkin::kStateJoiningRoom);
    EXPECT_EQ(m_skin.GetErrorId(), CLobbySkin::kErrorLaunchFailed);
    EXPECT_EQ(m_skin.GetRequestState(), CLobbySkin::kRequestFailed);
}

TEST_F(LobbySkinTest, LaunchDataIsCheckedBeforeTheTransportGetsIt) {
    JoinRoom();
    const struct {
        const char* address;
        uint16_t port;
        bool launched;
    } cases[] = {
        {"127.0.0.1", 0, false},
        {"not an address", 5000, false},
        {"", 5000, false},
        {"127.0.0.1", 5000, true},
    };
    for (const auto& c : cases) {
        m_skin.SetState(CLobbySkin::kStateLaunching, CLobbySkin::kStateInRoom);
        // A refused case leaves its launch error behind, so state and error are set afresh for
        // each one. The accepted case comes last, so the refused ones run with no address kept
        // from an earlier success.
        m_skin.SetErrorId(0);
        Push(47, Player("ann", 2, "100|0")); // another type first, so that the next 50 is seen arriving
        Push(50, GameServer(c.address, c.port, kRoomId));
        std::string address;
        std::string port;
        EXPECT_EQ(m_skin.GetGameServer(address, port), c.launched) << c.address << ":" << c.port;
        EXPECT_EQ(m_skin.GetLobbyState() == CLobbySkin::kStateLaunched, c.launched) << c.address;
        if (c.launched) {
            EXPECT_EQ(address, "127.0.0.1");
            EXPECT_EQ(port, "5000");
        } else {
            EXPECT_EQ(m_skin.GetErrorId(), CLobbySkin::kErrorLaunchFailed) << c.address;
        }
    }
}

// The joined room's players come with their 32-bit status and their team byte; a status push (41) carries the
// status in 32 bits too, and a room's information reads in its own order, the room keeping its id.
TEST_F(LobbySkinTest, PlayerRecordsCarryAWideStatusAndATeamAndRoomInformationHasItsOwnOrder) {
    JoinRoom();
    ASSERT_EQ(m_skin.GetPlayers().size(), 2u);
    EXPECT_EQ(m_skin.GetPlayers()[0].name, "ann");
    EXPECT_EQ(m_skin.GetPlayers()[0].status, 2);
    EXPECT_EQ(m_skin.GetPlayers()[0].team, 255);
    // The record replaces the one with the same name in place: "ann" stays at index 0 while status
    // goes from 2 to 3 and team from 255 to 2.
    Push(47, Player("ann", 3, "100|0", 2));
    EXPECT_EQ(m_skin.GetPlayers()[0].status, 3);
    EXPECT_EQ(m_skin.GetPlayers()[0].team, 2);
    // "ann", "ann2", status 2 in 32 bits.
    Push(41, std::string("\x00\x03" "ann" "\x00\x04" "ann2" "\x00\x00\x00\x02", 15));
    EXPECT_EQ(m_skin.GetPlayers()[0].status, 2);

    m_skin.SetState(CLobbySkin::kStateRoomInfo, CLobbySkin::kStateInRoom);
    m_skin.GetRoomInfo(0);
    ASSERT_TRUE(Pump([&] { return m_skin.GetRequestState() == CLobbySkin::kRequestSucceeded; }));
    const CLobbySkin::SRoom& room = m_skin.GetCurrentRoom();
    // The reply carries no room id, so 42 can only come from the room joined earlier.
    EXPECT_EQ(room.id, kRoomId);
    EXPECT_EQ(room.name, "arena");
    EXPECT_EQ(room.settings, "3|4");
    EXPECT_EQ(room.master, "ann");
    EXPECT_EQ(room.maxPlayers, 10);
    EXPECT_TRUE(room.inGame);
    EXPECT_EQ(room.value1, 7);
    EXPECT_EQ(room.value2, 8);
    EXPECT_EQ(room.extra, 99);
    // The reply's player list replaces the old one: "ann" and "bob" are gone and only "cid"
    // remains.
    ASSERT_EQ(m_skin.GetPlayers().size(), 1u);
    EXPECT_EQ(m_skin.GetPlayers()[0].name, "cid");
    EXPECT_EQ(m_skin.GetPlayers()[0].status, 3);
    EXPECT_EQ(m_skin.GetPlayers()[0].team, 1);
}

TEST_F(LobbySkinTest, AJoiningPlayerRepublishesLevelsOutsideTournamentsOnly) {
    LogIn();
    // Integer division gives the levels expected below: 300 becomes 3 and 1250 becomes 12.
    m_skin.SetLevelOfExperience([](int32_t xp) { return xp / 100; });
    m_skin.SetState(CLobbySkin::kStateCreatingRoom, CLobbySkin::kStateInLobby);
    m_skin.CreateRoom("mine", "1|2|3|4|5|6|7|8|9|10|11|x");
    ASSERT_TRUE(Pump([&] { return m_skin.GetLobbyState() == CLobbySkin::kStateInRoom; }));
    ASSERT_EQ(m_skin.GetRoomKind(), CLobbySkin::kRoomMaster);

    m_skin.SetTournamentId(5);
    Push(17, Player("ann", 2, "300|0"));
    EXPECT_EQ(m_skin.GetPlayers().size(), 2u);
    EXPECT_EQ(m_skin.GetLobbyState(), CLobbySkin::kStateInRoom);
    EXPECT_EQ(m_server.types().back(), 135) << "nothing sent in a tournament";

    m_skin.SetTournamentId(0);
    Push(47, Player("ann", 2, "300|0"));
    Push(17, Player("cid", 2, "1250|0"));
    EXPECT_EQ(m_skin.GetLobbyState(), CLobbySkin::kStateSettingGameParameter);
    // The twelfth field, "x" at creation, is replaced by the levels joined with "^" in player
    // order: 0 for the creator, 3 for "ann", 12 for "cid". The other eleven fields stay as they
    // were.
    EXPECT_EQ(m_skin.GetCurrentRoom().settings, "1|2|3|4|5|6|7|8|9|10|11|0^3^12");
    ASSERT_TRUE(vesk::testing::eventually([&] { return m_server.types().back() == 33; }));
}

} // namespace

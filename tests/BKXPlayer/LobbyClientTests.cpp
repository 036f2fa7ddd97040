/*
 * Drives BKXPlayerMPLobby against a LobbyStandIn, which answers a received message type with
 * prepared bytes from a table. A test builds the server and the client, connects, usually logs in,
 * sends a request, and then calls mpUpdate repeatedly until the expected result appears.
 * RecordingLobbyObserver turns callbacks into lines of text, and the server keeps the frames it
 * received, so both ends can be checked. Time moves through AdvanceMs, which lets the tests reach
 * time-outs and keep-alives to the millisecond. Most lobby requests are refused before a login, so
 * the order of connecting, logging in and requesting matters.
 */
#include "BKXPlayer/src/Online/BKXPlayerMPLobby.h"
#include "BKXPlayer/src/Online/CLobbyParameterAndQuery.h"
#include "LobbyTestSupport.h"
#include "OnlineTestSupport.h"
#include "platform/app/NSBundle.h"
#include "tests/support/LobbyStandIn.h"
#include "tests/support/TempSandbox.h"

#include <algorithm>
#include <functional>

namespace {

using online_tests::LobbyBytes;
using online_tests::OnlineTest;
using online_tests::RecordingLobbyObserver;
using vesk::testing::LobbyStandIn;

// Without a payload the frame carries its message type alone, as the answers 2 and 4 do.
std::string Frame(int type, const LobbyBytes& payload = LobbyBytes()) {
    return LobbyStandIn::Frame(type, payload.str());
}

// Makes binary frames readable when a comparison fails. The cast comes before the shift because a
// signed char such as 0x8A would otherwise give a negative index.
std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const char byte : bytes) {
        text += kDigits[static_cast<uint8_t>(byte) >> 4];
        text += kDigits[static_cast<uint8_t>(byte) & 0xF];
        text += ' ';
    }
    return text;
}

// The answers of a lobby server that grants everything.
std::map<int, std::string> GrantingServer() {
    // The key is the type of the request and the value is everything sent back for it, which may
    // be two frames: 56 is answered by 57 and then the push 76, and 42 by 43 and then 50. In most
    // answers the leading Int(0) is the result code. A type without an entry gets no answer, which
    // other tests use by erasing entries.
    return {
        {1, Frame(2)},
        {134, Frame(6, LobbyBytes().Int(0).Text("ann").Text("ann2"))},
        {13, Frame(14, LobbyBytes().Int(0).Short(2).Room(1, "alpha", 0).Room(2, "beta", 0))},
        {135, Frame(12, LobbyBytes().Int(0))},
        {15, Frame(16, LobbyBytes().Int(0).Short(2).Player("ann", 2).Player("bob", 3))},
        {107, Frame(108, LobbyBytes().Text("reds"))},
        {56, Frame(57, LobbyBytes().Int(0)) + Frame(76, LobbyBytes().Room(5, "matched", 1))},
        {42, Frame(43, LobbyBytes().Int(0)) +
                 Frame(50, LobbyBytes().Text("127.0.0.1").Short(4000).Short(4001).Int(5))},
        {9, Frame(10, LobbyBytes().Int(0))},
        {101, Frame(102, LobbyBytes().Int(0).Int(1).Int(2).Int(3).Int(4))},
    };
}

class LobbyClientTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        platform::app::NSBundle::setSandboxDirectory(m_sandbox.Root().string());
        // These settings hold no server address, so the client takes the URL it is constructed
        // with.
        m_sandbox.Write("Vesk3.app/oconf.bar", "GAME_PARAM_COUNT: 3\nGAME_PARAM_TYPE: 2|5|9\n");
    }
    void TearDown() override {
        // The client goes first, while the observer it reports to and the sandbox still exist.
        m_client.reset();
        platform::app::NSBundle::setSandboxDirectory("");
        OnlineTest::TearDown();
    }

    // A later call replaces the client, which leaves references returned earlier dangling. The
    // port is chosen by the server, so the server has to be built first.
    BKXPlayerMPLobby& MakeClient(const LobbyStandIn& server) {
        const std::string url = "lobby://127.0.0.1:" + std::to_string(server.port()) + "/";
        m_client = std::make_unique<BKXPlayerMPLobby>(&m_observer, url.c_str());
        m_client->setUserName("ann");
        return *m_client;
    }
    // Runs frames until the condition holds.
    bool Pump(const std::function<bool()>& condition) {
        return vesk::testing::eventually([&] {
            // The frame runs before the check, so the condition sees what that frame brought in.
            m_client->mpUpdate();
            return condition();
        });
    }
    bool PumpUntilEvent(const std::string& line) {
        return Pump([&] { return m_observer.Saw(line); });
    }
    // Runs frames until the server has received that many frames (and a few more, for any answer).
    bool PumpUntilServerHas(const LobbyStandIn& server, size_t frames) {
        return Pump([&] { return server.frames().size() >= frames; });
    }
    // A failed ASSERT leaves only this helper. The test is marked as failed, but its body
    // continues after the call.
    void Connect() {
        m_client->mpSendEstablishConnection();
        ASSERT_TRUE(PumpUntilEvent("Connected"));
    }
    // State 2 is the logged-in state that the lobby requests depend on. The 3 passed after the
    // name is the length of "ann".
    void ConnectAndLogIn() {
        Connect();
        m_client->mpSendLobbyLogin(7, "ann", 3, 1, "1.1.7");
        ASSERT_TRUE(PumpUntilEvent("Login ann"));
        ASSERT_EQ(m_client->state(), 2);
    }
    size_t EventCount() const { return m_observer.events.size(); }

    tests::TempSandbox m_sandbox;
    RecordingLobbyObserver m_observer;
    std::unique_ptr<BKXPlayerMPLobby> m_client;
};

// Walks through a whole session on one connection, each step waiting for its callback before the
// next request is sent.
TEST_F(LobbyClientTest, LogsInListsCreatesJoinsFormsATeamAutoMatchesAndLaunches) {
    LobbyStandIn server(LobbyStandIn::Table(GrantingServer()));
    BKXPlayerMPLobby& client = MakeClient(server);
    ConnectAndLogIn();

    client.mpSendGetLobbyList(3, 0, 50, nullptr, 1, 0, 1);
    ASSERT_TRUE(PumpUntilEvent("LobbyList 0 rooms 2"));
    EXPECT_EQ(m_observer.rooms[1].name, "beta");
    EXPECT_EQ(m_observer.rooms[1].maxPlayers, 8);

    CLobbyParameterAndQuery parameters;
    parameters.setParameter(0, "tdm");
    client.mpSendCreateLobby("ann", 1, 0, 8, "room", 4, nullptr, 0, &parameters, "1.1.7");
    ASSERT_TRUE(PumpUntilEvent("CreateLobby"));
    // Creating a lobby moves the client to state 3 and makes it the master. Joining somebody
    // else's room further down takes the master role away again.
    EXPECT_EQ(client.state(), 3);
    EXPECT_TRUE(client.mpIsMaster());

    client.mpSendJoinLobby(2, 0, "pw", 2);
    ASSERT_TRUE(PumpUntilEvent("JoinLobby players 2"));
    EXPECT_FALSE(client.mpIsMaster());

    client.mpSendCreateTeam(4, "1.1.7", "reds", 4, nullptr, 0);
    ASSERT_TRUE(PumpUntilEvent("CreateTeam"));

    client.mpSendAutoMatchRequest("tdm", 3, nullptr, 0, 1, 2, 3);
    // The push 76 follows the result frame 57 in the same answer, so once the push is seen the
    // result must already have been recorded. The launch below is checked the same way with 43 and
    // 50.
    ASSERT_TRUE(PumpUntilEvent("Push 76"));
    EXPECT_TRUE(m_observer.Saw("AutoMatchResult 0"));

    client.mpSendLaunchLobbyGame();
    ASSERT_TRUE(PumpUntilEvent("Push 50"));
    EXPECT_TRUE(m_observer.Saw("LaunchLobbyGame"));
    EXPECT_EQ(client.state(), 5);
    EXPECT_TRUE(client.mpIsInGame());
    // The port and the room number come from the push 50, not from the launch answer, which
    // carries only a result code.
    EXPECT_EQ(m_observer.server.port1, 4000);
    EXPECT_EQ(m_observer.server.roomId, 5);

    // The complete list in order also shows that nothing else went out, such as a keep-alive of
    // type 9.
    EXPECT_EQ(server.types(), (std::vector<int>{1, 134, 13, 135, 15, 107, 56, 42}));
    // Searching for "Error" covers both the RequestError and the NetworkError lines.
    EXPECT_EQ(std::count_if(m_observer.events.begin(), m_observer.events.end(),
                            [](const std::string& line) { return line.find("Error") != std::string::npos; }),
              0);
    // The login carried the version number of "1.1.7".
    EXPECT_EQ(Hex(server.frames()[1]), Hex(std::string("\x01\x02\x00\x00\x00\x86", 6) +
                                           LobbyBytes().Int(7).Text("ann").Byte(1).Int(1010700).str()));
}

TEST_F(LobbyClientTest, ARefusedLoginStillLeavesTheClientLoggedIn) {
    std::map<int, std::string> answers = GrantingServer();
    // The refusal carries only the code 7 and no names.
    answers[134] = Frame(6, LobbyBytes().Int(7));
    LobbyStandIn server(LobbyStandIn::Table(answers));
    BKXPlayerMPLobby& client = MakeClient(server);
    Connect();
    client.mpSendLobbyLogin(7, "ann", 3, 1, "1.1.7");
    ASSERT_TRUE(PumpUntilEvent("RequestError 7"));
    // The state moves to 2 whatever the result code says. The refusal shows only in the
    // RequestError line and in lastResult, and the Login callback is not raised.
    EXPECT_EQ(client.state(), 2);
    EXPECT_EQ(client.lastResult(), 7);
    EXPECT_FALSE(m_observer.Saw("Login ann"));
}

TEST_F(LobbyClientTest, AResponseToAnotherRequestIsDroppedAndTheTimeOutStaysArmed) {
    std::map<int, std::string> answers = GrantingServer();
    // A join reply to a list request, then a push message that shows the reply was read.
    answers[13] = Frame(16, LobbyBytes().Int(0).Short(0)) + Frame(35, LobbyBytes().Text("x"));
    LobbyStandIn server(LobbyStandIn::Table(answers));
    BKXPlayerMPLobby& client = MakeClient(server);
    ConnectAndLogIn();
    client.mpSendGetLobbyList(3, 0, 50, nullptr, 1, 0, 1);
    // Both frames travel in one stream, so seeing the push rules out that the join reply is merely
    // late.
    ASSERT_TRUE(PumpUntilEvent("Push 35"));
    EXPECT_FALSE(m_observer.Saw("JoinLobby players 0"));
    // Status 11 still stands for the list request. Neither the foreign reply nor the push
    // completes it, so the client keeps waiting.
    EXPECT_EQ(client.lobbyStatus(), 11);
    EXPECT_TRUE(client.isWaitingForResponse());
    EXPECT_EQ(client.state(), 2);
}

TEST_F(LobbyClientTest, AnAutoMatchStillMatchingCountsAsSuccess) {
    std::map<int, std::string> answers = GrantingServer();
    // This code is not 0, yet it is no failure: the observer receives it unchanged as 16433, while
    // lastResult stays 0 and the client enters state 3. The match is still marked as pending,
    // because no room has been pushed yet.
    answers[56] = Frame(57, LobbyBytes().Int(BKXPlayerMPLobby::kAutoMatchStillMatching));
    LobbyStandIn server(LobbyStandIn::Table(answers));
    BKXPlayerMPLobby& client = MakeClient(server);
    ConnectAndLogIn();
    client.mpSendAutoMatchRequest(nullptr, 0, nullptr, 0, 0, 0, 0);
    ASSERT_TRUE(PumpUntilEvent("AutoMatchResult 16433"));
    EXPECT_EQ(client.state(), 3);
    EXPECT_EQ(client.lastResult(), 0);
    EXPECT_TRUE(client.isAutoMatchPending());
}

TEST_F(LobbyClientTest, ASilentServerTimesOutOnlyAfter18000Ms) {
    struct Case {
        bool loggedIn;
        int code;
    };
    for (const Case& test : {Case{true, BKXPlayerMPLobby::kErrorTimeout},
                             Case{false, BKXPlayerMPLobby::kErrorTimeoutBeforeLogin}}) {
        SCOPED_TRACE(test.loggedIn);
        std::map<int, std::string> answers = GrantingServer();
        // Both answers are removed, so the list request of the first case and the login of the
        // second each wait in vain.
        answers.erase(13);
        answers.erase(134);
        LobbyStandIn server(LobbyStandIn::Table(answers));
        BKXPlayerMPLobby& client = MakeClient(server);
        // Lines from the previous round would satisfy the wait for "Connected" at once, so they
        // are cleared first.
        m_observer.events.clear();
        Connect();
        if (test.loggedIn) {
            // The server never answers a login here, so the state is set by hand to get past the
            // login check.
            client.setState(2);
            client.mpSendGetLobbyList(3, 0, 50, nullptr, 1, 0, 1);
        } else {
            client.mpSendLobbyLogin(7, "ann", 3, 1, "1.1.7");
        }
        // Waits for the opening frame and the request, so the request has really gone out before
        // the clock moves.
        ASSERT_TRUE(PumpUntilServerHas(server, 2));
        const size_t before = EventCount();
        // The limit itself is still in time. The time-out needs more than 18000 ms, so the single
        // millisecond added below triggers it.
        AdvanceMs(BKXPlayerMPLobby::kResponseTimeoutMs);
        for (int frame = 0; frame < 20; ++frame) {
            client.mpUpdate();
        }
        EXPECT_EQ(EventCount(), before) << "nothing at exactly 18000 ms";
        EXPECT_TRUE(client.isWaitingForResponse());
        AdvanceMs(1);
        // Further frames after the time-out would reveal a second callback.
        for (int frame = 0; frame < 20; ++frame) {
            client.mpUpdate();
        }
        ASSERT_EQ(EventCount(), before + 1) << "one time-out, nothing after it";
        EXPECT_EQ(m_observer.events.back(), "RequestError " + std::to_string(test.code));
        // A time-out also ends the session: the state returns to 0, the connection is closed and
        // no answer is awaited any more. The connection object itself still exists at this point.
        EXPECT_EQ(client.state(), 0);
        EXPECT_FALSE(client.connection()->isConnected());
        EXPECT_EQ(client.lobbyStatus(), BKXPlayerMPLobby::kNothingAwaited);
        // The client is destroyed here because the server of this round goes out of scope next.
        m_client.reset();
    }
}

TEST_F(LobbyClientTest, CreateLobbySendsTheVersionNumberOrRefusesAnUnreadableVersion) {
    struct Case {
        const char* version;
        int number; // -1: refused
    };
    LobbyStandIn server(LobbyStandIn::Table(GrantingServer()));
    BKXPlayerMPLobby& client = MakeClient(server);
    ConnectAndLogIn();
    // An empty version is accepted and sent as 1, while "1.1" has too few components and is
    // refused with a callback.
    for (const Case& test : {Case{"", 1}, Case{"1.1.7", 1010700}, Case{"1.1", -1}}) {
        SCOPED_TRACE(test.version);
        const size_t sent = server.frames().size();
        client.mpSendCreateLobby("ann", 1, 0, 8, "room", 4, nullptr, 0, nullptr, test.version);
        if (test.number < 0) {
            EXPECT_EQ(client.lastResult(), BKXPlayerMPLobby::kErrorClientVersion);
            EXPECT_EQ(m_observer.events.back(), "RequestError 16513");
            client.mpSendGetPlayerCounter();
            ASSERT_TRUE(PumpUntilEvent("PlayerCounter"));
            EXPECT_EQ(server.types().back(), 101) << "nothing went out for the refused version";
            continue;
        }
        // frames() counts from the start of the connection, hence the number noted before the
        // request plus one.
        ASSERT_TRUE(PumpUntilServerHas(server, sent + 1));
        const std::string body = server.frames().back();
        // The version number is the last field, so the final four bytes are enough and the rest of
        // the body does not matter here.
        EXPECT_EQ(Hex(body.substr(body.size() - 4)), Hex(LobbyBytes().Int(test.number).str()));
        // The answer has to be taken before the next round, so that each request starts with
        // nothing awaited.
        ASSERT_TRUE(Pump([&] { return client.lobbyStatus() == BKXPlayerMPLobby::kNothingAwaited; }));
    }
}

TEST_F(LobbyClientTest, RequestsCarryTheirFieldsInOrder) {
    struct Case {
        const char* name;
        std::function<void(BKXPlayerMPLobby&)> send;
        std::string body; // empty: nothing is sent
        const char* event; // the callback raised at once, or ""
    };
    // The length 5 keeps the zero bytes in the string. Each case appends the last byte of the
    // four-byte message type, for example 0x0D for 13 or 0x8A for 138.
    const std::string header = std::string("\x01\x02\x00\x00\x00", 5);
    // The bodies show what happens to unusual arguments. In the first case neither -5 nor 7 is
    // sent. A null password becomes a length of 0, and 258 needs two bytes, so a wrong byte order
    // would show. The auto-match sends two shorts of -1 that no argument supplies, and joining a
    // team sends the password before the name. The last two cases are refused without sending
    // anything.
    const Case cases[] = {
        {"list kind 7, count 0, value2 -5", [](BKXPlayerMPLobby& c) { c.mpSendGetLobbyList(5, -5, 0, nullptr, 3, 7, 4); },
         header + "\x0D" + LobbyBytes().Int(5).Byte(1).Int(0).Byte(0).Byte(3).Byte(4).str(), ""},
        {"lobby by name, kind 3", [](BKXPlayerMPLobby& c) { c.mpSendGetLobbyForName("ab", 3, 9); },
         header + "\x8A" + LobbyBytes().Int(0).Byte(0).Int(0).Text("ab").Byte(9).str(), ""},
        {"join", [](BKXPlayerMPLobby& c) { c.mpSendJoinLobby(258, 1, nullptr, 5); },
         header + "\x0F" + LobbyBytes().Int(258).Byte(1).Short(0).str(), ""},
        {"auto-match", [](BKXPlayerMPLobby& c) { c.mpSendAutoMatchRequest("t", 1, "u", 1, 2, 3, 4); },
         header + "\x38" + LobbyBytes().Text("t").Short(-1).Short(-1).Text("u").Int(2).Int(3).Short(4).str(), ""},
        {"join team", [](BKXPlayerMPLobby& c) { c.mpSendJoinTeam("reds", "pw", 2); },
         header + "\x6D" + LobbyBytes().Text("pw").Text("reds").str(), ""},
        {"ranked mode 4", [](BKXPlayerMPLobby& c) { c.mpSendJoinRankedGameRequest("a", 1, "b", 1, 4); }, "",
         "RequestError 54"},
        {"join team without a name", [](BKXPlayerMPLobby& c) { c.mpSendJoinTeam(nullptr, "pw", 2); }, "",
         "RequestError 98"},
    };
    // Only the opening and the login are answered. The requests below stay unanswered, and each
    // following one must still go out.
    LobbyStandIn server(LobbyStandIn::Table({{1, Frame(2)}, {134, Frame(6, LobbyBytes().Int(0).Text("ann").Text("a"))}}));
    BKXPlayerMPLobby& client = MakeClient(server);
    ConnectAndLogIn();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const size_t sent = server.frames().size();
        const size_t events = EventCount();
        test.send(client);
        if (test.body.empty()) {
            // The refusal is raised inside the call itself, with no mpUpdate in between.
            ASSERT_EQ(EventCount(), events + 1);
            EXPECT_EQ(m_observer.events.back(), test.event);
            continue;
        }
        ASSERT_TRUE(PumpUntilServerHas(server, sent + 1));
        EXPECT_EQ(Hex(server.frames().back()), Hex(test.body));
    }
    EXPECT_EQ(server.frames().size(), 7u) << "open, login and the five sent requests";
}

TEST_F(LobbyClientTest, LobbyRequestsNeedALogin) {
    LobbyStandIn server(LobbyStandIn::Table(GrantingServer()));
    BKXPlayerMPLobby& client = MakeClient(server);
    Connect();
    const std::function<void()> requests[] = {
        [&] { client.mpSendGetLobbyList(0, 0, 50, nullptr, 0, 0, 0); },
        [&] { client.mpSendJoinLobby(1, 0, nullptr, 0); },
        [&] { client.mpSendLaunchLobbyGame(); },
        [&] { client.mpSendCreateTeam(1, "", nullptr, 0, nullptr, 0); },
    };
    // Each request fails at once with exactly one callback, before any frame runs. The events are
    // cleared each time because the expected line is the same for all of them.
    for (const auto& request : requests) {
        m_observer.events.clear();
        request();
        EXPECT_EQ(m_observer.events, std::vector<std::string>{"NetworkError 50"});
        EXPECT_EQ(client.lastResult(), BKXPlayerMPLobby::kErrorNotLoggedIn);
    }
    // Sent before the login, this request is dropped and not kept for later: after the state is
    // set by hand, the server sees a single 101, which belongs to the second call.
    client.mpSendGetPlayerCounter();
    client.setState(2);
    client.mpSendGetPlayerCounter();
    ASSERT_TRUE(PumpUntilEvent("PlayerCounter"));
    EXPECT_EQ(server.types(), (std::vector<int>{1, 101}));
}

TEST_F(LobbyClientTest, KeepAlivesGoOutWhileLoggedInAfter10000MsIdle) {
    LobbyStandIn server(LobbyStandIn::Table(GrantingServer()));
    BKXPlayerMPLobby& client = MakeClient(server);
    ConnectAndLogIn();
    // At exactly 10000 ms nothing is sent and the recorded time stays 0. One millisecond more
    // sends the keep-alive, and the time becomes 10001.
    AdvanceMs(10000);
    client.mpUpdate();
    EXPECT_EQ(client.lastKeepAliveTime(), 0);
    AdvanceMs(1);
    client.mpUpdate();
    EXPECT_EQ(client.lastKeepAliveTime(), 10001);
    // The three frames are the opening, the login and the keep-alive.
    ASSERT_TRUE(PumpUntilServerHas(server, 3));
    EXPECT_EQ(server.types().back(), 9);
    // These frames give the answer of type 10 time to arrive and be handled.
    for (int frame = 0; frame < 20; ++frame) {
        client.mpUpdate();
    }
    EXPECT_EQ(m_observer.events.back(), "Login ann") << "the keep-alive's answer raises nothing";
}

TEST_F(LobbyClientTest, APingStartsWithTheFirstConnectionAnswerOnly) {
    LobbyStandIn server(LobbyStandIn::Table(GrantingServer()));
    BKXPlayerMPLobby& client = MakeClient(server);
    Connect();
    const BKXPlayerPing* first = client.ping();
    ASSERT_NE(first, nullptr);
    // The server repeats its connection answer without being asked. The observer is told a second
    // time, but the ping already running is kept, which comparing the pointers shows.
    server.push(Frame(2));
    ASSERT_TRUE(Pump([&] { return std::count(m_observer.events.begin(), m_observer.events.end(), "Connected") == 2; }));
    EXPECT_EQ(client.ping(), first);
    // Closing discards the ping, and its time then reads -1.
    client.mpCloseConnection();
    EXPECT_EQ(client.ping(), nullptr);
    EXPECT_EQ(client.pingTime(), -1);
    client.mpSendEstablishConnection();
    ASSERT_TRUE(Pump([&] { return std::count(m_observer.events.begin(), m_observer.events.end(), "Connected") == 3; }));
    // Only a ping that exists is required here. The old one is gone, so its address may be used
    // again and comparing with it would prove nothing.
    EXPECT_NE(client.ping(), nullptr);
}

TEST_F(LobbyClientTest, EstablishingWhileConnectedAnswersAtOnceAndDisconnectWaitsForTheServer) {
    std::map<int, std::string> answers = GrantingServer();
    // The granting table has no entry for type 3, so the answer to a disconnect is added here.
    answers[3] = Frame(4);
    LobbyStandIn server(LobbyStandIn::Table(answers));
    BKXPlayerMPLobby& client = MakeClient(server);
    Connect();
    const ConnectionLobby* connection = client.connection();
    client.mpSendEstablishConnection();
    EXPECT_EQ(m_observer.events.back(), "Connected");
    // The same object shows that no second connection was opened.
    EXPECT_EQ(client.connection(), connection);
    // The callback and the return to state 0 come with the answer of type 4, so the test has to
    // run frames until then.
    client.mpSendDisconnect();
    ASSERT_TRUE(PumpUntilEvent("Disconnected"));
    EXPECT_EQ(client.state(), 0);
    EXPECT_EQ(server.types().back(), 3);
}

TEST_F(LobbyClientTest, TheSettingsAddressComesBeforeTheGivenUrl) {
    LobbyStandIn server(LobbyStandIn::Table(GrantingServer()));
    // The file must be written before the client is built, because the constructor already takes
    // the address from it. The http scheme and the path are accepted although the given URL uses
    // another scheme.
    m_sandbox.Write("Vesk3.app/oconf.bar",
                    "XPlayMPURL: http://127.0.0.1:" + std::to_string(server.port()) + "/lobby\n");
    m_client = std::make_unique<BKXPlayerMPLobby>(&m_observer, "lobby://127.0.0.1:1/");
    EXPECT_EQ(m_client->port(), server.port());
    Connect();

    // No settings file: nothing to connect to, reported once.
    m_sandbox.Write("Vesk3.app/oconf.bar", "");
    std::filesystem::remove(m_sandbox.Root() / "Vesk3.app/oconf.bar");
    m_client = std::make_unique<BKXPlayerMPLobby>(&m_observer, "lobby://127.0.0.1:1/");
    // Without the settings file the given URL is not used as a fallback, even though it names a
    // host.
    EXPECT_TRUE(m_client->host().empty());
    m_observer.events.clear();
    m_client->mpSendEstablishConnection();
    for (int frame = 0; frame < 20; ++frame) {
        m_client->mpUpdate();
    }
    // Comparing the whole list shows that the error is not repeated in the frames that follow.
    EXPECT_EQ(m_observer.events, std::vector<std::string>{"NetworkError -2"});
}

TEST_F(LobbyClientTest, HostileFramesEndInOneErrorCallback) {
    struct Case {
        const char* name;
        // Sent after the login, with a list request awaiting its answer.
        std::string bytes;
        bool hangUp;
        const char* error;
    };
    // The first rows announce more than they contain, such as 65535 rooms with a single record.
    // Failures inside a message body and unknown types end as RequestError 40, and a status word
    // of two bytes instead of four as NetworkError 40. Broken framing gives NetworkError -2. In
    // the last row the length 0x1001 is 4097, and it is refused on that number alone, since only
    // 40 bytes follow.
    const Case cases[] = {
        {"a text of 60000 bytes", Frame(14, LobbyBytes().Int(0).Short(1).Int(1).Short(60000).Short(0)), false,
         "RequestError 40"},
        {"65535 rooms in 20 bytes", Frame(14, LobbyBytes().Int(0).Short(65535).Room(1, "", 0)), false,
         "RequestError 40"},
        {"a player record past the frame", Frame(17, LobbyBytes().Text("ann").Short(900)), false, "RequestError 40"},
        {"an unknown push type", Frame(200, LobbyBytes().Int(0)), false, "RequestError 40"},
        {"a status word cut short", Frame(14, LobbyBytes().Short(0)), false, "NetworkError 40"},
        {"a close mid-frame", Frame(14, LobbyBytes().Int(0).Short(1)).substr(0, 7), true, "NetworkError -2"},
        {"a frame of 4097 bytes", std::string("\x10\x01", 2) + std::string(40, 'x'), false, "NetworkError -2"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::map<int, std::string> answers = GrantingServer();
        // The list request must stay unanswered, so that the pushed bytes arrive while it is
        // awaited.
        answers.erase(13);
        LobbyStandIn server(LobbyStandIn::Table(answers));
        MakeClient(server);
        m_observer.events.clear();
        ConnectAndLogIn();
        m_client->mpSendGetLobbyList(3, 0, 50, nullptr, 1, 0, 1);
        // Opening, login and list request have to be with the server before the bad bytes are
        // pushed.
        ASSERT_TRUE(PumpUntilServerHas(server, 3));
        const size_t before = EventCount();
        server.push(test.bytes);
        if (test.hangUp) {
            server.hangUp();
        }
        ASSERT_TRUE(Pump([&] { return EventCount() > before; }));
        // The error has already been seen; the extra frames would bring out a second one.
        for (int frame = 0; frame < 50; ++frame) {
            m_client->mpUpdate();
        }
        // Only the lines recorded after the push count, and there must be exactly one.
        EXPECT_EQ(std::vector<std::string>(m_observer.events.begin() + static_cast<long>(before), m_observer.events.end()),
                  std::vector<std::string>{test.error});
        // Ends the client before the server of this round is destroyed.
        m_client.reset();
    }
}

TEST(LobbyClientVersion, ParsesTwoComponentsAndALastWithAnOptionalLetter) {
    struct Case {
        const char* text;
        int number; // -1: does not parse
    };
    // The components weigh 1000000, 10000 and 100, and the letter adds its place in the alphabet:
    // "1.2.3b" gives 1000000 + 20000 + 300 + 2 = 1020302, and the z in "10.0.12z" adds 26. Refused
    // are a missing last component, three digits in the first, two letters, a capital letter, a
    // component that is no number, too many components and an empty text.
    for (const Case& test : {Case{"1.1.7", 1010700}, Case{"12.34.56", 12345600}, Case{"1.2.3b", 1020302},
                             Case{"10.0.12z", 10001226}, Case{"1.1", -1}, Case{"1.1.", -1}, Case{"123.1.1", -1},
                             Case{"1.1.7bb", -1}, Case{"1.1.7B", -1}, Case{"a.1.1", -1}, Case{"1.1.1.1.1", -1},
                             Case{"", -1}}) {
        SCOPED_TRACE(test.text);
        int number = -1;
        EXPECT_EQ(BKXPlayerMPLobby::ParseClientVersion(test.text, number), test.number >= 0);
        // The output is compared only after a successful parse, so its content after a refusal is
        // left open.
        if (test.number >= 0) {
            EXPECT_EQ(number, test.number);
        }
    }
}

} // namespace

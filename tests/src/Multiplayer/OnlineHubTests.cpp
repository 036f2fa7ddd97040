#include "BKXPlayer/src/Online/Base64.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BKXPlayer/src/Online/String2Blob.h"
#include "BKXPlayer/src/Online/XPApi.h"
#include "Game/AccountFriendClient.h"
#include "Game/GameDelegateServices.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "platform/app/NSBundle.h"
#include "platform/net/TrustAnchors.h"
#include "tests/support/Eventually.h"
#include "tests/support/LobbyStandIn.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/WebReplyRecords.h"
#include "tests/support/WebServiceStandIn.h"
#include "tools/online/UserWebAnswers.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CTextureManager.h"

#include <gtest/gtest.h>

#include "bkf/DebugOutput.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

namespace {

using vesk::testing::LobbyStandIn;
// What the online library's log sink heard.
std::vector<std::string>& CapturedLines() {
    // Built on first use and kept for the whole process: the log sink captures nothing and so can
    // reach the lines only through a static. Whoever fills it has to empty it again.
    static std::vector<std::string> lines;
    return lines;
}
// Held by the sink for each append. The test reads the lines after removing the sink and takes no
// lock for that.
std::mutex& CapturedLinesLock() {
    static std::mutex lock;
    return lock;
}
using vesk::testing::WebServiceStandIn;

// Gives each test its own sandbox and certificates and an empty configuration store, so that no
// configuration learned by one test answers the next. StartServices is separate from SetUp because
// some tests need other servers, or none.
class OnlineHubTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vesk::testing::TestCertificates::Make(m_sandbox.Temp() / "certificates", m_certificates));
        platform::app::NSBundle::setSandboxDirectory(m_sandbox.Root().string());
        platform::net::SetTrustAnchorFile(m_certificates.caPath);
        InstallOnlineHubHost();
        ServerConfigStore::Instance().Clear();
    }
    void TearDown() override {
        // A lookup still running would outlive the test and meet the next one's settings, so it
        // has to end before the shared state is reset.
        ASSERT_TRUE(vesk::testing::eventually([] { return !SockUtility::IsLookupRunning(); }));
        ServerConfigStore::Instance().Clear();
        platform::net::SetTrustAnchorFile("");
        platform::app::NSBundle::setSandboxDirectory("");
    }
    vesk::testing::LocalHttpServer::TlsFiles Tls() const {
        return {m_certificates.server.certificatePath, m_certificates.server.keyPath};
    }
    // Updates the hub once a frame until the condition holds.
    static bool UpdateUntil(COnlineHub& hub, const std::function<bool()>& condition) {
        // The hub is updated before the condition is looked at, so the condition sees what that
        // update brought in, and at least one update runs even when it already holds.
        return vesk::testing::eventually([&] {
            hub.Update();
            return condition();
        });
    }

    // The configuration endpoint and the web service over TLS, which signs "bob" in, takes his online
    // state, names the lobby server at lobbyAddress and lists two friends; the bundle's settings point at
    // the endpoint. Users by name and their avatars are the online stand-in's answers, with or without a
    // picture.
    void StartServices(const std::string& lobbyAddress, bool serveAvatar = true) {
        namespace replies = vesk::testing::web_replies;
        const auto tls = Tls();
        // The web service is made before the endpoint, whose reply has to contain the service's
        // address.
        m_service = std::make_unique<WebServiceStandIn>(
            std::string(kDefaultBlobAlphabet),
            [lobbyAddress,
             users = tools::online::UserWebAnswers(serveAvatar)](const std::string& record) -> std::string {
                // Records are fields parted by bars: in "f|15|i|18154|" field 0 is "f" and field 1
                // is the function number, 15.
                const std::string function = WebServiceStandIn::Field(record, 1);
                if (function == "70" || function == "101") {
                    // The result is dereferenced unchecked, so only the functions that the user
                    // answers cover, 70 and 101, may be sent here.
                    return users.Reply(record)->reply;
                }
                if (function == "15") {
                    // The 7 after "t" is what the account later returns as its login value.
                    return "f|15|r|s|u|bob|t|7|";
                }
                if (function == "97") {
                    return "f|97|r|s|";
                }
                if (function == "61") {
                    return replies::Success(
                        61, replies::List(2, {replies::Friend("11", "al", 1), replies::Friend("12", "cy", 3)}));
                }
                // The lobby address ends the reply of 107 as it is. Functions without an answer,
                // such as 59 and 77, get error 1; tests that send them check the record sent and
                // not the outcome.
                return function == "107" ? "f|107|r|s|" + lobbyAddress : "f|" + function + "|r|e|1|";
            },
            &tls);
        // The endpoint's answer holds a plain pointer to the web service, so the service must live
        // at least as long as the endpoint.
        m_endpoint = std::make_unique<WebServiceStandIn>(
            std::string(kDefaultBlobAlphabet),
            [service = m_service.get()](const std::string&) {
                return "f|1|r|s|XplayerURL|" + service->serviceUrl() + "|type|1|XPPHPVerNo|3||";
            },
            &tls);
        // The port is known only once the endpoint exists, so the settings are written last, and a
        // test must call this function before the hub's Init. The number after PRX comes back as
        // the "i" field of the hub's records.
        m_sandbox.Write("Vesk3.app/oconf.bar",
                        "PRX: 18154\nServerConfigHost: 127.0.0.1:" + std::to_string(m_endpoint->port()) + "\n");
    }

    tests::TempSandbox m_sandbox;
    vesk::testing::TestCertificates m_certificates;
    // Declared before the endpoint, so it is destroyed after it: the endpoint's answer points
    // here.
    std::unique_ptr<WebServiceStandIn> m_service;
    std::unique_ptr<WebServiceStandIn> m_endpoint;
};

TEST_F(OnlineHubTest, TheHubSignsInAndLearnsTheLobbyAddress) {
    StartServices("127.0.0.1:4100");
    const WebServiceStandIn& endpoint = *m_endpoint;
    const WebServiceStandIn& service = *m_service;

    COnlineHub hub;
    hub.Init("1.2.3");
    // Init alone does not make the hub ready; the configuration has to arrive through updates
    // first.
    EXPECT_FALSE(hub.IsReady());
    ASSERT_TRUE(UpdateUntil(hub, [&] { return hub.GetKelvo() != nullptr; }));
    EXPECT_TRUE(hub.IsReady());
    // Exactly one request reached the endpoint, carrying the settings' number and the version
    // given to Init.
    EXPECT_EQ(endpoint.records(), std::vector<std::string>{"f|1|i|18154|v|1.2.3|"});

    CKelvo& kelvo = *hub.GetKelvo();
    // The account starts out in the logging-in state before Login has been called.
    EXPECT_EQ(kelvo.state(), CKelvo::kStateLoggingIn);
    EXPECT_EQ(kelvo.nextState(), CKelvo::kStateIdle);
    ASSERT_TRUE(kelvo.Login("bob", "secret"));
    // Waiting for "no longer running" instead of "succeeded" lets a refused sign-in end the wait
    // at once and show up in the next check.
    ASSERT_TRUE(UpdateUntil(hub, [&] { return kelvo.requestState() != CKelvo::kRequestRunning; }));
    EXPECT_EQ(kelvo.requestState(), CKelvo::kRequestSucceeded);
    EXPECT_TRUE(hub.IsLoggedIn());
    EXPECT_EQ(kelvo.displayName(), "bob");
    EXPECT_EQ(kelvo.loginValue(), 7);
    kelvo.Start();
    EXPECT_EQ(kelvo.state(), CKelvo::kStateStarting);
    ASSERT_TRUE(UpdateUntil(hub, [&] { return kelvo.requestState() != CKelvo::kRequestRunning; }));
    EXPECT_EQ(kelvo.requestState(), CKelvo::kRequestSucceeded);
    EXPECT_EQ(kelvo.lobbyServerAddress(), "socket://127.0.0.1:4100");
    // The friend list follows the lobby address.
    EXPECT_EQ(kelvo.lastFunction(), CKelvo::kFunctionFriends);
    EXPECT_EQ(kelvo.friendList(), (std::vector<std::string>{"al", "cy"}));
    // Index 1 is "cy", whom the service listed with state 3.
    EXPECT_EQ(kelvo.friends().GetFriendState(1), 3);
    const std::vector<std::string> records = service.records();
    // Login and Start are two calls but make four records: Login is followed by 97, and the
    // address from 107 by the friend list, 61. The configuration request went to the endpoint and
    // is not counted here.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], "f|15|i|18154|u|bob|p|secret|o|1|un|1|n|1|l|en|mac|" + CKelvo::DeviceAddressDigest() +
                              "|kelvo|1|ver|1.2.3|");
    EXPECT_EQ(CKelvo::DeviceAddressDigest().size(), 32u);
    EXPECT_EQ(records[1], "f|97|i|18154|u|bob|a|3|") << "the sign-in shows the player online";
    EXPECT_EQ(records[2], "f|107|i|18154|u|bob|");
    EXPECT_EQ(records[3], "f|61|i|18154|u|bob|s|0|c|0|hp|0|");

    // The match screens' friends are the account's: its list, and its add-friend request.
    SetOnlineFriendClient(&CAccountFriendClient::Get());
    EXPECT_EQ(GetOnlineFriendClient()->GetFriendCount(), 2);
    EXPECT_STREQ(GetOnlineFriendClient()->GetFriendName(1), "cy");
    // Names match whatever their case: the list holds "al".
    EXPECT_TRUE(IsOnlineFriend("AL"));
    EXPECT_FALSE(IsOnlineFriend("bob"));
    GetOnlineFriendClient()->sendAddUserFriend("dee", nullptr, true);
    ASSERT_TRUE(UpdateUntil(hub, [&] { return !kelvo.friends().IsInFlight(); }));
    EXPECT_EQ(service.records().back(), "f|59|i|18154|u|bob|un|dee|");
    // The friend client is set for the whole process and is taken out again so that later tests do
    // not find this account's.
    SetOnlineFriendClient(nullptr);

    // The match services carry the message component on the same service, and the hub pumps it.
    CMatchServices& services = hub.CreateMatchServices();
    // The message component is given its own user name, which becomes the "u" field of the record
    // below.
    services.messages().SetUser("bob");
    ASSERT_EQ(services.messages().SendOnlineMessage("al", 8, nullptr, nullptr, -1, false), 1);
    ASSERT_TRUE(UpdateUntil(hub, [&] { return !services.messages().IsInFlight(); }));
    // The two null arguments travel as empty fields, "l||o||"; the -1 and the false leave no field
    // in the record.
    EXPECT_EQ(service.records().back(), "f|77|i|18154|u|bob|t|8|l||o||n|al|");
}

// The account's user component asks the service for a player's record by name, then for the avatar of that
// record's id, as the avatar downloads drive it; the served picture becomes the player's texture.
class AccountAvatarTest : public OnlineHubTest {
protected:
    // Signs "bob" in and fetches the avatar of his first friend; false when the fetch did not end.
    bool FetchFirstFriendsAvatar(bool serveAvatar) {
        StartServices("127.0.0.1:4100", serveAvatar);
        m_hub.Init("1.2.3");
        // The steps depend on each other: no account before the configuration, no sign-in before
        // the account. The first that fails ends the chain.
        if (!UpdateUntil(m_hub, [&] { return m_hub.GetKelvo() != nullptr; }) ||
            !m_hub.GetKelvo()->Login("bob", "secret") ||
            !UpdateUntil(m_hub, [&] { return m_hub.GetKelvo()->requestState() != CKelvo::kRequestRunning; })) {
            return false;
        }
        // The download finds its player by this slot, so it must be active and carry a name the
        // service knows before the first download update.
        m_session.GetPlayer(0).active = true;
        m_session.GetPlayer(0).name = tools::online::UserWebAnswers::Friends()[0].name;
        return UpdateUntil(m_hub, [&] {
            // Called on every pass because the fetch takes two requests in a row, the record by
            // name and then the avatar by id; one call cannot finish it.
            m_session.UpdateAvatarDownloads(*m_hub.GetKelvo(), m_driver->getTextureManager());
            // Also turns true when the user has no picture, so it tells that the fetch ended, not
            // that there is a texture.
            return m_session.GetPlayer(0).avatarFetched;
        });
    }

    // As a member the hub is still alive during TearDown, unlike the local hubs of other tests. It
    // is destroyed before the base fixture's services.
    COnlineHub m_hub;
    GameMpManager m_session;
    const vantor::Ptr<vantor::video::CNullDriver> m_driver{new vantor::video::CNullDriver(nullptr, {64, 64})};
};

TEST_F(AccountAvatarTest, TheServedPictureBecomesThePlayersTexture) {
    using tools::online::UserWebAnswers;
    ASSERT_TRUE(FetchFirstFriendsAvatar(true));
    const std::vector<std::string> records = m_service->records();
    // The next check reads the last but one record, so there must be two.
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[records.size() - 2], "f|70|i|18154|u|bob|n|al|");
    EXPECT_EQ(records.back(), std::string("f|101|i|18154|u|bob|d|") + UserWebAnswers::Friends()[0].id + "|");
    CKelvo& kelvo = *m_hub.GetKelvo();
    // The id from the reply to 70, which is the one the avatar request above asked for.
    EXPECT_EQ(kelvo.lastUserRecordId(), 11);
    EXPECT_EQ(kelvo.user().GetOtherUser().title, "Sergeant");
    const std::string reply = kelvo.lastAvatarReply();
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply.substr(0, 1), UserWebAnswers::kAvatarStatus);
    // The first character of the reply is the status; only what follows is Base64, so it is cut
    // off before decoding.
    const std::vector<uint8_t> picture = Base64Decode(std::string_view(reply).substr(1));
    EXPECT_EQ(std::string(picture.begin(), picture.end()), UserWebAnswers::AvatarPicture());
    const vantor::Ptr<vantor::video::ITexture>& texture = m_session.GetPlayer(0).avatarTexture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(), UserWebAnswers::kAvatarSize);
}

TEST_F(AccountAvatarTest, AUserWithoutAPictureKeepsNone) {
    ASSERT_TRUE(FetchFirstFriendsAvatar(false));
    // Searching backwards from position 0 can match only at the start: the avatar was asked for
    // even though there is none.
    EXPECT_EQ(m_service->records().back().rfind("f|101|", 0), 0u);
    EXPECT_EQ(m_hub.GetKelvo()->lastAvatarReply(), "");
    EXPECT_EQ(m_session.GetPlayer(0).avatarTexture, nullptr);
}

// A received push token travels with the sign-in as upper-case hexadecimal, and no log line shows it.
TEST_F(OnlineHubTest, TheSignInCarriesTheDeviceTokenUnlogged) {
    StartServices("127.0.0.1:4100");
    const uint8_t token[] = {0xAB, 0x01, 0xCD};
    ASSERT_TRUE(SetDeviceToken(token, sizeof token));
    // Each byte gives two digits, so 0x01 keeps its leading zero: AB 01 CD becomes "AB01CD".
    EXPECT_EQ(GetRemoteNotificationToken().value_or(""), "AB01CD");
    // Set before the hub exists so that the whole sign-in is heard, from the configuration on.
    SetXPlayerLogSink([](const char* line) {
        std::lock_guard<std::mutex> hold(CapturedLinesLock());
        CapturedLines().emplace_back(line);
    });
    COnlineHub hub;
    hub.Init("1.2.3");
    ASSERT_TRUE(UpdateUntil(hub, [&] { return hub.GetKelvo() != nullptr; }));
    ASSERT_TRUE(hub.GetKelvo()->Login("bob", "pw"));
    ASSERT_TRUE(UpdateUntil(hub, [&] { return hub.GetKelvo()->requestState() != CKelvo::kRequestRunning; }));
    SetXPlayerLogSink(nullptr);
    // Token and sink outlast the hub, so both are reset before the checks that follow.
    ASSERT_TRUE(SetDeviceToken(nullptr, 0));
    ASSERT_FALSE(m_service->records().empty());
    EXPECT_NE(m_service->records()[0].find("|d|AB01CD|"), std::string::npos) << m_service->records()[0];
    for (const std::string& line : CapturedLines()) {
        EXPECT_EQ(line.find("AB01CD"), std::string::npos) << line;
    }
    CapturedLines().clear();
}

TEST_F(OnlineHubTest, TheLobbyLogsInAtTheAddressTheSignInLearned) {
    // The lobby server refuses the room list: its status reaches the lobby skin as the error id.
    LobbyStandIn lobbyServer(LobbyStandIn::Table({
        {1, LobbyStandIn::Frame(2)},
        {134, LobbyStandIn::Frame(6, std::string("\0\0\0\0\0\3bob\0\2b2", 13))},
        {128, LobbyStandIn::Frame(129, std::string("\0\0\x40\x0F", 4))},
    }));
    StartServices("127.0.0.1:" + std::to_string(lobbyServer.port()));
    COnlineHub hub;
    hub.Init("1.2.3");
    ASSERT_TRUE(UpdateUntil(hub, [&] { return hub.GetKelvo() != nullptr; }));
    hub.GetKelvo()->Start();
    ASSERT_TRUE(UpdateUntil(hub, [&] { return !hub.GetKelvo()->lobbyServerAddress().empty(); }));

    hub.SetLobby(std::make_unique<CLobbySkin>(hub.GetKelvo()->lobbyServerAddress(), "bob", 7, 0, "1.1.7"));
    CLobbySkin& lobby = hub.GetLobby();
    lobby.SetUserName("bob");
    // The state is set before the request it belongs to, here and for the room list below.
    lobby.SetState(CLobbySkin::kStateConnecting, CLobbySkin::kStateIdle);
    lobby.Connect();
    BKXPlayerMPLobby& client = *lobby.GetMPLobby();
    // Success is reported after both the connection's request, 1, and the login, 134, were
    // answered; the state has then moved from connecting to logging in by itself.
    ASSERT_TRUE(UpdateUntil(hub, [&] { return lobby.GetRequestState() == CLobbySkin::kRequestSucceeded; }));
    EXPECT_EQ(lobby.GetLobbyState(), CLobbySkin::kStateLoggingIn);
    EXPECT_EQ(lobby.GetUserName(), "bob");
    lobby.SetState(CLobbySkin::kStateRoomListB, CLobbySkin::kStateInLobby);
    lobby.GetRoomList();
    ASSERT_TRUE(UpdateUntil(hub, [&] { return lobby.GetErrorId() != 0; }));
    // The refusal's four bytes are one number, high byte first: 00 00 40 0F is 0x40 * 256 + 15 =
    // 16384 + 15 = 16399.
    EXPECT_EQ(lobby.GetErrorId(), 16399);
    EXPECT_EQ(lobby.GetRequestState(), CLobbySkin::kRequestFailed);
    EXPECT_EQ(lobbyServer.types(), (std::vector<int>{1, 134, 128}));

    lobbyServer.hangUp();
    // Losing the connection replaces the error id left by the refused room list, so the wait is
    // for the network error itself and not for any error.
    ASSERT_TRUE(UpdateUntil(hub, [&] { return lobby.GetErrorId() == BKXPlayerMPLobby::kErrorNetwork; }));
    EXPECT_EQ(client.state(), 0);
}

TEST_F(OnlineHubTest, AnUnreachableConfigurationLeavesTheHubNotReady) {
    int port = 0;
    {
        // This server lives only long enough to be given a port; once the block ends, nothing
        // listens there and the hub's connection fails.
        vesk::testing::LocalHttpServer gone([](const std::string&) { return nullptr; });
        port = gone.port();
    }
    m_sandbox.Write("Vesk3.app/oconf.bar", "PRX: 18154\nServerConfigHost: 127.0.0.1:" + std::to_string(port) + "\n");
    COnlineHub hub;
    hub.Init("1.2.3");
    ASSERT_TRUE(vesk::testing::eventually([&] {
        hub.Update();
        return !hub.IsReady() && hub.GetKelvo() == nullptr;
    }));
    for (int frame = 0; frame < 50; ++frame) {
        hub.Update();
    }
    EXPECT_FALSE(hub.IsReady()) << "a network error (-2) is not asked again";
    EXPECT_EQ(hub.GetKelvo(), nullptr);
}

TEST_F(OnlineHubTest, AConfigurationTimeOutIsNotAskedAgain) {
    StartServices("127.0.0.1:4100");
    const auto tls = Tls();
    // The new endpoint is built before the old one is released, so it gets another port and the
    // settings have to be written again. It answers with error 41.
    m_endpoint = std::make_unique<WebServiceStandIn>(
        std::string(kDefaultBlobAlphabet), [](const std::string&) { return std::string("f|1|r|e|41|"); }, &tls);
    m_sandbox.Write("Vesk3.app/oconf.bar",
                    "PRX: 18154\nServerConfigHost: 127.0.0.1:" + std::to_string(m_endpoint->port()) + "\n");
    COnlineHub hub;
    hub.Init("1.2.3");
    // The request count is part of the condition because the hub is also not ready before it has
    // asked at all.
    ASSERT_TRUE(UpdateUntil(hub, [&] { return m_endpoint->requestCount() == 1 && !hub.IsReady(); }));
    for (int frame = 0; frame < 50; ++frame) {
        hub.Update();
        EXPECT_FALSE(hub.IsReady());
    }
    // Still one request after fifty more updates: the error reply did not lead to another.
    EXPECT_EQ(m_endpoint->requestCount(), 1);
    EXPECT_EQ(hub.GetKelvo(), nullptr);
}

TEST_F(OnlineHubTest, AccountCallbacksSetStatesAndErrors) {
    StartServices("127.0.0.1:4100");
    COnlineHub hub;
    hub.Init("1.2.3");
    // The callbacks below are called directly, but a real account is needed, and the lobby
    // addresses make it send real friend-list requests.
    ASSERT_TRUE(UpdateUntil(hub, [&] { return hub.GetKelvo() != nullptr; }));
    CKelvo& kelvo = *hub.GetKelvo();

    kelvo.SetState(CKelvo::kStateUserRecordSent, CKelvo::kStateIdle);
    kelvo.OnRequestFailure(CKelvo::kFunctionUserRecord, 5);
    EXPECT_EQ(kelvo.requestState(), CKelvo::kRequestNone) << "a failure of 70 keeps the request state";
    EXPECT_EQ(kelvo.errorId(), 5);
    EXPECT_EQ(kelvo.lastFunction(), CKelvo::kFunctionUserRecord);
    EXPECT_EQ(kelvo.state(), CKelvo::kStateUserRecordSent);

    // The state is set afresh so that the refusal of a registration starts without the error left
    // by 70.
    kelvo.SetState(CKelvo::kStateUserRecordSent, CKelvo::kStateIdle);
    kelvo.OnRequestFailure(BKXPlayerLogin::kFunctionRegister, 9);
    EXPECT_EQ(kelvo.requestState(), CKelvo::kRequestFailed) << "a refused registration ends its request";
    // A later success clears the error id, 9 here, and moves the state from sent to received.
    kelvo.OnRequestSuccess(CKelvo::kFunctionUserRecord, "", 0);
    EXPECT_EQ(kelvo.state(), CKelvo::kStateUserRecordReceived);
    EXPECT_EQ(kelvo.errorId(), 0);
    kelvo.OnRequestSuccess(CKelvo::kFunctionAvatar, "", 0);
    EXPECT_EQ(kelvo.state(), CKelvo::kStateUserRecordReceived) << "not waiting for an avatar";

    kelvo.OnRequestTimeout(BKXPlayerLogin::kFunctionLogin);
    EXPECT_EQ(kelvo.requestState(), CKelvo::kRequestFailed);
    EXPECT_EQ(kelvo.errorId(), CKelvo::kErrorTimeout);
    kelvo.OnNetworkError();
    EXPECT_EQ(kelvo.errorId(), CKelvo::kErrorNetwork);
    // A network error belongs to no single function, so the last function becomes -1.
    EXPECT_EQ(kelvo.lastFunction(), -1);

    kelvo.OnRequestSuccess(BKXPlayerLogin::kFunctionLobbyServer, "", 0);
    EXPECT_EQ(kelvo.lobbyServerAddress(), "socket://");
    // The length counts: 11 characters end just before the bar, so "|x" does not become part of
    // the address.
    kelvo.OnRequestSuccess(BKXPlayerLogin::kFunctionLobbyServer, "10.0.0.1:80|x", 11);
    EXPECT_EQ(kelvo.lobbyServerAddress(), "socket://10.0.0.1:80");
    // Each address asked for the friend list; the first request is answered.
    ASSERT_TRUE(UpdateUntil(hub, [&] { return !kelvo.friends().IsInFlight(); }));

    kelvo.SetState(CKelvo::kStateAvatarWanted, CKelvo::kStateStarting);
    // Cancel(false) goes on to the next state, which then falls back to idle; Cancel(true) below
    // ends in idle.
    kelvo.Cancel(false);
    EXPECT_EQ(kelvo.state(), CKelvo::kStateStarting);
    EXPECT_EQ(kelvo.nextState(), CKelvo::kStateIdle);
    kelvo.Cancel(true);
    EXPECT_EQ(kelvo.state(), CKelvo::kStateIdle);

    kelvo.SetUserName("abcdefghijklmnopqrstuvwxyz");
    // Names are cut to 16 characters: of the 26 letters, "a" to "p" remain.
    EXPECT_EQ(kelvo.userName(), "abcdefghijklmnop");
    // A state the service does not take is refused before anything is sent.
    EXPECT_FALSE(kelvo.SetUserState(1, 0));
    // A refusal before sending is recorded like a failed request, with -100 as its error and the
    // function that was wanted.
    EXPECT_EQ(kelvo.requestState(), CKelvo::kRequestFailed);
    EXPECT_EQ(kelvo.errorId(), -100);
    EXPECT_EQ(kelvo.lastFunction(), CKelvo::kFunctionSetUserState);
    // A friend-list request while one is on its way is not sent and ends failed at once.
    ASSERT_TRUE(kelvo.RequestFriends());
    EXPECT_EQ(kelvo.requestState(), CKelvo::kRequestRunning);
    EXPECT_FALSE(kelvo.RequestFriends());
    EXPECT_EQ(kelvo.requestState(), CKelvo::kRequestFailed);
    // The first request is still on its way, and its answer turns the failed state of the refused
    // one into success.
    ASSERT_TRUE(UpdateUntil(hub, [&] { return kelvo.requestState() == CKelvo::kRequestSucceeded; }));
    EXPECT_EQ(kelvo.friendList().size(), 2u);
}

// A version is first part * 1000000 + second * 10000 + third * 100 + letter, with "a" as 1 and "z"
// as 26: "12.34.56z" gives 12000000 + 340000 + 5600 + 26 = 12345626. Exactly three numeric parts
// and at most one letter are taken; a third part of 100 would spill into the second, so it gives
// -1.
TEST(OnlineHubVersionTest, VersionsCompareByTheirParts) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"1.1.7", 1010700},      {"1.2.0", 1020000}, {"01.2.0", 1020000}, {"1.1.7a", 1010701}, {"1.1.7b", 1010702},
        {"12.34.56z", 12345626}, {"1.1.100", -1},    {"1.1", -1},         {"1.1.7ab", -1},     {"1..7", -1},
        {"a.b.c", -1},           {"1.1.7-", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(COnlineHub::VersionValue(c.text), c.value) << c.text;
    }
    ServerConfigStore& store = ServerConfigStore::Instance();
    const struct {
        const char* latest;
        const char* running;
        bool newer;
    } pairs[] = {
        {"1.2.0", "1.1.7", true},    {"1.1.7", "1.2.0", false}, {"1.1.7b", "1.1.7a", true}, {"1.1.7a", "1.1.7", true},
        {"1.1.100", "1.1.7", false}, {"1.2.0", "1.1", false},   {"1.1.7", "1.1.7", false},
    };
    // A version that cannot be read never counts as an update on either side. For "1.2.0" over
    // "1.1" a bare comparison, 1020000 > -1, would say newer, yet the answer is false.
    for (const auto& p : pairs) {
        store.Clear();
        store.SetValue("latest", p.latest);
        store.setGameVersion(p.running);
        EXPECT_EQ(COnlineHub::IsNewVersionAvailable(), p.newer) << p.latest << " over " << p.running;
    }
    // The store is shared by the process, so the last pair must not stay in it.
    store.Clear();
}

std::mutex g_logLock;
std::string g_logText;
// Appends lines without a separator, which is enough for searching the whole text. The lock covers
// calls from different threads.
void CollectLog(const char* line) {
    std::lock_guard<std::mutex> hold(g_logLock);
    g_logText += line;
}

TEST_F(OnlineHubTest, ThePasswordIsNeverLoggedNorStoredInTheClear) {
    StartServices("127.0.0.1:4100");
    // An unusual string, so that finding it in a log or file cannot be chance.
    const std::string password = "Zq7secretPw";
    // The disposition this process inherited may be "ignore"; the hub must leave the default as it is.
    struct sigaction inherited {};
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    // Sets the default and keeps the inherited disposition for the last line of the test.
    ASSERT_EQ(sigaction(SIGPIPE, &byDefault, &inherited), 0);
    SetXPlayerLogSink(&CollectLog);
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    ::testing::internal::CaptureStdout();
    {
        // The hub's scope closes before the output is collected, so whatever it prints while being
        // destroyed is searched too.
        COnlineHub hub;
        hub.Init("1.2.3");
        ASSERT_TRUE(UpdateUntil(hub, [&] { return hub.GetKelvo() != nullptr; }));
        ASSERT_TRUE(hub.GetKelvo()->Login("bob", password));
        ASSERT_TRUE(UpdateUntil(hub, [&] { return hub.IsLoggedIn(); }));
        hub.SetLoginInfo("bob", password, true);
        ASSERT_TRUE(hub.SaveUserInfo());
        // The login details are emptied between saving and reading, so the password and the
        // remember-me flag checked below can only come from what was stored.
        hub.SetLoginInfo("", "", false);
        ASSERT_TRUE(hub.ReadUserInfo());
        EXPECT_EQ(hub.GetPassword(), password);
        EXPECT_TRUE(hub.IsRememberMe());
    }
    const std::string output = ::testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    SetXPlayerLogSink(nullptr);
    EXPECT_EQ(output.find(password), std::string::npos);
    EXPECT_EQ(g_logText.find(password), std::string::npos);
    // Without this a sink that heard nothing would pass the check above.
    EXPECT_NE(g_logText.find("Login"), std::string::npos) << "the log sink heard the sign-in";
    int files = 0;
    // Searches every regular file in the sandbox, whatever its name, so the check does not depend
    // on where the hub stores its data.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_sandbox.Root())) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(contents.find(password), std::string::npos) << entry.path();
    }
    EXPECT_GT(files, 0);
    struct sigaction disposition {};
    // With no new action given, sigaction only reports the current one, so the check does not
    // change what it looks at.
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &disposition), 0);
    EXPECT_EQ(disposition.sa_handler, SIG_DFL);
    sigaction(SIGPIPE, &inherited, nullptr);
}

} // namespace

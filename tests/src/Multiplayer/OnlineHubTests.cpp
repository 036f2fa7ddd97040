#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BKXPlayer/src/Online/String2Blob.h"
#include "Multiplayer/COnlineHub.h"
#include "platform/app/NSBundle.h"
#include "platform/net/TrustAnchors.h"
#include "tests/support/Eventually.h"
#include "tests/support/LobbyStandIn.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/WebServiceStandIn.h"

#include <gtest/gtest.h>

namespace {

using vesk::testing::LobbyStandIn;
using vesk::testing::WebServiceStandIn;

class OnlineHubTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(vesk::testing::TestCertificates::Make(m_sandbox.Temp() / "certificates", m_certificates));
        platform::app::NSBundle::setSandboxDirectory(m_sandbox.Root().string());
        platform::net::SetTrustAnchorFile(m_certificates.caPath);
        ServerConfigStore::Instance().Clear();
    }
    void TearDown() override {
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
        return vesk::testing::eventually([&] {
            hub.Update();
            return condition();
        });
    }

    // The configuration endpoint and the web service over TLS, which signs "bob" in and names the lobby
    // server at lobbyAddress; the bundle's settings point at the endpoint.
    void StartServices(const std::string& lobbyAddress) {
        const auto tls = Tls();
        m_service = std::make_unique<WebServiceStandIn>(
            std::string(kDefaultBlobAlphabet),
            [lobbyAddress](const std::string& record) -> std::string {
                const std::string function = WebServiceStandIn::Field(record, 1);
                if (function == "15") {
                    return "f|15|r|s|u|bob|t|7|";
                }
                return function == "107" ? "f|107|r|s|" + lobbyAddress : "f|" + function + "|r|e|1|";
            },
            &tls);
        m_endpoint = std::make_unique<WebServiceStandIn>(
            std::string(kDefaultBlobAlphabet),
            [service = m_service.get()](const std::string&) {
                return "f|1|r|s|XplayerURL|" + service->serviceUrl() + "|type|1|XPPHPVerNo|3||";
            },
            &tls);
        m_sandbox.Write("Vesk3.app/oconf.bar",
                        "PRX: 18154\nServerConfigHost: 127.0.0.1:" + std::to_string(m_endpoint->port()) + "\n");
    }

    tests::TempSandbox m_sandbox;
    vesk::testing::TestCertificates m_certificates;
    std::unique_ptr<WebServiceStandIn> m_service;
    std::unique_ptr<WebServiceStandIn> m_endpoint;
};

TEST_F(OnlineHubTest, TheHubSignsInAndLearnsTheLobbyAddress) {
    StartServices("127.0.0.1:4100");
    const WebServiceStandIn& endpoint = *m_endpoint;
    const WebServiceStandIn& service = *m_service;

    COnlineHub hub;
    hub.Init("1.2.3");
    EXPECT_FALSE(hub.IsReady());
    ASSERT_TRUE(UpdateUntil(hub, [&] { return hub.GetSignIn() != nullptr; }));
    EXPECT_TRUE(hub.IsReady());
    EXPECT_EQ(endpoint.records(), std::vector<std::string>{"f|1|i|18154|v|1.2.3|"});

    COnlineSignIn& signIn = *hub.GetSignIn();
    ASSERT_TRUE(signIn.Login("bob", "secret"));
    ASSERT_TRUE(UpdateUntil(hub, [&] { return signIn.requestState() != COnlineSignIn::kRequestRunning; }));
    EXPECT_EQ(signIn.requestState(), COnlineSignIn::kRequestSucceeded);
    EXPECT_TRUE(hub.IsLoggedIn());
    EXPECT_EQ(signIn.lobbyServerAddress(), "socket://127.0.0.1:4100");
    const std::vector<std::string> records = service.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], "f|15|i|18154|u|bob|p|secret|o|1|un|1|n|1|l|en|mac|" + COnlineSignIn::DeviceAddressDigest() +
                              "|kelvo|1|ver|1.2.3|");
    EXPECT_EQ(COnlineSignIn::DeviceAddressDigest().size(), 32u);
    EXPECT_EQ(records[1], "f|107|i|18154|u|bob|");
}

TEST_F(OnlineHubTest, TheLobbyLogsInAtTheAddressTheSignInLearned) {
    // The lobby server refuses the room list: its status reaches the lobby skin as the error id.
    LobbyStandIn lobbyServer(LobbyStandIn::Table({
        {1, LobbyStandIn::Frame(2)},
        {134, LobbyStandIn::Frame(6, std::string("\0\0\0\0\0\3bob\0\2b2", 13))},
        {13, LobbyStandIn::Frame(14, std::string("\0\0\x40\x0F", 4))},
    }));
    StartServices("127.0.0.1:" + std::to_string(lobbyServer.port()));
    COnlineHub hub;
    hub.Init("1.2.3");
    ASSERT_TRUE(UpdateUntil(hub, [&] { return hub.GetSignIn() != nullptr; }));
    ASSERT_TRUE(hub.GetSignIn()->Login("bob", "secret"));
    ASSERT_TRUE(UpdateUntil(hub, [&] { return !hub.GetSignIn()->lobbyServerAddress().empty(); }));

    CLobbySkin& lobby = hub.GetLobby();
    lobby.Connect(hub.GetSignIn()->lobbyServerAddress(), "bob");
    BKXPlayerMPLobby& client = *lobby.GetMPLobby();
    ASSERT_TRUE(UpdateUntil(hub, [&] { return client.state() == 1; }));
    client.mpSendLobbyLogin(7, "bob", 3, 0, "1.1.7");
    ASSERT_TRUE(UpdateUntil(hub, [&] { return client.state() == 2 && client.lastResult() == 0; }));
    client.mpSendGetLobbyList(0, 0, 50, nullptr, 1, 0, 1);
    ASSERT_TRUE(UpdateUntil(hub, [&] { return lobby.GetErrorId() != 0; }));
    EXPECT_EQ(lobby.GetErrorId(), 16399);
    EXPECT_EQ(lobbyServer.types(), (std::vector<int>{1, 134, 13}));

    lobbyServer.hangUp();
    ASSERT_TRUE(UpdateUntil(hub, [&] { return lobby.GetErrorId() == BKXPlayerMPLobby::kErrorNetwork; }));
    EXPECT_EQ(client.state(), 0);
}

TEST_F(OnlineHubTest, AnUnreachableConfigurationLeavesTheHubNotReady) {
    int port = 0;
    {
        vesk::testing::LocalHttpServer gone([](const std::string&) { return nullptr; });
        port = gone.port();
    }
    m_sandbox.Write("Vesk3.app/oconf.bar", "PRX: 18154\nServerConfigHost: 127.0.0.1:" + std::to_string(port) + "\n");
    COnlineHub hub;
    hub.Init("1.2.3");
    ASSERT_TRUE(vesk::testing::eventually([&] {
        hub.Update();
        return !hub.IsReady() && hub.GetSignIn() == nullptr;
    }));
    for (int frame = 0; frame < 50; ++frame) {
        hub.Update();
    }
    EXPECT_FALSE(hub.IsReady()) << "a network error (-2) is not asked again";
    EXPECT_EQ(hub.GetSignIn(), nullptr);
}

} // namespace

/*
 * Drives BKXProxy against scripted servers on loopback, once through a plain tunnel, once without
 * a proxy, and once with a reply that arrives in pieces. The connection moves on only when
 * ConnectStep is called, so the tests call it over and over until it is ready or has failed.
 * ProxySettings is shared by the whole process: the fixture resets it on both sides of a test, and
 * a test that wants a proxy fills it in before building the BKXProxy.
 */
#include "BKXPlayer/src/Online/BKXProxy.h"
#include "BKXPlayer/src/Online/ProxySettings.h"
#include "OnlineTestSupport.h"
#include "tests/support/ScriptedReplyServer.h"

namespace {

using online_tests::CapturedLog;
using online_tests::OnlineTest;
using vesk::testing::ScriptedReplyServer;

class ProxyTunnelTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        ProxySettings::Reset();
    }
    void TearDown() override {
        // Undoes SetUp in reverse, so the proxy settings are gone before the base fixture restores
        // the rest.
        ProxySettings::Reset();
        OnlineTest::TearDown();
    }
    static void UseProxy(int port) {
        ProxySettings& settings = ProxySettings::Instance();
        settings.useProxy = true;
        settings.host = "127.0.0.1";
        settings.port = static_cast<uint16_t>(port);
    }
    static bool StepUntilReady(BKXProxy& proxy, const char* host, int port) {
        // An error ends the wait as well, so a true result does not mean connected; the caller has
        // to check HasError.
        return vesk::testing::eventually([&] { return proxy.ConnectStep(host, port) != 0 || proxy.HasError(); });
    }
};

TEST_F(ProxyTunnelTest, ATunnelWithoutCredentialsIsExactlyThreeLines) {
    ScriptedReplyServer proxyServer(
        ScriptedReplyServer::Script{{"HTTP/1.1 200 Connection established\r\n\r\n"}, false, false, false});
    UseProxy(proxyServer.port());
    BKXProxy proxy("10.0.0.5", 443, nullptr, false);
    proxy.Start();
    ASSERT_TRUE(vesk::testing::eventually([&] {
        proxy.ConnectStep("10.0.0.5", 443);
        return proxy.GetPhase() == BKXProxy::kPhaseReady || proxy.HasError();
    }));
    EXPECT_FALSE(proxy.HasError());
    // Compares the entire request, so an added header, credentials included, would fail here.
    EXPECT_EQ(proxyServer.lastRequest(), "CONNECT 10.0.0.5:443 HTTP/1.1\r\nProxy-Connection: Keep-Alive\r\n\r\n");
    EXPECT_EQ(proxy.tunnelState(), BKXProxy::kTunnelEstablished);
    // Stepping a finished tunnel reports ready again and, as the next check shows, opens no second
    // connection.
    EXPECT_EQ(proxy.ConnectStep("10.0.0.5", 443), 1);
    EXPECT_EQ(proxyServer.connectionCount(), 1);
    EXPECT_EQ(CapturedLog::Containing("Connecting to proxy successfully!").size(), 1u);
}

TEST_F(ProxyTunnelTest, WithoutAProxyTheSocketConnectsDirect) {
    ScriptedReplyServer server(ScriptedReplyServer::Script{{}, false, false, false});
    BKXProxy proxy("127.0.0.1", server.port(), nullptr, false);
    proxy.Start();
    ASSERT_TRUE(StepUntilReady(proxy, "127.0.0.1", server.port()));
    EXPECT_FALSE(proxy.HasError());
    // A direct connection is ready without leaving this phase, which is why StepUntilReady goes by
    // the step's return value and not by the phase.
    EXPECT_EQ(proxy.GetPhase(), BKXProxy::kPhaseConnecting);
    // Polled because the client can see its connection made before the server has counted it.
    EXPECT_TRUE(vesk::testing::eventually([&] { return server.connectionCount() == 1; }));
    EXPECT_TRUE(server.lastRequest().empty()) << "no tunnel request goes to a server";
}

TEST_F(ProxyTunnelTest, AProxyReplyInPiecesIsReadWholeAndItsBodyDrained) {
    // A 407 asking for NTLM, split in the middle of a header line, with a body; the proxy then hangs up
    // before any challenge, so the client sees its connection end.
    ScriptedReplyServer proxyServer(ScriptedReplyServer::Script{
        {"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Auth", "enticate: NTLM\r\nContent-Length: 5\r\n\r\n",
         "12345"},
        true, true, false});
    UseProxy(proxyServer.port());
    BKXProxy proxy("127.0.0.1", 443, nullptr, false);
    proxy.Start();
    // No piece is let out until the tunnel request has reached the server, so the reply follows
    // the request it answers.
    ASSERT_TRUE(vesk::testing::eventually([&] {
        proxy.ConnectStep("127.0.0.1", 443);
        return proxy.GetPhase() == BKXProxy::kPhaseNegotiating && !proxyServer.lastRequest().empty();
    }));
    // Each round lets one more piece out and then runs twenty frames, giving the client the chance
    // to read "Proxy-Auth" before "enticate: NTLM" arrives.
    for (int released = 1; released <= 3; ++released) {
        proxyServer.releasePieces(released);
        for (int frame = 0; frame < 20; ++frame) {
            proxy.ConnectStep("127.0.0.1", 443);
        }
    }
    // Parsing each receive by itself would find the header name in neither half, and the scheme
    // would not become NTLM.
    ASSERT_TRUE(vesk::testing::eventually([&] {
        proxy.ConnectStep("127.0.0.1", 443);
        return proxy.authScheme() == BKXProxy::kAuthNtlm;
    })) << "the header split over two receives is still read";
    EXPECT_EQ(CapturedLog::Containing("received NTLM Nego").size(), 1u);
}

} // namespace

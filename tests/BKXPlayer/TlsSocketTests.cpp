/*
 * Runs TLS sockets against local servers and checks which certificates they accept, when a
 * handshake is given up and what is logged. The certificates are made once for the suite; SetUp
 * names the test CA as trust anchor, ServerWith starts a server with a chosen certificate, and the
 * result is read from the socket, the observer and CapturedLog. Certificates are passed on as file
 * paths, so the suite's folder has to stay until the last test is over.
 */
#include "BKXPlayer/src/Online/CSSLSocket.h"
#include "BKXPlayer/src/Online/SocketFactory.h"
#include "OnlineTestSupport.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ScriptedReplyServer.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"

namespace {

using online_tests::CapturedLog;
using online_tests::OnlineTest;
using online_tests::RecordingObserver;
using vesk::testing::LocalHttpServer;
using vesk::testing::TestCertificates;

class TlsSocketTest : public OnlineTest {
protected:
    static void SetUpTestSuite() {
        s_folder = std::make_unique<tests::TempSandbox>();
        // The result is kept for SetUp to check, so a failure here shows up in every test of the
        // suite.
        s_made = TestCertificates::Make(s_folder->Temp() / "certificates", s_certificates);
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    void SetUp() override {
        OnlineTest::SetUp();
        ASSERT_TRUE(s_made) << "the test certificates could not be made";
        // Set again before each test, because one of them empties it.
        platform::net::SetTrustAnchorFile(s_certificates.caPath);
    }

    static std::unique_ptr<LocalHttpServer> ServerWith(const vesk::testing::CertificateFiles& files) {
        const LocalHttpServer::TlsFiles tls{files.certificatePath, files.keyPath};
        auto server = std::make_unique<LocalHttpServer>(
            [](const std::string& path) { return std::make_unique<std::string>("secure " + path); }, nullptr, &tls);
        EXPECT_TRUE(server->isRunning());
        return server;
    }

    static std::unique_ptr<tests::TempSandbox> s_folder;
    static TestCertificates s_certificates;
    static bool s_made;
};
std::unique_ptr<tests::TempSandbox> TlsSocketTest::s_folder;
TestCertificates TlsSocketTest::s_certificates;
bool TlsSocketTest::s_made = false;

TEST_F(TlsSocketTest, ACertificateOfTheTestCaForTheRightNameConnects) {
    const auto server = ServerWith(s_certificates.server);
    // The one certificate has to match both an IP address and a DNS name.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        RecordingObserver observer(std::string("GET /hello HTTP/1.1\r\nHost: ") + host + "\r\n\r\n");
        auto socket = CreateSocket(host, server->port(), &observer, true);
        socket->Start();
        ASSERT_TRUE(RunUntilDone(*socket)) << host;
        EXPECT_EQ(socket->state(), BKXPlayerSocket::kStateFinished) << host;
        EXPECT_EQ(observer.reply, "secure /hello") << host;
        EXPECT_EQ(CapturedLog::Containing("connect success").size(), 1u) << host;
        // Without this the second host would count the first one's line as well.
        CapturedLog::Clear();
    }
}

TEST_F(TlsSocketTest, EveryBadCertificateIsRefusedWhateverTheCcSetting) {
    const std::pair<const char*, const vesk::testing::CertificateFiles*> cases[] = {
        {"rogue CA", &s_certificates.rogue},
        {"wrong name", &s_certificates.wrongName},
        {"expired", &s_certificates.expired},
    };
    for (const auto& [name, files] : cases) {
        const auto server = ServerWith(*files);
        for (const bool ccSet : {false, true}) {
            // Takes away the cc left by the pass before, so the two passes differ in that setting
            // alone.
            ServerConfigStore::Instance().Clear();
            ServerConfigStore::Instance().setLoaded(true);
            ServerConfigStore::Instance().SetValue("XplayerURL", "https://127.0.0.1/");
            if (ccSet) {
                ServerConfigStore::Instance().SetValue("cc", "1");
            }
            CapturedLog::Clear();
            RecordingObserver observer;
            auto socket = CreateSocket("127.0.0.1", server->port(), &observer, true);
            socket->Start();
            ASSERT_TRUE(RunUntilDone(*socket)) << name;
            EXPECT_EQ(socket->state(), BKXPlayerSocket::kStateError) << name << " cc " << ccSet;
            EXPECT_TRUE(socket->HasError());
            EXPECT_EQ(observer.completions, 0);
            EXPECT_EQ(CapturedLog::Containing("ConnectBySSL").size(), 1u) << name << " cc " << ccSet;
            EXPECT_EQ(CapturedLog::Containing("connect failed").size(), 1u) << name << " cc " << ccSet;
        }
    }
}

TEST_F(TlsSocketTest, WithoutTheTrustAnchorsNoServerIsTrustedNotEvenByTheSystemsStore) {
    platform::net::SetTrustAnchorFile("");
    // The system's store, as OpenSSL finds it, trusts the test CA here: it is still not used.
    ASSERT_EQ(setenv("SSL_CERT_FILE", s_certificates.caPath.c_str(), 1), 0);
    const auto server = ServerWith(s_certificates.server);
    RecordingObserver observer;
    auto socket = CreateSocket("127.0.0.1", server->port(), &observer, true);
    socket->Start();
    ASSERT_TRUE(RunUntilDone(*socket));
    // The environment belongs to the whole process, so the variable is removed for the tests that
    // follow.
    unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(socket->state(), BKXPlayerSocket::kStateError);
    EXPECT_EQ(observer.completions, 0);
}

TEST_F(TlsSocketTest, ASilentHandshakeFailsAtThirtySecondsAndCreateSocketClearsIt) {
    vesk::testing::ScriptedReplyServer silent({{}, false, false, true});
    CSSLSocket socket("127.0.0.1", silent.port(), nullptr);
    socket.Start();
    ASSERT_EQ(socket.CreateSocket(), 1);
    // The TCP connect completes at once on loopback; the handshake then waits for the server.
    ASSERT_TRUE(vesk::testing::eventually([&] {
        // connected() tells of the TCP connection alone and is true before the handshake has
        // ended. This loop calls no AdvanceMs, so the thirty seconds are counted from here.
        socket.Connect();
        return socket.connected();
    }));
    // 29 frames of 1000 ms and 999 more make 29999; the next millisecond reaches the limit.
    // Connect gives 0 both while it waits and once it has failed, so HasError() is what tells the
    // two apart.
    for (int frame = 0; frame < 29; ++frame) {
        AdvanceMs(1000);
        EXPECT_EQ(socket.Connect(), 0);
    }
    AdvanceMs(999);
    EXPECT_EQ(socket.Connect(), 0);
    EXPECT_FALSE(socket.HasError()) << "29999 ms into the handshake";
    AdvanceMs(1);
    EXPECT_EQ(socket.Connect(), 0);
    EXPECT_TRUE(socket.HasError()) << "30000 ms into the handshake";
    EXPECT_EQ(CapturedLog::Containing("ConnectBySSL timeout").size(), 1u);
    // CreateSocket starts afresh: the error and the connected flag of the last attempt are gone,
    // so the same object can be used again.
    EXPECT_EQ(socket.CreateSocket(), 1);
    EXPECT_FALSE(socket.HasError());
    EXPECT_FALSE(socket.connected());
}

TEST_F(TlsSocketTest, ASendLogsItsLengthNeverItsBytes) {
    const auto server = ServerWith(s_certificates.server);
    RecordingObserver observer("GET /?password=hunter2 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    auto socket = CreateSocket("127.0.0.1", server->port(), &observer, true);
    socket->Start();
    ASSERT_TRUE(RunUntilDone(*socket));
    // The server echoes the path, so the password comes back in the reply too, and the next check
    // covers both directions.
    EXPECT_EQ(observer.reply, "secure /?password=hunter2");
    EXPECT_TRUE(CapturedLog::Containing("hunter2").empty());
    // The length is that of the whole request and is logged once, so the request went out in one
    // send.
    EXPECT_EQ(CapturedLog::Containing("[len:" + std::to_string(observer.request.size()) + "]").size(), 1u);
}

} // namespace

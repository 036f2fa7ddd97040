/*
 * Drives one TCP connection object through address checks, connecting, resumed sends, TLS
 * verification and the handshake's time limit, against loopback servers or a scripted socket. The
 * calls do not block, so the fixture's helpers repeat them: connect until settled, queue a buffer
 * and send until it is complete, then receive until the expected text or the end. Time is virtual
 * and moved by the test, so a limit can be met to the millisecond. The clock, configuration,
 * reachability check and log are shared by the whole process, hence the set-up and tear-down
 * around each test.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/BKXTcpConnect.h"
#include "BKOnline/BKBaseLib/src/BaseLib/ConfigurationComponent.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BackEndLogCapture.h"
#include "ScriptedSocket.h"
#include "platform/app/RunLoopClock.h"
#include "platform/net/TrustAnchors.h"
#include "tests/support/Eventually.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ScriptedReplyServer.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <string>

namespace {

using BKBaseLib::BKXSockImp;
using BKBaseLib::BKXTcpConnect;
using BKBaseLib::ByteBuffer;
using BKBaseLib::Log;
using bkonline_tests::BackEndLogCapture;
using bkonline_tests::ScriptedSendSocket;
using platform::app::RunLoopClock;
using vesk::testing::LocalHttpServer;
using vesk::testing::ScriptedReplyServer;

ByteBuffer BufferOf(const std::string& bytes) {
    ByteBuffer buffer;
    buffer.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return buffer;
}

class ConnectTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoopClock::useVirtualTime(0.0);
        // With a check that answers yes, the result does not depend on the network of the machine
        // that runs the tests.
        SockUtility::SetReachabilityCheck([] { return true; });
        BackEndLogCapture::Install();
        Log::SetLogLevel(Log::BKONLINE_LOG_TRACE_ALL);
    }
    void TearDown() override {
        // A lookup still running would go on into the resets below and into the next test, so it
        // is waited out first.
        ASSERT_TRUE(vesk::testing::eventually([] { return !SockUtility::IsLookupRunning(); }));
        Log::SetLogLevel(3);
        BKBaseLib::sConfiguration().SetCAFileFullPath(nullptr);
        BKBaseLib::sConfiguration().SetVerifyCert(0);
        SockUtility::SetReachabilityCheck(nullptr);
        RunLoopClock::useSystemTime();
    }
    // Polls Connect (the clock still) until it answers 1 or the connect state settles on failure.
    static bool ConnectUntilSettled(BKXTcpConnect& connection) {
        // True means settled, and a failed connect counts as settled too. Callers must look at the
        // state or call Connect again to learn which it was.
        return vesk::testing::eventually([&] {
            return connection.Connect() == 1 || connection.GetNonBlockConnectState() == BKXSockImp::kFailed;
        });
    }
    // Reads until the text holds the part or the stream ends.
    static std::string ReceiveUntil(BKXTcpConnect& connection, const std::string& part) {
        std::string text;
        vesk::testing::eventually([&] {
            // Select with 0 only polls. Until it answers 1 there is nothing to read, and the loop
            // goes round again without calling RecvData.
            if (connection.sockImp()->Select(0) != 1) {
                return false;
            }
            const char* data = nullptr;
            const int got = connection.RecvData(data);
            if (got > 0) {
                text.append(data, static_cast<size_t>(got));
            }
            // A result of 0 or -1 ends the loop even when the part never came, so callers search
            // the returned text themselves.
            return got == 0 || got == -1 || text.find(part) != std::string::npos;
        });
        return text;
    }
    static bool SendAll(BKXTcpConnect& connection, const std::string& bytes) {
        connection.SetSendBuffer(BufferOf(bytes));
        return vesk::testing::eventually([&] {
            // Only -1 stops the polling early, and the check after the loop turns that into false.
            // A send that would block (-2) just leads to another call, which goes on from where
            // the last one stopped.
            const int sent = connection.SendData();
            return sent == -1 || connection.isSendComplete();
        }) && connection.isSendComplete();
    }
};

TEST_F(ConnectTest, AnUnusableAddressLeavesNoHostAndNeverConnects) {
    struct Case {
        const char* host;
        int port;
    };
    for (const Case& test : {Case{"127.0.0.1", 70000}, Case{nullptr, 80}, Case{"127.0.0.1", -1}}) {
        BKXTcpConnect connection(test.host, test.port);
        // A refused address is kept as no host and port 0, whichever of the two was bad. Creating
        // the socket still works, and the refusal shows at Connect, whose log line therefore names
        // (null) and 0 instead of the values given.
        EXPECT_FALSE(connection.hasHost());
        EXPECT_EQ(connection.port(), 0);
        ASSERT_EQ(connection.CreateSocket(), 1);
        EXPECT_EQ(connection.Connect(), 0);
        EXPECT_TRUE(BackEndLogCapture::Contains("server name((null)) or port(0) error"));
    }
    BKXTcpConnect connection("Example.com", 80);
    connection.SetConnectAddr("example.COM", 443);
    EXPECT_EQ(connection.host(), "Example.com") << "the same host, case aside, is kept";
    EXPECT_EQ(connection.port(), 443);
    // 70000 is no valid port, so the call is refused as a whole and its host is not taken either.
    connection.SetConnectAddr("other", 70000);
    EXPECT_EQ(connection.host(), "Example.com");
}

TEST_F(ConnectTest, SendsResumeAtTheirOffset) {
    // Each entry of sends is what the socket does on one call: take that many bytes, or -1 for
    // would block, which SendData reports as -2. For {30, -1, 70} the first call takes bytes 0 to
    // 29, the second none, and the third the 70 that are left.
    struct Case {
        const char* name;
        std::deque<int> sends;
        std::vector<int> results;
        const char* lastLine;
    };
    const Case cases[] = {
        {"60 then 40", {60, 40}, {60, 40}, "Send Complete"},
        {"would block, then whole", {-1, 100}, {-2, 100}, "Send Complete"},
        {"30, would block, 70", {30, -1, 70}, {30, -2, 70}, "Send Complete"},
    };
    std::string bytes;
    for (int i = 0; i < 100; ++i) {
        // The letters make a restart visible: byte 60 is 60 % 26 = 8, an i, where a send from the
        // beginning would give an a.
        bytes += static_cast<char>('a' + i % 26);
    }
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        BackEndLogCapture::Lines().clear();
        BKXTcpConnect connection("127.0.0.1", 80);
        auto socket = std::make_unique<ScriptedSendSocket>(test.sends);
        // The connection takes ownership of the socket in the next line, so this reference is the
        // test's way to see which bytes were sent. It is valid while the connection keeps that
        // socket.
        ScriptedSendSocket& scripted = *socket;
        connection.SetSockImp(std::move(socket));
        connection.SetSendBuffer(BufferOf(bytes));
        EXPECT_EQ(connection.sendTotal(), 100);
        EXPECT_FALSE(connection.isSendComplete());
        for (size_t call = 0; call < test.results.size(); ++call) {
            EXPECT_EQ(connection.SendData(), test.results[call]);
            if (call + 1 < test.results.size()) {
                EXPECT_EQ(connection.sendTotal(), 100) << "kept for the next call";
            }
        }
        EXPECT_EQ(scripted.sent, bytes) << "every byte once, in order";
        EXPECT_EQ(connection.sendTotal(), 0);
        EXPECT_EQ(connection.sendRemaining(), 0);
        EXPECT_TRUE(connection.isSendComplete());
        EXPECT_EQ(BackEndLogCapture::Lines().back().GetErrorMsg(), test.lastLine);
    }
    EXPECT_TRUE(BackEndLogCapture::Contains("Sending..."));
}

TEST_F(ConnectTest, APlainConnectionSendsAndReceives) {
    ScriptedReplyServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"}});
    BKXTcpConnect connection("127.0.0.1", server.port());
    ASSERT_EQ(connection.CreateSocket(), 1);
    ASSERT_TRUE(ConnectUntilSettled(connection));
    ASSERT_EQ(connection.GetNonBlockConnectState(), BKXSockImp::kConnected);
    ASSERT_TRUE(SendAll(connection, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    EXPECT_NE(ReceiveUntil(connection, "hello").find("hello"), std::string::npos);
}

class TlsConnectTest : public ConnectTest {
protected:
    void SetUp() override {
        ConnectTest::SetUp();
        ASSERT_TRUE(vesk::testing::TestCertificates::Make(m_sandbox.Temp() / "certificates", m_certificates));
        // The trust file is a process-wide setting. The base class's TearDown clears it, so this
        // class needs none of its own.
        BKBaseLib::sConfiguration().SetCAFileFullPath(m_certificates.caPath.c_str());
    }
    static LocalHttpServer::TlsFiles Files(const vesk::testing::CertificateFiles& files) {
        return {files.certificatePath, files.keyPath};
    }
    // The server receives a pointer to the files. Callers keep them in a local declared before the
    // server, so that they are destroyed after it.
    static std::unique_ptr<LocalHttpServer> Serve(const LocalHttpServer::TlsFiles& tls) {
        return std::make_unique<LocalHttpServer>(
            [](const std::string&) { return std::make_unique<std::string>("verified"); }, nullptr, &tls);
    }

    tests::TempSandbox m_sandbox;
    vesk::testing::TestCertificates m_certificates;
};

TEST_F(TlsConnectTest, AVerifiedServerConnectsAndAnswers) {
    const auto tls = Files(m_certificates.server);
    const auto server = Serve(tls);
    BKXTcpConnect connection("127.0.0.1", server->port());
    ASSERT_EQ(connection.CreateSocket(), 1);
    connection.SetUseSSL(1);
    ASSERT_TRUE(ConnectUntilSettled(connection));
    // The helper above also returns true for a failed connect. This call tells them apart, and an
    // established connection goes on answering 1.
    ASSERT_EQ(connection.Connect(), 1);
    ASSERT_TRUE(SendAll(connection, "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
    EXPECT_NE(ReceiveUntil(connection, "verified").find("verified"), std::string::npos);
    // The handshake has already loaded the CA file, so this call reports success and the count
    // stays at 1.
    EXPECT_EQ(connection.LoadCAFromBuffer(), 1);
    EXPECT_EQ(connection.caLoadCount(), 1) << "loaded once for the socket";
}

TEST_F(TlsConnectTest, ABadCertificateIsRefusedWhateverTheSwitchSays) {
    struct Case {
        const char* name;
        const vesk::testing::CertificateFiles* files;
    };
    for (const Case& test : {Case{"rogue CA", &m_certificates.rogue}, Case{"wrong name", &m_certificates.wrongName},
                             Case{"expired", &m_certificates.expired}}) {
        for (const int verify : {0, 1}) {
            SCOPED_TRACE(std::string(test.name) + ", switch " + std::to_string(verify));
            BKBaseLib::sConfiguration().SetVerifyCert(verify);
            BackEndLogCapture::Lines().clear();
            const auto tls = Files(*test.files);
            const auto server = Serve(tls);
            BKXTcpConnect connection("127.0.0.1", server->port());
            ASSERT_EQ(connection.CreateSocket(), 1);
            connection.SetUseSSL(1);
            ASSERT_TRUE(ConnectUntilSettled(connection));
            EXPECT_EQ(connection.GetNonBlockConnectState(), BKXSockImp::kFailed);
            EXPECT_EQ(connection.Connect(), 0) << "refused from then on";
            EXPECT_TRUE(BackEndLogCapture::Contains("please modify CA file")) << "refused for its certificate";
            // The switch changes only what is logged: with 0 the certificate's details are written
            // as well, with 1 they are not. The connection is refused in both cases.
            EXPECT_EQ(BackEndLogCapture::Contains("Cert info"), verify == 0);
            connection.CloseSocket();
        }
    }
}

TEST_F(TlsConnectTest, AHandshakeGetsItsFull30000Ms) {
    ScriptedReplyServer silent({{}, false, false, true});
    BKXTcpConnect connection("127.0.0.1", silent.port());
    ASSERT_EQ(connection.CreateSocket(), 1);
    connection.SetUseSSL(1);
    // Connected here means the TCP connection alone; Connect still answers 0 while the handshake
    // is pending. The clock has not moved yet, so the handshake's 30,000 ms count from 0.
    ASSERT_TRUE(vesk::testing::eventually([&] {
        connection.Connect();
        return connection.GetNonBlockConnectState() == BKXSockImp::kConnected;
    }));
    RunLoopClock::advance(29.999);
    EXPECT_EQ(connection.Connect(), 0);
    EXPECT_NE(connection.GetNonBlockConnectState(), BKXSockImp::kFailed) << "still waiting at 29,999 ms";
    // 29.999 + 0.002 gives 30.001 s, just past the limit. The next Connect call is what notices it
    // and sets the failed state.
    RunLoopClock::advance(0.002);
    EXPECT_EQ(connection.Connect(), 0);
    EXPECT_EQ(connection.GetNonBlockConnectState(), BKXSockImp::kFailed);
    EXPECT_TRUE(BackEndLogCapture::Contains(" timeout"));
}

} // namespace

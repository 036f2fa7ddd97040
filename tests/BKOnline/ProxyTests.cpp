/*
 * Checks the direct proxy from its creation through connecting, sending and receiving to closing.
 * BeginConnect creates the session, and after that the tests call Update repeatedly, which moves
 * the connection on and raises events that ProxyListener records. One test swaps in a scripted
 * socket to control the received bytes, another talks to a real loopback server. The fixture
 * replaces the clock, the reachability check and the log level, which the process shares, and
 * restores them afterwards.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/BKXProxy.h"
#include "BKOnline/BKBaseLib/src/BaseLib/BKXSession.h"
#include "BKOnline/BKBaseLib/src/BaseLib/BKXTcpConnect.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BackEndLogCapture.h"
#include "ScriptedSocket.h"
#include "platform/app/RunLoopClock.h"
#include "tests/support/Eventually.h"
#include "tests/support/ScriptedReplyServer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using BKBaseLib::BKXEvent;
using BKBaseLib::BKXProxy;
using BKBaseLib::BKXProxyEvent;
using BKBaseLib::BKXProxyEventReceiveData;
using BKBaseLib::BKXProxyNone;
using BKBaseLib::BKXSession;
using BKBaseLib::BKXTcpConnect;
using BKBaseLib::Delegate;
using BKBaseLib::EventDispatcher;
using bkonline_tests::BackEndLogCapture;

// Hears the codes the HTTP component listens to and keeps the received bytes, with the byte after them.
struct ProxyListener {
    // The delegates refer to this object by address, so it must not be moved or copied while the
    // proxy can still raise events.
    explicit ProxyListener(BKXProxy& proxy) {
        for (const int32_t code : {0, 1, 2, 3, 4, 5}) {
            proxy.AddListener(code, Delegate::ForMember(this, &ProxyListener::Heard));
        }
    }
    void Heard(EventDispatcher&, BKXEvent& event) {
        codes.push_back(event.GetType());
        if (event.GetType() == BKXProxyEvent::kDataReceived) {
            // The type code decides the cast: data events carry a buffer and a length, while the
            // other codes heard here carry a description.
            const auto& data = static_cast<BKXProxyEventReceiveData&>(event);
            received.append(data.GetData(), static_cast<size_t>(data.GetLength()));
            // This reads one byte past the reported length, so the event's buffer must be at least
            // one byte longer than GetLength says.
            terminated = data.GetData()[data.GetLength()] == '\0';
        } else {
            descriptions.push_back(static_cast<BKXProxyEvent&>(event).description);
        }
    }
    std::vector<int32_t> codes;
    std::vector<std::string> descriptions;
    std::string received;
    bool terminated = false;
};

class ProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::app::RunLoopClock::useVirtualTime(0.0);
        SockUtility::SetReachabilityCheck([] { return true; });
        BackEndLogCapture::Install();
        BKBaseLib::Log::SetLogLevel(BKBaseLib::Log::BKONLINE_LOG_WARNING);
    }
    void TearDown() override {
        // A name lookup can outlast the test that began it, so it has to end before the shared
        // settings are put back.
        ASSERT_TRUE(vesk::testing::eventually([] { return !SockUtility::IsLookupRunning(); }));
        BKBaseLib::Log::SetLogLevel(3);
        SockUtility::SetReachabilityCheck(nullptr);
        platform::app::RunLoopClock::useSystemTime();
    }
};

TEST_F(ProxyTest, TheFactoryMakesDirectProxiesThatNeedAConnectBeforeSending) {
    std::unique_ptr<BKXProxy> proxy = BKBaseLib::CreateProxy("127.0.0.1", 443, true);
    ASSERT_NE(dynamic_cast<BKXProxyNone*>(proxy.get()), nullptr);
    EXPECT_EQ(proxy->DescribeProxy(), "No proxy");
    // No session exists before BeginConnect. The send is refused with a log line and the bytes are
    // not kept for later.
    EXPECT_FALSE(proxy->BeginSend("early", 5));
    EXPECT_TRUE(BackEndLogCapture::Contains("Session is NULL."));
    EXPECT_EQ(static_cast<BKXProxyNone&>(*proxy).session(), nullptr) << "nothing queued";

    ASSERT_TRUE(proxy->BeginConnect());
    const BKXSession& session = *static_cast<BKXProxyNone&>(*proxy).session();
    EXPECT_EQ(session.GetParameters().socketType, BKBaseLib::SessionParam::kTypeTls) << "a TLS proxy's session";
    EXPECT_EQ(session.GetStatus(), BKXSession::kStatusInit);
    EXPECT_TRUE(proxy->BeginConnect()) << "a second connect restarts the same session";
    EXPECT_EQ(static_cast<BKXProxyNone&>(*proxy).session(), &session);

    // A proxy of type 1 gives no object at all, so callers must check for null. A default
    // ProxyInfo means a direct connection.
    BKBaseLib::ProxyInfo http;
    http.type = 1;
    http.host = "proxy";
    EXPECT_EQ(BKBaseLib::CreateProxyWithInfo("127.0.0.1", 80, &http, false), nullptr);
    BKBaseLib::ProxyInfo direct;
    EXPECT_NE(BKBaseLib::CreateProxyWithInfo("127.0.0.1", 80, &direct, false), nullptr);
}

TEST_F(ProxyTest, ReceivedBytesArriveAsOneEventWithAZeroByteAfterThem) {
    BKXProxyNone proxy("127.0.0.1", 80, nullptr, false);
    ProxyListener listener(proxy);
    ASSERT_TRUE(proxy.BeginConnect());
    const std::string bytes(300, 'p');
    // The connection exists only after BeginConnect, so the socket can be swapped no earlier. The
    // script has no send counts and one read of 300 bytes, after which further reads would block.
    static_cast<BKXTcpConnect*>(proxy.session()->GetConnection())
        ->SetSockImp(std::make_unique<bkonline_tests::ScriptedSendSocket>(std::deque<int>{},
                                                                          std::deque<std::string>{bytes}));
    ASSERT_TRUE(vesk::testing::eventually([&] {
        proxy.Update();
        return !listener.received.empty();
    }));
    // Exactly two codes are expected: the 300 bytes must not be split over several data events.
    EXPECT_EQ(listener.codes, (std::vector<int32_t>{BKXProxyEvent::kConnected, BKXProxyEvent::kDataReceived}));
    EXPECT_EQ(listener.received, bytes);
    EXPECT_TRUE(listener.terminated);
}

TEST_F(ProxyTest, ADirectProxyTalksToALoopbackServerAndReportsItsClose) {
    vesk::testing::ScriptedReplyServer server({{"HTTP/1.1 204 No Content\r\n\r\n"}});
    BKXProxyNone proxy("127.0.0.1", static_cast<uint16_t>(server.port()), nullptr, false);
    ProxyListener listener(proxy);
    ASSERT_TRUE(proxy.BeginConnect());
    // The request is 18 bytes long. It is handed over before the connection is up, which works
    // because the session already exists to hold it.
    proxy.BeginSend("GET / HTTP/1.1\r\n\r\n", 18);
    ASSERT_TRUE(vesk::testing::eventually([&] {
        proxy.Update();
        // The loop waits for the disconnect rather than the data, so that the list of codes is
        // complete when it is checked.
        return !listener.codes.empty() && listener.codes.back() == BKXProxyEvent::kDisconnected;
    }));
    EXPECT_EQ(listener.codes.front(), BKXProxyEvent::kConnected);
    EXPECT_NE(listener.received.find("204"), std::string::npos);
    EXPECT_EQ(listener.descriptions.back(), "BKXProxyNone::OnDisconnect");
    EXPECT_EQ(std::count(listener.codes.begin(), listener.codes.end(), BKXProxyEvent::kSendComplete), 1);
    proxy.Close();
    // Close keeps the session object and puts it back to idle, so the pointer can still be used
    // here.
    EXPECT_EQ(proxy.session()->GetStatus(), BKXSession::kStatusIdle);
}

} // namespace

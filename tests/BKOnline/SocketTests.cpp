/*
 * Exercises the platform socket behind BKXSockImp over loopback, for TCP connects and UDP
 * datagrams, and then the small text and clock helpers. Connecting is a polled step: ConnectByName
 * is called repeatedly and GetConnectState tells how far it has got. Several checks read the
 * captured log, so the fixture installs the capture and raises the log level first. Time is
 * virtual, which lets the timeout test reach its limit without waiting.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/BKApi.h"
#include "BKOnline/BKBaseLib/src/BaseLib/BKXSockIPhoneImp.h"
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BackEndLogCapture.h"
#include "platform/app/RunLoopClock.h"
#include "tests/support/Eventually.h"
#include "tests/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using BKBaseLib::BKXSockImp;
using BKBaseLib::BKXSockImpFactory;
using BKBaseLib::Log;
using platform::app::RunLoopClock;

class SocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunLoopClock::useVirtualTime(0.0);
        SockUtility::SetReachabilityCheck([] { return true; });
        bkonline_tests::BackEndLogCapture::Install();
        // Logged can only find lines that are really written, so the level is raised for the test
        // and set to 3 afterwards.
        Log::SetLogLevel(Log::BKONLINE_LOG_TRACE_ALL);
    }
    void TearDown() override {
        // Waits for the look-up thread before the reachability check and the clock are switched
        // back, so that one test's look-up cannot run on into the next.
        ASSERT_TRUE(vesk::testing::eventually([] { return !SockUtility::IsLookupRunning(); }));
        Log::SetLogLevel(3);
        SockUtility::SetReachabilityCheck(nullptr);
        RunLoopClock::useSystemTime();
    }
    static bool Logged(const std::string& part) { return bkonline_tests::BackEndLogCapture::Contains(part); }
    // Binding to port 0 lets the system choose a port, so the real number has to be read back from
    // the descriptor. Returns -1 if that fails, which the caller's check for a port above 0
    // catches.
    static int BoundPort(const BKXSockImp& socket) {
        sockaddr_in local{};
        socklen_t size = sizeof local;
        if (::getsockname(socket.descriptor(), reinterpret_cast<sockaddr*>(&local), &size) != 0) {
            return -1;
        }
        return ntohs(local.sin_port);
    }
    // Polls the connect (without moving the clock) until it leaves states 0 and 1 or the step reports done.
    static bool ConnectUntilSettled(BKXSockImp& socket, const char* host, int port, bool& completed) {
        return vesk::testing::eventually([&] {
            // ConnectByName returns true only once, so the flag must be kept across passes. The
            // call stands left of the || so that it still runs when the flag is already set.
            completed = socket.ConnectByName(host, static_cast<uint16_t>(port)) || completed;
            return socket.GetConnectState() >= BKXSockImp::kConnected;
        });
    }
};

TEST_F(SocketTest, ConnectsToAListeningServerAndFailsWhereNothingListens) {
    int port = 0;
    // The test never calls accept: the kernel completes the handshake for a listening socket,
    // which is enough for the client to count as connected.
    const int listener = vesk::testing::OpenLoopbackListener(port);
    ASSERT_GE(listener, 0);
    std::unique_ptr<BKXSockImp> socket = BKXSockImpFactory::GetSockImp();
    ASSERT_TRUE(socket->CreateSocket(BKXSockImp::kTypeTcp));
    EXPECT_EQ(socket->socketType(), BKXSockImp::kTypeTcp);
    bool completed = false;
    ASSERT_TRUE(ConnectUntilSettled(*socket, "127.0.0.1", port, completed));
    EXPECT_EQ(socket->GetConnectState(), BKXSockImp::kConnected);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(socket->ConnectByName("127.0.0.1", static_cast<uint16_t>(port))) << "true only once";
    ::close(listener);

    // The port is free again: nothing listens there.
    std::unique_ptr<BKXSockImp> refused = BKXSockImpFactory::GetSockImp();
    ASSERT_TRUE(refused->CreateSocket(BKXSockImp::kTypeTcp));
    completed = false;
    ASSERT_TRUE(ConnectUntilSettled(*refused, "127.0.0.1", port, completed));
    EXPECT_EQ(refused->GetConnectState(), BKXSockImp::kFailed);
    // Both outcomes end the polling, since kFailed also lies at or above kConnected; the flag and
    // the state tell them apart.
    EXPECT_FALSE(completed);
    EXPECT_EQ(refused->descriptor(), -1) << "the failed socket is closed";
    EXPECT_FALSE(socket->CreateSocket(5)) << "only TCP (0) and UDP (2)";
}

TEST_F(SocketTest, AnOverlongHostNameIsNeverLookedUpAndTimesOutAt10000Ms) {
    const std::string host(1025, 'h');
    std::unique_ptr<BKXSockImp> socket = BKXSockImpFactory::GetSockImp();
    ASSERT_TRUE(socket->CreateSocket(BKXSockImp::kTypeTcp));
    EXPECT_FALSE(socket->ConnectByName(host.c_str(), 80));
    EXPECT_TRUE(Logged("server name invalid:"));
    EXPECT_FALSE(SockUtility::IsLookupRunning());
    // 9.999 s is 9999 ms, one short of the limit, so the state is still kNotStarted. The further
    // 0.001 s makes exactly 10000 ms, and the next call fails, so the limit itself already counts
    // as timed out.
    RunLoopClock::advance(9.999);
    EXPECT_FALSE(socket->ConnectByName(host.c_str(), 80));
    EXPECT_EQ(socket->GetConnectState(), BKXSockImp::kNotStarted);
    RunLoopClock::advance(0.001);
    EXPECT_FALSE(socket->ConnectByName(host.c_str(), 80));
    EXPECT_EQ(socket->GetConnectState(), BKXSockImp::kFailed);
    EXPECT_TRUE(Logged("Time out."));
}

TEST_F(SocketTest, DatagramsGoBetweenTwoBoundSocketsWithTheSenderReported) {
    std::unique_ptr<BKXSockImp> first = BKXSockImpFactory::GetSockImp();
    std::unique_ptr<BKXSockImp> second = BKXSockImpFactory::GetSockImp();
    ASSERT_TRUE(first->CreateSocket(BKXSockImp::kTypeUdp));
    ASSERT_TRUE(second->CreateSocket(BKXSockImp::kTypeUdp));
    // The system picks the port, but the log line shows the requested 0, not the chosen one.
    EXPECT_EQ(first->Bind("127.0.0.1", 0), 0);
    EXPECT_TRUE(Logged("success: [port: 0]."));
    EXPECT_EQ(second->Bind(nullptr, 0), 0) << "any address";
    const int firstPort = BoundPort(*first);
    const int secondPort = BoundPort(*second);
    ASSERT_GT(firstPort, 0);

    EXPECT_EQ(first->SendTo("ping", 4, "127.0.0.1", secondPort), 4);
    EXPECT_TRUE(Logged("[Content: ping]"));
    char buffer[16] = {};
    std::string address;
    int port = 0;
    // RecvFrom blocks on an open socket, so the test polls until a datagram is ready to read.
    ASSERT_TRUE(vesk::testing::eventually([&] { return second->Select(0) == 1; }));
    EXPECT_EQ(second->RecvFrom(buffer, sizeof buffer, address, port), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    EXPECT_EQ(address, "127.0.0.1");
    // The sender's port has to match the one the system gave the first socket, which shows it is
    // reported in host byte order.
    EXPECT_EQ(port, firstPort);

    // A closed socket: -1, logged (an open one blocks for the next datagram); a bad address, or a second
    // bind, is refused.
    std::unique_ptr<BKXSockImp> closed = BKXSockImpFactory::GetSockImp();
    EXPECT_EQ(closed->RecvFrom(buffer, sizeof buffer, address, port), -1);
    EXPECT_TRUE(Logged("error ["));
    EXPECT_EQ(first->SendTo("x", 1, "not an address", secondPort), -1);
    EXPECT_TRUE(Logged("[not an address: " + std::to_string(secondPort) + "] error:"));
    EXPECT_EQ(first->Bind("127.0.0.1", 0), -1) << "a bound socket cannot bind again";
    EXPECT_EQ(second->Bind("not an address", 0), -1);
}

TEST(BKApiTest, TextHelpersAndAClockThatDoesNotWrap) {
    char out[34] = {};
    EXPECT_STREQ(BK_API_ITOA(-45, out, 10), "-45");
    EXPECT_STREQ(BK_API_ITOA(0, out, 10), "0");
    // Hexadecimal digits come out in upper case.
    EXPECT_STREQ(BK_API_ITOA(255, out, 16), "FF");
    EXPECT_EQ(BK_API_STRCMP(nullptr, nullptr), 0);
    // Null is accepted on either side of these checks: two nulls are equal, and null against text
    // gives 1, so it does not sort first.
    EXPECT_EQ(BK_API_STRCMP(nullptr, "a"), 1);
    EXPECT_EQ(BK_API_STRCASECMP("Host", "hOST"), 0);
    const uint8_t ten = 10;
    const uint8_t nine = 9;
    // Takes a pointer to the value, not the value; 9 and 10 lie on either side of the change from
    // digits to letters.
    EXPECT_EQ(BK_API_HEXCHAR(&ten), 'A');
    EXPECT_EQ(BK_API_HEXCHAR(&nine), '9');
    // Across 65,536 seconds the milliseconds keep growing.
    RunLoopClock::useVirtualTime(65535.5);
    // The clock goes from 65535.5 s to 65536.5 s, so a seconds count held in 16 bits would wrap to
    // 0 between the two readings. The whole-second clock drops the half and gives 65536.
    const int64_t before = BK_API_TIME_MS();
    RunLoopClock::advance(1.0);
    EXPECT_EQ(BK_API_TIME_MS() - before, 1000);
    EXPECT_EQ(BK_API_TIME(), 65536);
    // This test has no fixture, so it restores the clock itself; the checks above are EXPECTs,
    // which let it get here even when one fails.
    RunLoopClock::useSystemTime();
}

} // namespace

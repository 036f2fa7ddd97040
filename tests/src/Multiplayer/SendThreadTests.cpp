/*
 * Runs real SendThread objects over local sockets to check queue limits and order, stopping,
 * keep-alives and a blocked socket. A test puts datagrams in the queue, the thread writes them to
 * a socket the test owns, and a Receiver on loopback collects them. Because the thread works on
 * its own, tests poll for arrivals or stop it before they look. Session time is virtual and moves
 * only when a test steps it.
 */
#include "Multiplayer/Comms.h"
#include "Multiplayer/MpManager.h"
#include "Multiplayer/SendThread.h"

#include "tests/src/Multiplayer/ScriptedLink.h"
#include "tests/support/Eventually.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A UDP socket on loopback that collects what the send thread sends it.
class Receiver {
public:
    Receiver() : m_socket(socket(AF_INET, SOCK_DGRAM, 0)) {
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port is still zero, so the system picks a free one. getsockname then writes it back
        // into address, which is where the tests send.
        bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    }
    ~Receiver() { close(m_socket); }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // Reads what has arrived; true once at least count datagrams have.
    bool Has(size_t count) {
        uint8_t buffer[2048];
        // A length of 0 is an empty datagram and is kept, since keep-alives are empty. Only -1,
        // which MSG_DONTWAIT gives when nothing is waiting, ends the loop.
        for (ssize_t n; (n = recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;) {
            datagrams.emplace_back(buffer, buffer + n);
        }
        return datagrams.size() >= count;
    }

    sockaddr_in address{};
    std::vector<std::vector<uint8_t>> datagrams;

private:
    int m_socket;
};

class SendThreadTest : public ::testing::Test {
protected:
    SendThreadTest() : m_socket(socket(AF_INET, SOCK_DGRAM, 0)) {}
    ~SendThreadTest() override { close(m_socket); }

    bool Queue(uint8_t tag, int32_t device = 1) {
        const uint8_t bytes[] = {tag, 0xee};
        return sender.QueueDatagram(bytes, sizeof bytes, receiver.address, device);
    }

    // Members are built in this order, so virtual time is already in force when the sender is
    // made.
    tests::SteppedClock clock;
    Receiver receiver;
    SendThread sender;
    int m_socket;
};

TEST_F(SendThreadTest, AFullQueueRefusesTheHundredAndFirstAndSendsTheRestInOrder) {
    // The thread is not running yet, so nothing leaves the queue and it fills to exactly its
    // limit.
    for (int i = 0; i < SendThread::kQueueEntries; ++i) {
        ASSERT_TRUE(Queue(static_cast<uint8_t>(i)));
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Queue(200));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sending thread message queue FULL!!!!!!\n");

    ASSERT_TRUE(sender.StartOnSocket(m_socket, false));
    ASSERT_TRUE(vesk::testing::eventually([&] { return receiver.Has(100); }));
    for (size_t i = 0; i < receiver.datagrams.size(); ++i) {
        EXPECT_EQ(receiver.datagrams[i], (std::vector<uint8_t>{static_cast<uint8_t>(i), 0xee})) << i;
    }
    sender.Stop();
    EXPECT_FALSE(sender.IsRunning());
}

TEST_F(SendThreadTest, StopSendsWhatIsStillQueuedAndJoins) {
    ASSERT_TRUE(sender.StartOnSocket(m_socket, false));
    for (uint8_t tag = 0; tag < 5; ++tag) {
        ASSERT_TRUE(Queue(tag));
    }
    // The datagrams may still be waiting at this point. Stop has to send them before it joins,
    // which leaves the queue empty.
    sender.Stop();
    EXPECT_FALSE(sender.IsRunning());
    EXPECT_EQ(sender.QueuedCount(), 0);
    // Loopback delivers during sendto: what Stop sent is already there.
    EXPECT_TRUE(receiver.Has(5));
    EXPECT_FALSE(sender.HasFailed());
}

TEST_F(SendThreadTest, KeepAlivesGoOnlyWithTheProfileFlag) {
    for (const bool keepAlive : {true, false}) {
        SCOPED_TRACE(keepAlive);
        Receiver idle;
        SendThread thread;
        // The thread is given the address by pointer, so idle is declared before it and outlives
        // it.
        thread.SetKeepAliveDevice(3, &idle.address);
        // One whole keep-alive period has passed before the thread starts, so a keep-alive is
        // already due.
        clock.Advance(SendThread::kKeepAliveMs);
        ASSERT_TRUE(thread.StartOnSocket(m_socket, keepAlive));
        // Two datagrams to another device, a period apart, bracket at least one keep-alive pass.
        const uint8_t marker[] = {1};
        for (size_t sent = 1; sent <= 2; ++sent) {
            ASSERT_TRUE(thread.QueueDatagram(marker, sizeof marker, receiver.address, 5));
            ASSERT_TRUE(vesk::testing::eventually([&] { return receiver.Has(sent); }));
        }
        // Without this the next pass would find old markers and stop waiting at once.
        receiver.datagrams.clear();
        thread.Stop();
        // Asking for 0 is only a way to read in what has arrived; the answer is not used.
        idle.Has(0);
        EXPECT_EQ(idle.datagrams.empty(), !keepAlive);
        for (const std::vector<uint8_t>& datagram : idle.datagrams) {
            EXPECT_TRUE(datagram.empty());
        }
    }
}

TEST_F(SendThreadTest, ASocketThatStaysUnwritableEndsTheSession) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, pair), 0);
    // Non-blocking mode makes send return -1 on a full queue, which ends the filling loop; a
    // blocking send would hang there.
    fcntl(pair[0], F_SETFL, O_NONBLOCK);
    // Nobody reads the other end: once its queue is full the socket is never writable again.
    const std::vector<uint8_t> filler(1024, 0);
    while (send(pair[0], filler.data(), filler.size(), 0) >= 0) {
    }

    MpManager session;
    Comms comms(&session);
    SendThread& thread = comms.GetSendThread();
    ASSERT_TRUE(thread.StartOnSocket(pair[0], false));
    // Capturing starts before the datagram is queued, since the thread may print at any moment
    // after that.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(thread.QueueDatagram(filler.data(), 16, receiver.address, 1));
    ASSERT_TRUE(vesk::testing::eventually([&] { return thread.HasFailed(); }));
    // The thread only marks its failure. Comms::Update notices it, returns false to end the
    // session and leaves the thread stopped.
    EXPECT_FALSE(comms.Update());
    EXPECT_FALSE(thread.IsRunning());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Comms-SendThread: Senddata no free socket found!!\n"), std::string::npos);
    close(pair[0]);
    close(pair[1]);
}

} // namespace

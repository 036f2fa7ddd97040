/*
 * Tests the ping's cycle of sending an echo, waiting for the matching reply or the timeout, and
 * sending again. Most tests swap in a fake socket and step the ping by hand with RunStep under
 * virtual time, which makes round-trip times exact. The ping owns its socket; the tests keep a raw
 * pointer to inspect sent bytes and queue replies, valid only while the ping lives. The stop and
 * live loopback tests go through Start instead, where the ping works on its own thread.
 */
#include "BKXPlayer/src/Online/BKXPlayerPing.h"
#include "OnlineTestSupport.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>

namespace {

using online_tests::CapturedLog;
using online_tests::OnlineTest;

// A socket whose ICMP traffic is the test's: sends are kept, replies are handed out as queued.
class FakeIcmpSocket : public CIPhoneSocket {
public:
    // The two flags choose which kind of ICMP socket can be opened. Refusing the datagram one
    // while allowing the raw one makes the ping fall back to raw, where replies carry an IP
    // header.
    FakeIcmpSocket(bool datagramAllowed, bool rawAllowed)
        : CIPhoneSocket("127.0.0.1", 0, nullptr), m_datagramAllowed(datagramAllowed), m_rawAllowed(rawAllowed) {}

    int CreateICMPSocket() override { return m_datagramAllowed ? 1 : 0; }
    int CreateRawICMPSocket() override { return m_rawAllowed ? 1 : 0; }
    std::shared_ptr<const HostEntry> GetHostByName(const char*) override {
        auto entry = std::make_shared<HostEntry>();
        ::inet_pton(AF_INET, "127.0.0.1", &entry->address);
        return entry;
    }
    int SendTo(const char* data, int length, const char*, int) override {
        sent.emplace_back(data, static_cast<size_t>(length));
        // Reports the whole length as sent, so the ping sees no short or failed send.
        return length;
    }
    int Select(int) override { return replies.empty() ? 0 : 1; }
    int RecvFrom(char* buffer, int size) override {
        // Relies on Select having reported a queued reply: front() on an empty deque is undefined.
        const std::string reply = replies.front();
        replies.pop_front();
        // A reply longer than the buffer is cut and its rest dropped, as with a datagram read.
        const int count = std::min(size, static_cast<int>(reply.size()));
        std::memcpy(buffer, reply.data(), static_cast<size_t>(count));
        return count;
    }

    std::vector<std::string> sent;
    std::deque<std::string> replies;

private:
    bool m_datagramAllowed;
    bool m_rawAllowed;
};

// A real datagram socket on loopback that no peer ever answers on, which the poll calls readable all the same,
// as it does when a datagram it saw is dropped for its checksum before the read.
class SilentPeerSocket : public CIPhoneSocket {
public:
    SilentPeerSocket() : CIPhoneSocket("127.0.0.1", 0, nullptr) {}
    // Port 0 lets the system pick a free port. Both the creation and the bind must succeed for
    // this to return 1.
    int CreateICMPSocket() override { return CreateUDPSocket() == 1 && Bind("127.0.0.1", 0) >= 0 ? 1 : 0; }
    std::shared_ptr<const HostEntry> GetHostByName(const char*) override {
        auto entry = std::make_shared<HostEntry>();
        ::inet_pton(AF_INET, "127.0.0.1", &entry->address);
        return entry;
    }
    // Claims success without sending, so nothing goes out that could draw an answer.
    int SendTo(const char*, int length, const char*, int) override { return length; }
    int Select(int) override {
        ++selects;
        return 1;
    }

    // Atomic because the ping's thread counts while the test's thread polls the value.
    std::atomic<int> selects{0};
};

// An echo reply to a request: type 0, the identifier and sequence given, the request's send time.
std::string ReplyTo(const std::string& request, uint16_t identifier, uint16_t sequence, bool withIpHeader) {
    std::string reply = request;
    reply[0] = 0;
    // Identifier and sequence are written low byte first, the order SequenceOf reads. An
    // identifier of 123 gives bytes 123 and 0; 300 would give 44 and 1.
    reply[4] = static_cast<char>(identifier);
    reply[5] = static_cast<char>(identifier >> 8);
    reply[6] = static_cast<char>(sequence);
    reply[7] = static_cast<char>(sequence >> 8);
    if (withIpHeader) {
        std::string header(20, '\0');
        // Version 4 and a header length of five 32-bit words, which is the 20 bytes built here; a
        // reader needs that length to find the ICMP part.
        header[0] = 0x45;
        header[8] = 64;
        reply = header + reply;
    }
    return reply;
}

uint16_t SequenceOf(const std::string& request) {
    // Going through uint8_t keeps a byte of 0x80 or more from being sign-extended. Bytes 0x80 and
    // 0x01 give 0x0180, or 384.
    return static_cast<uint16_t>(static_cast<uint8_t>(request[6]) | static_cast<uint8_t>(request[7]) << 8);
}

class PingTest : public OnlineTest {
protected:
    std::pair<std::unique_ptr<BKXPlayerPing>, FakeIcmpSocket*> MakePing(bool datagram = true, bool raw = true) {
        auto socket = std::make_unique<FakeIcmpSocket>(datagram, raw);
        // Taken before the move, since the unique_ptr is empty afterwards.
        FakeIcmpSocket* fake = socket.get();
        return {std::make_unique<BKXPlayerPing>("127.0.0.1", 0, std::move(socket)), fake};
    }
};

TEST_F(PingTest, TheEchoRequestIsFortyEightCheckedBytes) {
    auto [ping, socket] = MakePing();
    ASSERT_EQ(ping->Init(), 0);
    ping->RunStep();
    ASSERT_EQ(socket->sent.size(), 1u);
    const std::string& echo = socket->sent.front();
    // Eight bytes of ICMP header, eight more before the pattern, and 32 pattern bytes running from
    // 0x20 to 0x3F.
    ASSERT_EQ(echo.size(), 48u);
    // The stored checksum is the complement of the sum of the rest, so summing everything gives
    // 0xFFFF, whose complement is 0.
    EXPECT_EQ(BKXPlayerPing::InternetChecksum(reinterpret_cast<const uint8_t*>(echo.data()), echo.size()), 0)
        << "the checksum verifies to zero";
    EXPECT_EQ(echo[0], 8);
    EXPECT_EQ(echo[1], 0);
    EXPECT_EQ(static_cast<uint8_t>(echo[4]), 123);
    EXPECT_EQ(echo[5], 0);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(static_cast<uint8_t>(echo[16 + i]), 0x20 + i);
    }
    // RFC 1071's worked example: 00 01 f2 03 f4 f5 f6 f7 sums to ddf2, so the checksum is 220d.
    const uint8_t example[] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
    // Read low byte first, the words are 0x0100, 0x03F2, 0xF5F4 and 0xF7F6. They add up to
    // 0x1F2DC, the carry folds back to give 0xF2DD, and the complement is 0x0D22: the same two
    // bytes as 220d, swapped.
    EXPECT_EQ(BKXPlayerPing::InternetChecksum(example, sizeof example), 0x0D22) << "little-endian words";
}

TEST_F(PingTest, WithoutAReplyItTimesOutAndSendsAgain) {
    auto [ping, socket] = MakePing();
    ASSERT_EQ(ping->Init(), 0);
    ping->RunStep();
    AdvanceMs(4999);
    ping->RunStep();
    EXPECT_EQ(ping->result(), BKXPlayerPing::kNoResult);
    // Brings the wait to exactly 5000 ms, so the limit itself already counts as timed out.
    AdvanceMs(1);
    ping->RunStep();
    EXPECT_EQ(ping->result(), BKXPlayerPing::kTimedOut);
    EXPECT_EQ(CapturedLog::Containing("TimeOut").size(), 1u);
    // The clock has not moved since the timeout: unlike an answered echo, a lost one is followed
    // by no pause.
    ping->RunStep();
    EXPECT_EQ(socket->sent.size(), 2u) << "the next echo goes out at once";
    EXPECT_EQ(SequenceOf(socket->sent[1]), SequenceOf(socket->sent[0]) + 1);
}

TEST_F(PingTest, OnlyItsOwnReplyCountsAndTheNextEchoWaits5000Ms) {
    // Runs once per socket kind; the replies get an IP header only in the raw round, so both ways
    // of locating the ICMP part are covered.
    for (const bool datagram : {true, false}) {
        auto [ping, socket] = MakePing(datagram, true);
        ASSERT_EQ(ping->Init(), 0);
        EXPECT_EQ(ping->usesDatagramSocket(), datagram);
        ping->RunStep();
        const std::string request = socket->sent.front();
        const uint16_t sequence = SequenceOf(request);
        AdvanceMs(30);
        // Both identifier and sequence are foreign. The ping has to consume this reply and keep
        // waiting, without ending or restarting its measurement.
        socket->replies.push_back(ReplyTo(request, 124, sequence + 7, !datagram));
        ping->RunStep();
        EXPECT_EQ(ping->result(), BKXPlayerPing::kNoResult) << "another prober's reply, datagram " << datagram;
        EXPECT_EQ(ping->probeState(), BKXPlayerPing::kWaiting);
        socket->replies.push_back(ReplyTo(request, 123, sequence, !datagram));
        ping->RunStep();
        // The clock moved 30 ms between the send and this reply, and the foreign reply in between
        // changed nothing.
        EXPECT_EQ(ping->result(), 30) << "datagram " << datagram;
        // The pause counts from the reply, not from the send: at 5029 ms on the clock there is
        // still only one echo.
        AdvanceMs(4999);
        ping->RunStep();
        EXPECT_EQ(socket->sent.size(), 1u);
        AdvanceMs(1);
        // The step that ends the pause only changes the state; the echo itself goes out on the
        // step after it.
        ping->RunStep();
        EXPECT_EQ(ping->probeState(), BKXPlayerPing::kSending) << "the pause is over";
        ping->RunStep();
        EXPECT_EQ(socket->sent.size(), 2u);
    }
}

TEST_F(PingTest, StoppingWhileThePeerNeverAnswersEndsWithinASecond) {
    auto owned = std::make_unique<SilentPeerSocket>();
    SilentPeerSocket* socket = owned.get();
    BKXPlayerPing ping("127.0.0.1", 0, std::move(owned));
    ASSERT_EQ(ping.Start(), 0);
    // The echo is out and the reply read for: the thread is in its wait.
    ASSERT_TRUE(vesk::testing::eventually([&] { return socket->selects.load() >= 1; }));
    // Stop runs on another thread so that a blocked one can be noticed. The one-second limit is
    // real time, as the virtual clock does not move here.
    auto stopped = std::async(std::launch::async, [&] { return ping.Stop(); });
    const bool inTime = stopped.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    // Needed even though the test has already failed by then: both get() and the destructor of a
    // future from std::async wait for Stop to return.
    if (!inTime) {
        ::shutdown(socket->descriptor(), SHUT_RDWR); // lets a read that waits go, so that the test ends
    }
    EXPECT_TRUE(inTime) << "the stop waited on a read";
    EXPECT_EQ(stopped.get(), 0);
}

TEST_F(PingTest, ItDoesNotStartWithoutAHostOrAnIcmpSocket) {
    BKXPlayerPing noHost(nullptr, 0, std::make_unique<FakeIcmpSocket>(true, true));
    EXPECT_EQ(noHost.Start(), -1);
    EXPECT_EQ(noHost.result(), BKXPlayerPing::kNoResult);
    auto [ping, socket] = MakePing(false, false);
    EXPECT_EQ(ping->Start(), -1);
    EXPECT_EQ(ping->result(), BKXPlayerPing::kNoResult);
    // One line, not two: the ping without a host fails without logging this.
    EXPECT_EQ(CapturedLog::Containing("neither a datagram nor a raw ICMP socket").size(), 1u);
}

TEST_F(PingTest, ALiveLoopbackPingGetsItsReply) {
    BKXPlayerPing ping("127.0.0.1", 0);
    // Whether an ICMP socket may be opened depends on the system's permissions, so a refusal skips
    // the test rather than failing it.
    if (ping.Start() != 0) {
        GTEST_SKIP() << "this machine allows no ICMP socket";
    }
    // Zero has to count as a reply, because the virtual clock stands still and the round trip
    // measures as 0 ms.
    EXPECT_TRUE(vesk::testing::eventually([&] { return ping.result() >= 0; }, std::chrono::seconds(5)));
    ping.Stop();
    EXPECT_EQ(ping.probeState(), BKXPlayerPing::kIdle);
}

} // namespace

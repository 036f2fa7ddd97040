/*
 * Drives sockets against small servers on the loopback address and checks the state they end in
 * and what their observer hears. A socket is made by CreateSocket, begun by Start and then moved
 * on by repeated calls of Run. RecordingObserver holds the request to send and collects progress,
 * reply and completions. Time limits are measured on the clock that AdvanceMs moves, so thirty
 * seconds cost no real wait. The last two tests use CIPhoneSocket directly, for binding and
 * datagrams.
 */
#include "BKXPlayer/src/Online/CIPhoneSocket.h"
#include "BKXPlayer/src/Online/SocketFactory.h"
#include "OnlineTestSupport.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ScriptedReplyServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using online_tests::OnlineTest;
using online_tests::RecordingObserver;
using vesk::testing::eventually;
using vesk::testing::ScriptedReplyServer;

class SocketRunTest : public OnlineTest {
protected:
    // Starts a plain socket on the loopback port and runs it until it has sent its request.
    std::unique_ptr<BKXPlayerSocket> StartReceiving(int port, RecordingObserver& observer) {
        auto socket = CreateSocket("127.0.0.1", port, &observer, false);
        socket->Start();
        // EXPECT rather than ASSERT, since ASSERT cannot leave a function that returns a value. A
        // state with a higher value than kStateReceive ends the wait too, because a short reply
        // may be handled within the same calls.
        EXPECT_TRUE(eventually([&] {
            socket->Run();
            return socket->state() >= BKXPlayerSocket::kStateReceive;
        }));
        return socket;
    }
};

TEST_F(SocketRunTest, ContentLengthTenInThreeReadsEndsAtTheTenthByte) {
    // The first piece brings the whole header and three body bytes, so those three must count as
    // body: progress runs 3, 3 + 4 = 7, 7 + 3 = 10. The connection stays open, so the length alone
    // can end the reply.
    ScriptedReplyServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", "defg", "hij"}, true, false});
    RecordingObserver observer;
    auto socket = StartReceiving(server.port(), observer);
    const int expectedProgress[] = {3, 7, 10};
    for (int piece = 0; piece < 3; ++piece) {
        EXPECT_EQ(socket->state(), BKXPlayerSocket::kStateReceive) << "before piece " << piece;
        server.releasePieces(piece + 1);
        ASSERT_TRUE(eventually([&] {
            socket->Run();
            return !observer.progress.empty() && observer.progress.back() == expectedProgress[piece];
        })) << "piece "
            << piece;
    }
    EXPECT_EQ(socket->state(), BKXPlayerSocket::kStateClose) << "at the tenth body byte";
    socket->Run();
    EXPECT_EQ(socket->state(), BKXPlayerSocket::kStateFinished);
    EXPECT_EQ(observer.reply, "abcdefghij");
    EXPECT_EQ(observer.completions, 1);
    EXPECT_EQ(server.lastRequest(), observer.request);
}

struct ClosedReplyCase {
    const char* name;
    std::string reply;
    int32_t state;
    std::string body;
};

TEST_F(SocketRunTest, RepliesEndedByTheServersClose) {
    const std::string chunkedHeader = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The chunked reply joins 4 and 5 bytes into "Wikipedia" and skips the extension after the
    // semicolon. Chunk sizes are hexadecimal, so 40 announces 64 bytes where six follow. A reply
    // with neither a length nor chunks ends at the close and succeeds, but a close after 20 of 100
    // announced bytes is a failure, and those 20 are not handed over as a reply.
    const ClosedReplyCase cases[] = {
        {"chunked", chunkedHeader + "4\r\nWiki\r\n5; x=1\r\npedia\r\n0\r\n\r\n", BKXPlayerSocket::kStateFinished,
         "Wikipedia"},
        {"bad chunk size", chunkedHeader + "zz\r\nWiki\r\n0\r\n\r\n", BKXPlayerSocket::kStateError, ""},
        {"chunk past the end", chunkedHeader + "40\r\nWiki\r\n", BKXPlayerSocket::kStateError, ""},
        {"plain up to the close", "HTTP/1.0 200 OK\r\n\r\nhello world", BKXPlayerSocket::kStateFinished, "hello world"},
        {"close in mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly twenty bytes...",
         BKXPlayerSocket::kStateError, ""},
        {"close inside the header", "HTTP/1.1 200 OK\r\nContent-Le", BKXPlayerSocket::kStateError, ""},
    };
    for (const ClosedReplyCase& c : cases) {
        ScriptedReplyServer server({{c.reply}, false, true});
        RecordingObserver observer;
        auto socket = StartReceiving(server.port(), observer);
        ASSERT_TRUE(RunUntilDone(*socket)) << c.name;
        EXPECT_EQ(socket->state(), c.state) << c.name;
        EXPECT_EQ(observer.reply, c.body) << c.name;
        EXPECT_EQ(observer.completions, c.state == BKXPlayerSocket::kStateFinished ? 1 : 0) << c.name;
        // Failure reaches the observer as a last progress of 0. The list must hold something
        // before back() may be called.
        if (c.state == BKXPlayerSocket::kStateError) {
            ASSERT_FALSE(observer.progress.empty()) << c.name;
            EXPECT_EQ(observer.progress.back(), 0) << c.name << ": the observer hears of the failure";
        }
    }
}

TEST_F(SocketRunTest, OversizedHeadersAndLengthsFailCleanly) {
    const std::string hugeHeader = "HTTP/1.1 200 OK\r\nX-Filler: " + std::string(20 * 1024, 'a') + "\r\n\r\nbody";
    // A header of more than 20 KB, then three lengths: 1099511627776 is 2^40, which would turn
    // into 0 if cut to 32 bits; -5 would become huge if read as unsigned; and the 26-digit one
    // does not fit in 64 bits.
    const std::string cases[] = {
        hugeHeader,
        "HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\nabc",
        "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc",
        "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999999\r\n\r\nabc",
    };
    for (const std::string& reply : cases) {
        ScriptedReplyServer server({{reply}, false, false});
        RecordingObserver observer;
        auto socket = StartReceiving(server.port(), observer);
        ASSERT_TRUE(RunUntilDone(*socket)) << reply.substr(0, 40);
        EXPECT_EQ(socket->state(), BKXPlayerSocket::kStateError) << reply.substr(0, 40);
        EXPECT_EQ(observer.completions, 0);
        EXPECT_EQ(socket->descriptor(), -1) << "the descriptor is closed";
    }
}

TEST_F(SocketRunTest, GetAndPostAgainstALocalHttpServer) {
    vesk::testing::LocalHttpServer server(
        [](const std::string& path) { return std::make_unique<std::string>("got " + path); },
        [](const std::string& path, const std::string& body) {
            return std::make_unique<std::string>("posted " + body + " to " + path);
        });
    // The observer's text goes out as it stands, so it must carry its own headers and the blank
    // line that ends them.
    RecordingObserver get("GET /ope/ServerConfig.php?b=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    auto getSocket = CreateSocket("127.0.0.1", server.port(), &get, false);
    getSocket->Start();
    ASSERT_TRUE(RunUntilDone(*getSocket));
    EXPECT_EQ(getSocket->state(), BKXPlayerSocket::kStateFinished);
    EXPECT_EQ(get.reply, "got /ope/ServerConfig.php?b=1");

    RecordingObserver post("POST /x HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                           "Content-Length: 5\r\n\r\nb=abc");
    auto postSocket = CreateSocket("127.0.0.1", server.port(), &post, false);
    postSocket->Start();
    ASSERT_TRUE(RunUntilDone(*postSocket));
    EXPECT_EQ(post.reply, "posted b=abc to /x");
    EXPECT_EQ(server.lastBody(), "b=abc");
}

TEST_F(SocketRunTest, ALargeRequestGoesOutInPiecesWithItsPercent) {
    // The server answers with the size it received, so a reply of "10000" shows that no part of
    // the body was lost.
    vesk::testing::LocalHttpServer server(nullptr, [](const std::string&, const std::string& body) {
        return std::make_unique<std::string>(std::to_string(body.size()));
    });
    const std::string body(10000, 'q');
    RecordingObserver observer("POST /big HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n" + body);
    auto socket = CreateSocket("127.0.0.1", server.port(), &observer, false);
    socket->Start();
    ASSERT_TRUE(RunUntilDone(*socket));
    EXPECT_EQ(observer.reply, "10000");
    EXPECT_EQ(socket->percent(), 100);
}

// A listener whose accept queue is full: a further connect gets no answer at all (its SYN is dropped).
class SilentPort {
public:
    SilentPort() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname then writes it into the same
        // address, which the fillers use to connect.
        socklen_t size = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 0);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        // On Linux a backlog of 0 still leaves room for one connection, so two fillers use it up.
        // They are non-blocking, since a connect without an answer would hold up the constructor,
        // and stay open until the destructor so that the room stays taken.
        for (int& filler : m_fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
    }
    ~SilentPort() {
        for (const int filler : m_fillers) {
            ::close(filler);
        }
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_fillers[2] = {-1, -1};
    int m_port = 0;
};

TEST_F(SocketRunTest, AConnectToASilentPortFailsAtThirtySecondsNotBefore) {
    SilentPort silent;
    RecordingObserver observer;
    auto socket = CreateSocket("127.0.0.1", silent.port(), &observer, false);
    socket->Start();
    socket->Run();
    ASSERT_EQ(socket->state(), BKXPlayerSocket::kStateConnect);
    socket->Run();
    ASSERT_EQ(socket->connectPhase(), BKXPlayerSocket::kPhaseConnecting);
    // Ten frames of 2999 ms make 29990, nine more make 29999, and the last one reaches 30000. The
    // test does not move the clock between the Run() that began the connect and this loop, so
    // these sums count from its start.
    for (int frame = 0; frame < 10; ++frame) {
        AdvanceMs(2999);
        socket->Run();
    }
    AdvanceMs(9);
    socket->Run();
    EXPECT_EQ(socket->state(), BKXPlayerSocket::kStateConnect) << "29999 ms after the connect began";
    EXPECT_EQ(socket->connectPhase(), BKXPlayerSocket::kPhaseConnecting);
    AdvanceMs(1);
    socket->Run();
    EXPECT_EQ(socket->state(), BKXPlayerSocket::kStateError);
    EXPECT_EQ(socket->connectPhase(), BKXPlayerSocket::kPhaseFailed);
    EXPECT_EQ(socket->descriptor(), -1);
}

TEST_F(SocketRunTest, ARefusedConnectAndAnUnresolvedNameFail) {
    int closedPort = 0;
    {
        ScriptedReplyServer gone({{}, false, true});
        closedPort = gone.port();
    }
    RecordingObserver observer;
    auto refused = CreateSocket("127.0.0.1", closedPort, &observer, false);
    refused->Start();
    ASSERT_TRUE(RunUntilDone(*refused));
    EXPECT_EQ(refused->state(), BKXPlayerSocket::kStateError);

    SockUtility::SetResolver([](const char*, in_addr&) { return false; });
    auto unresolved = CreateSocket("nowhere.test", 80, &observer, false);
    unresolved->Start();
    // Nine frames of 1000 ms. The look-up is waited for, so its failure is known by the next
    // Run(), yet the socket stays in kStateResolve: one failed look-up does not end it, ten
    // seconds do.
    for (int frame = 0; frame < 9; ++frame) {
        unresolved->Run();
        AdvanceMs(1000);
        WaitForLookup();
    }
    unresolved->Run();
    EXPECT_EQ(unresolved->state(), BKXPlayerSocket::kStateResolve) << "9000 ms after the start";
    AdvanceMs(1000);
    unresolved->Run();
    EXPECT_EQ(unresolved->state(), BKXPlayerSocket::kStateError) << "10000 ms after the start";
}

TEST_F(SocketRunTest, StopEndsABusySocketAndLeavesAFinishedOneAlone) {
    // The reply is held back, so the socket is still receiving when Stop() comes.
    ScriptedReplyServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, true, false});
    RecordingObserver observer;
    auto socket = StartReceiving(server.port(), observer);
    socket->Stop();
    EXPECT_EQ(socket->state(), BKXPlayerSocket::kStateStopped);
    EXPECT_FALSE(socket->IsBusy());
    EXPECT_EQ(socket->descriptor(), -1);
    server.releasePieces(1);
    socket->Start();
    ASSERT_TRUE(RunUntilDone(*socket));
    EXPECT_EQ(observer.reply, "ok");
    socket->Stop();
    EXPECT_EQ(socket->state(), BKXPlayerSocket::kStateFinished);
}

TEST_F(SocketRunTest, BindSkipsATakenPortWithinBoundedAttempts) {
    CIPhoneSocket first(nullptr, 0, nullptr);
    ASSERT_EQ(first.CreateTCPSocket(), 1);
    ASSERT_EQ(first.Bind("127.0.0.1", 0), 0);
    // On Linux a listening socket keeps its port to itself even where address reuse is set, so the
    // second Bind cannot share it.
    ASSERT_EQ(first.Listen(4), 0);
    const int port = first.GetLocalPort();
    CIPhoneSocket second(nullptr, 0, nullptr);
    ASSERT_EQ(second.CreateTCPSocket(), 1);
    // For a port other than 0 Bind gives back the port it got. The asked port is the first
    // attempt, so the highest result is port + kBindAttempts - 1.
    const int bound = second.Bind("127.0.0.1", port);
    EXPECT_GT(bound, port) << "the taken port is skipped";
    EXPECT_LT(bound, port + CIPhoneSocket::kBindAttempts);
}

TEST_F(SocketRunTest, DatagramsCarryTheSendersAddress) {
    CIPhoneSocket receiver(nullptr, 0, nullptr);
    CIPhoneSocket sender(nullptr, 0, nullptr);
    ASSERT_EQ(receiver.CreateUDPSocket(), 1);
    ASSERT_EQ(sender.CreateUDPSocket(), 1);
    EXPECT_EQ(receiver.kind(), BKXPlayerSocket::kKindDatagram);
    ASSERT_EQ(receiver.Bind("127.0.0.1", 0), 0);
    ASSERT_EQ(sender.Bind("127.0.0.1", 0), 0);
    ASSERT_EQ(sender.SendTo("ping", 4, "127.0.0.1", receiver.GetLocalPort()), 4);
    // Zero filled and larger than the message, so the four bytes read are followed by the
    // terminator that EXPECT_STREQ needs.
    char buffer[8] = {};
    std::string address;
    int port = 0;
    // Select(0) does not wait by itself, so it is polled until the datagram is there to be read.
    ASSERT_TRUE(eventually([&] { return receiver.Select(0) > 0; }));
    EXPECT_EQ(receiver.RecvFromUnkownIP(buffer, sizeof buffer, address, port), 4);
    EXPECT_STREQ(buffer, "ping");
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(port, sender.GetLocalPort());
}

} // namespace

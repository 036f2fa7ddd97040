// A 64 KB HTTP-framed reply collected by the online library's socket (CIPhoneSocket::Run, one zero-wait
// step a frame, as the game drives it) against a plain blocking recv loop reading the same bytes from the
// same loopback server. Both connect, send the same request and read the reply to its end.

#include "BKXPlayer/src/Online/BKXPlayerSocket.h"
#include "BKXPlayer/src/Online/BKXPlayerSocketObserver.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BKXPlayer/src/Online/SocketFactory.h"
#include "tests/support/ScriptedReplyServer.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace vesk::bench::socketreply {
namespace {

constexpr size_t kBodyBytes = 64 * 1024;
const std::string kRequest = "GET /reply HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// The body is letters only, so the first blank line in the reply is the end of the headers. The
// blocking benchmark finds the body by searching for it.
std::string Reply() {
    std::string body(kBodyBytes, '\0');
    for (size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>('a' + i % 26);
    }
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodyBytes) + "\r\n\r\n" + body;
}

// One server for both sides, made on first use: it answers every connection with the reply and closes.
testing::ScriptedReplyServer& Server() {
    static testing::ScriptedReplyServer server({{Reply()}, false, true});
    return server;
}

// Supplies the request and keeps the reported length. That length stays 0 if completion is never
// reported, so a failed exchange does not pass the size check.
class RequestObserver : public BKXPlayerSocketObserver {
public:
    const char* GetSendData() override { return kRequest.data(); }
    int GetSendDataLength() override { return static_cast<int>(kRequest.size()); }
    void OnReceiveComplete(const char*, int length) override { received = length; }
    void OnReceiveProgress(int) override {}
    int received = 0;
};

bool AlwaysReachable() {
    return true;
}

void BM_SocketReply_LibraryRun(benchmark::State& state) {
    // The check is installed before the first socket is made and taken out after the loop. A
    // failure leaves the loop by break, not return, so the removal is still reached.
    SockUtility::SetReachabilityCheck(&AlwaysReachable);
    const int port = Server().port();
    for (auto _ : state) {
        // Declared before the socket, the observer is destroyed after it, so the pointer given to
        // CreateSocket stays valid for the socket's whole life.
        RequestObserver observer;
        const std::unique_ptr<BKXPlayerSocket> socket = CreateSocket("127.0.0.1", port, &observer, false);
        socket->Start();
        while (socket->IsBusy()) {
            socket->Run();
        }
        // No longer being busy only says that the exchange has ended; the length tells whether it
        // succeeded.
        if (observer.received != static_cast<int>(kBodyBytes)) {
            state.SkipWithError("the reply did not arrive whole");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodyBytes));
    SockUtility::SetReachabilityCheck(nullptr);
}

void BM_SocketReply_BlockingRecv(benchmark::State& state) {
    const int port = Server().port();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::string received;
    // The headers take 42 bytes, so the whole reply of 65,578 fits and appending does not
    // reallocate.
    received.reserve(kBodyBytes + 256);
    for (auto _ : state) {
        const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(descriptor);
            state.SkipWithError("connect failed");
            break;
        }
        ::send(descriptor, kRequest.data(), kRequest.size(), MSG_NOSIGNAL);
        received.clear();
        char buffer[2048];
        // The server's close ends this loop, as recv then returns 0; Content-Length is not read.
        // An error returns a negative value and ends it too, and the size check below catches the
        // short reply.
        for (ssize_t got = 0; (got = ::recv(descriptor, buffer, sizeof buffer, 0)) > 0;) {
            received.append(buffer, static_cast<size_t>(got));
        }
        ::close(descriptor);
        const size_t headerEnd = received.find("\r\n\r\n");
        // The headers' end is found at 38, and 65,578 - 38 - 4 leaves 65,536. The npos test has to
        // come first, since the subtraction means nothing without a match.
        if (headerEnd == std::string::npos || received.size() - headerEnd - 4 != kBodyBytes) {
            state.SkipWithError("the reply did not arrive whole");
            break;
        }
        benchmark::DoNotOptimize(received.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodyBytes));
}

// Wall-clock time is used because much of an exchange can pass in waiting for the server, which
// the processor time of this thread would leave out.
BENCHMARK(BM_SocketReply_LibraryRun)->UseRealTime();
BENCHMARK(BM_SocketReply_BlockingRecv)->UseRealTime();

} // namespace
} // namespace vesk::bench::socketreply

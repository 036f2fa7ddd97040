// A socket's reply framing from arbitrary bytes: the first byte sets the size of each read (1 to 64), the
// rest is what the server sends before it closes. Run always ends, finished or failed, with at most one
// reply, no larger than the body bound, and exactly the announced length when the header gave one.
#include "BKXPlayer/src/Online/BKXPlayerSocketObserver.h"
#include "BKXPlayer/src/Online/CIPhoneSocket.h"
#include "BKXPlayer/src/Online/HttpReplyFraming.h"
#include "FuzzProperty.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A socket whose server is the fuzz input, read in pieces of a fixed size.
class ReplyFuzzSocket : public CIPhoneSocket {
public:
    ReplyFuzzSocket(const uint8_t* data, size_t size, size_t piece, BKXPlayerSocketObserver* observer)
        : CIPhoneSocket("127.0.0.1", 80, observer), m_data(data), m_size(size), m_piece(piece) {}
    int CreateSocket() override { return 1; }
    int Connect() override { return 1; }
    int CloseSocket() override { return 1; }
    int Select(int) override { return 1; }
    int Send(const char*, int length) override { return length; }
    int Recv(char* buffer, int size) override {
        const size_t count = std::min({m_piece, m_size - m_read, static_cast<size_t>(size)});
        std::copy(m_data + m_read, m_data + m_read + count, buffer);
        m_read += count;
        return static_cast<int>(count);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_piece;
    size_t m_read = 0;
};

class ReplyFuzzObserver : public BKXPlayerSocketObserver {
public:
    const char* GetSendData() override { return "GET / HTTP/1.1\r\n\r\n"; }
    int GetSendDataLength() override { return 18; }
    void OnReceiveComplete(const char* text, int length) override {
        reply.assign(text, static_cast<size_t>(length));
        ++completions;
    }
    void OnReceiveProgress(int) override {}

    std::string reply;
    int completions = 0;
};

bool AlwaysReachable() {
    return true;
}

} // namespace

int FuzzHttpReply(const uint8_t* data, std::size_t size) {
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    SockUtility::SetReachabilityCheck(&AlwaysReachable);
    ReplyFuzzObserver observer;
    ReplyFuzzSocket socket(data + 1, size - 1, static_cast<size_t>(data[0] % 64) + 1, &observer);
    socket.Start();
    // Every step takes at least one byte or moves the state on.
    const size_t stepLimit = size + 16;
    size_t steps = 0;
    while (socket.IsBusy() && steps++ < stepLimit) {
        socket.Run();
    }
    RequireProperty(!socket.IsBusy(), "the reply ends within the input");
    RequireProperty(socket.state() == BKXPlayerSocket::kStateFinished || socket.state() == BKXPlayerSocket::kStateError,
                    "the socket ends finished or failed");
    RequireProperty(observer.completions == (socket.state() == BKXPlayerSocket::kStateFinished ? 1 : 0),
                    "one reply for a finished socket, none for a failed one");
    RequireProperty(static_cast<int64_t>(observer.reply.size()) <= http_reply::kMaxBodyBytes, "the body is bounded");
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t headerEnd = http_reply::FindHeaderEnd(text);
    if (observer.completions == 1 && headerEnd != std::string_view::npos) {
        const http_reply::ContentLength length = http_reply::ReadContentLength(text.substr(0, headerEnd + 2));
        if (length.present) {
            RequireProperty(static_cast<int64_t>(observer.reply.size()) == length.value,
                            "a reply with a length has exactly that length");
        }
    }
    SockUtility::SetReachabilityCheck(nullptr);
    return 0;
}

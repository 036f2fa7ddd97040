/*
 * Runs a framed-message server on one background thread, which accepts one connection at a time
 * and serves it to its end before taking the next. In turn it writes queued pushes, waits briefly
 * for input, cuts the received bytes into frames and writes the script's answer to each. push and
 * hangUp touch no socket: they leave a request under the lock for the thread to find. The
 * destructor sets the stop flag and joins the thread.
 */
#include "tests/support/LobbyStandIn.h"

#include "tests/support/LoopbackListener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace vesk::testing {

// The script, byteByByte, the listener and the port are set before the thread starts and then stay
// unchanged, so they are read without the lock.
struct LobbyStandIn::Impl {
    Script script;
    bool byteByByte = false;
    int listener = -1;
    int port = 0;
    std::thread thread;
    std::atomic<bool> stopping{false};
    mutable std::mutex lock;
    int connection = -1;
    int connections = 0;
    std::vector<std::string> frames;
    std::vector<std::string> pushes;
    bool hangUp = false;

    void write(int descriptor, const std::string& bytes) {
        if (!byteByByte) {
            SendAll(descriptor, bytes);
            return;
        }
        // Single-byte sends let a reader meet a length or a body in pieces. The first failed send
        // gives up the rest.
        for (const char byte : bytes) {
            if (!SendAll(descriptor, std::string_view(&byte, 1))) {
                return;
            }
        }
    }

    // Serves one connection until it closes or the server stops.
    void serve(int descriptor) {
        std::string pending;
        char buffer[4096];
        while (!stopping.load()) {
            std::vector<std::string> toPush;
            bool closing = false;
            {
                std::lock_guard<std::mutex> hold(lock);
                // The queue is taken over under the lock and written after it is released, so a
                // slow socket doesn't block the test's calls. Pushes made while nobody is
                // connected wait here for the next connection.
                toPush.swap(pushes);
                closing = hangUp;
                hangUp = false;
            }
            for (const std::string& bytes : toPush) {
                write(descriptor, bytes);
            }
            // Checked after the writes, so bytes pushed before hangUp still go out first.
            if (closing) {
                return;
            }
            pollfd entry{descriptor, POLLIN, 0};
            // Waits at most 5 ms, which bounds how long a push, a hang-up or a stop goes unnoticed
            // on an idle connection.
            if (::poll(&entry, 1, 5) <= 0) {
                continue;
            }
            const ssize_t got = ::recv(descriptor, buffer, sizeof buffer, 0);
            // Zero means the peer closed, a negative value an error; both end this connection
            // only.
            if (got <= 0) {
                return;
            }
            pending.append(buffer, static_cast<size_t>(got));
            // One read can bring several frames or part of one. What is incomplete stays in
            // pending for the next read.
            while (pending.size() >= 2) {
                // The casts keep bytes from 0x80 up from being sign-extended. The bytes 01 02 give
                // 1 * 256 + 2 = 258, which doesn't count the two length bytes.
                const size_t length = static_cast<uint8_t>(pending[0]) << 8 | static_cast<uint8_t>(pending[1]);
                if (pending.size() < 2 + length) {
                    break;
                }
                const std::string body = pending.substr(2, length);
                pending.erase(0, 2 + length);
                // A body too short to hold a type is still recorded and passed to the script, with
                // type -1.
                int type = -1;
                if (body.size() >= 6) {
                    type = static_cast<uint8_t>(body[2]) << 24 | static_cast<uint8_t>(body[3]) << 16 |
                           static_cast<uint8_t>(body[4]) << 8 | static_cast<uint8_t>(body[5]);
                }
                {
                    // Recorded before the answer is written, so a client that has its answer can
                    // count on the frame being in frames(). The lock is released before the script
                    // runs, so a script may call push or frames.
                    std::lock_guard<std::mutex> hold(lock);
                    frames.push_back(body);
                }
                const std::string answer = script ? script(type, body) : std::string();
                if (!answer.empty()) {
                    write(descriptor, answer);
                }
            }
        }
    }

    void run() {
        while (WaitReadable(listener, stopping)) {
            const int descriptor = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (descriptor < 0) {
                continue;
            }
            {
                std::lock_guard<std::mutex> hold(lock);
                ++connections;
                connection = descriptor;
                // Cleared on the next connection, not at the close, so a test can still read the
                // frames after the client has gone.
                frames.clear();
            }
            serve(descriptor);
            {
                std::lock_guard<std::mutex> hold(lock);
                connection = -1;
            }
            ::close(descriptor);
        }
    }
};

LobbyStandIn::LobbyStandIn(Script script, bool byteByByte) : m_impl(std::make_unique<Impl>()) {
    m_impl->script = std::move(script);
    m_impl->byteByByte = byteByByte;
    // Receives the port by reference. Without a listener no thread is started.
    m_impl->listener = OpenLoopbackListener(m_impl->port);
    if (m_impl->listener >= 0) {
        m_impl->thread = std::thread([impl = m_impl.get()] { impl->run(); });
    }
}

LobbyStandIn::~LobbyStandIn() {
    m_impl->stopping = true;
    if (m_impl->thread.joinable()) {
        // The thread must have ended before the listener it waits on is closed and Impl is freed.
        m_impl->thread.join();
    }
    if (m_impl->listener >= 0) {
        ::close(m_impl->listener);
    }
}

int LobbyStandIn::port() const {
    return m_impl->port;
}

std::vector<std::string> LobbyStandIn::frames() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->frames;
}

std::vector<int> LobbyStandIn::types() const {
    std::vector<int> types;
    // frames() takes the lock and returns a copy; locking here as well would deadlock, as the
    // mutex is not recursive.
    for (const std::string& body : frames()) {
        types.push_back(body.size() >= 6 ? static_cast<uint8_t>(body[2]) << 24 | static_cast<uint8_t>(body[3]) << 16 |
                                               static_cast<uint8_t>(body[4]) << 8 | static_cast<uint8_t>(body[5])
                                         : -1);
    }
    return types;
}

int LobbyStandIn::connectionCount() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->connections;
}

void LobbyStandIn::push(const std::string& bytes) {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    m_impl->pushes.push_back(bytes);
}

void LobbyStandIn::hangUp() {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    m_impl->hangUp = true;
}

LobbyStandIn::Script LobbyStandIn::Table(std::map<int, std::string> answers) {
    return [answers = std::move(answers)](int type, const std::string&) {
        const auto found = answers.find(type);
        // An empty string is what serve takes as no answer.
        return found == answers.end() ? std::string() : found->second;
    };
}

std::string LobbyStandIn::Frame(int type, const std::string& payload) {
    // Counts the two fixed bytes, the four type bytes and the payload: a 3-byte payload gives 9,
    // sent as 00 09. The length has 16 bits, so a payload can be at most 65529 bytes.
    const size_t length = 6 + payload.size();
    std::string frame = {static_cast<char>(length >> 8), static_cast<char>(length), 1, 2,
                         static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
                         static_cast<char>(type)};
    return frame + payload;
}

} // namespace vesk::testing

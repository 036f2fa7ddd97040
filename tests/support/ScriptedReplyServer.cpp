#include "tests/support/ScriptedReplyServer.h"

#include "tests/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vesk::testing {

struct ScriptedReplyServer::Impl {
    Script script;
    int listener = -1;
    int port = 0;
    std::thread thread;
    std::atomic<bool> stopping{false};
    mutable std::mutex lock;
    std::condition_variable changed;
    int released = 0;
    std::string lastRequest;
    int connections = 0;
    int requests = 0;
    bool allSent = false;
    std::vector<int> held;

    bool waitReadable(int descriptor) { return WaitReadable(descriptor, stopping); }

    void serve(int connection) {
        std::string request;
        char buffer[4096];
        int connectionRequests = 0;
        do {
            size_t headerEnd = std::string::npos;
            while ((headerEnd = request.find("\r\n\r\n")) == std::string::npos) {
                if (!waitReadable(connection)) {
                    return;
                }
                const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0) {
                    return;
                }
                request.append(buffer, static_cast<size_t>(got));
            }
            {
                std::lock_guard<std::mutex> hold(lock);
                // A kept connection's request ends at its blank line; else everything received counts.
                lastRequest = script.everyRequest ? request.substr(0, headerEnd + 4) : request;
                ++requests;
                allSent = false;
            }
            request.erase(0, headerEnd + 4);
            if (++connectionRequests == script.closeAtRequest) {
                return;
            }
            for (size_t i = 0; i < script.pieces.size(); ++i) {
                if (script.stepped) {
                    std::unique_lock<std::mutex> hold(lock);
                    changed.wait(hold, [&] { return stopping.load() || released > static_cast<int>(i); });
                    if (stopping.load()) {
                        return;
                    }
                }
                if (!SendAll(connection, script.pieces[i])) {
                    return;
                }
            }
            std::lock_guard<std::mutex> hold(lock);
            allSent = true;
        } while (script.everyRequest && !stopping.load());
    }

    void run() {
        while (waitReadable(listener)) {
            const int connection = ::accept(listener, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            {
                std::lock_guard<std::mutex> hold(lock);
                ++connections;
            }
            if (!script.neverAnswer) {
                serve(connection);
            }
            if (script.neverAnswer || !script.closeAfter) {
                std::lock_guard<std::mutex> hold(lock);
                held.push_back(connection);
            } else {
                ::close(connection);
            }
        }
    }
};

ScriptedReplyServer::ScriptedReplyServer(Script script) : m_impl(std::make_unique<Impl>()) {
    Impl& impl = *m_impl;
    impl.script = std::move(script);
    impl.listener = OpenLoopbackListener(impl.port);
    if (impl.listener < 0) {
        return;
    }
    impl.thread = std::thread([&impl] { impl.run(); });
}

ScriptedReplyServer::~ScriptedReplyServer() {
    Impl& impl = *m_impl;
    {
        std::lock_guard<std::mutex> hold(impl.lock);
        impl.stopping = true;
    }
    impl.changed.notify_all();
    if (impl.thread.joinable()) {
        impl.thread.join();
    }
    for (const int connection : impl.held) {
        ::close(connection);
    }
    if (impl.listener >= 0) {
        ::close(impl.listener);
    }
}

int ScriptedReplyServer::requestCount() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->requests;
}

int ScriptedReplyServer::port() const {
    return m_impl->port;
}

void ScriptedReplyServer::releasePieces(int count) {
    {
        std::lock_guard<std::mutex> hold(m_impl->lock);
        m_impl->released = count;
    }
    m_impl->changed.notify_all();
}

std::string ScriptedReplyServer::lastRequest() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->lastRequest;
}

int ScriptedReplyServer::connectionCount() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->connections;
}

bool ScriptedReplyServer::allPiecesSent() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->allSent;
}

} // namespace vesk::testing

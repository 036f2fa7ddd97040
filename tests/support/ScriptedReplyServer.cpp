#include "tests/support/ScriptedReplyServer.h"

#include "tests/support/LoopbackListener.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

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

namespace {

struct SslContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// One accepted connection, in the clear or over TLS.
class Connection {
public:
    Connection(int descriptor, SSL_CTX* tls) : m_descriptor(descriptor) {
        if (tls != nullptr) {
            m_ssl.reset(SSL_new(tls));
            if (m_ssl == nullptr || SSL_set_fd(m_ssl.get(), descriptor) != 1 || SSL_accept(m_ssl.get()) != 1) {
                m_failed = true;
            }
        }
    }

    bool failed() const { return m_failed; }

    // Some bytes once they come; false at the end, on an error or when the server stops.
    bool receive(std::string& into, const std::atomic<bool>& stopping) {
        char buffer[4096];
        if (m_ssl == nullptr) {
            if (!WaitReadable(m_descriptor, stopping)) {
                return false;
            }
            const ssize_t got = ::recv(m_descriptor, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return false;
            }
            into.append(buffer, static_cast<size_t>(got));
            return true;
        }
        // Bytes TLS already holds are read without waiting for the socket.
        if (SSL_pending(m_ssl.get()) == 0 && !WaitReadable(m_descriptor, stopping)) {
            return false;
        }
        const int got = SSL_read(m_ssl.get(), buffer, sizeof buffer);
        if (got <= 0) {
            return false;
        }
        into.append(buffer, static_cast<size_t>(got));
        return true;
    }

    bool send(std::string_view bytes) {
        if (m_ssl == nullptr) {
            return SendAll(m_descriptor, bytes);
        }
        return bytes.empty() || SSL_write(m_ssl.get(), bytes.data(), static_cast<int>(bytes.size())) ==
                                    static_cast<int>(bytes.size());
    }

private:
    int m_descriptor;
    std::unique_ptr<SSL, SslFree> m_ssl;
    bool m_failed = false;
};

} // namespace

struct ScriptedReplyServer::Impl {
    std::unique_ptr<SSL_CTX, SslContextFree> tls;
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

    void serve(Connection& connection) {
        if (connection.failed()) {
            return;
        }
        std::string request;
        int connectionRequests = 0;
        do {
            size_t headerEnd = std::string::npos;
            while ((headerEnd = request.find("\r\n\r\n")) == std::string::npos) {
                if (!connection.receive(request, stopping)) {
                    return;
                }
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
                if (!connection.send(script.pieces[i])) {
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
                Connection accepted(connection, tls.get());
                serve(accepted);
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
    if (!impl.script.certificatePath.empty() && !impl.script.keyPath.empty()) {
        impl.tls.reset(SSL_CTX_new(TLS_server_method()));
        if (impl.tls == nullptr ||
            SSL_CTX_use_certificate_chain_file(impl.tls.get(), impl.script.certificatePath.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(impl.tls.get(), impl.script.keyPath.c_str(), SSL_FILETYPE_PEM) != 1) {
            ERR_clear_error();
            impl.tls.reset();
            return;
        }
    }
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

bool ScriptedReplyServer::isRunning() const {
    return m_impl->thread.joinable();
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

#include "tests/support/LocalHttpServer.h"

#include <httplib.h>

#include <mutex>
#include <thread>

namespace vesk::testing {

struct LocalHttpServer::Impl {
    std::unique_ptr<httplib::Server> server;
    bool tls = false;
    bool running = false;
    std::string lastBody;
    std::thread thread;
    int port = 0;
    mutable std::mutex lock;
    std::string lastRequest;
    int requests = 0;
};

LocalHttpServer::LocalHttpServer(Handler handler) : LocalHttpServer(std::move(handler), nullptr, nullptr) {}

LocalHttpServer::LocalHttpServer(Handler handler, PostHandler postHandler, const TlsFiles* tls)
    : m_impl(std::make_unique<Impl>()) {
    Impl& impl = *m_impl;
    if (tls != nullptr) {
        impl.server = std::make_unique<httplib::SSLServer>(tls->certificatePath.c_str(), tls->keyPath.c_str());
        impl.tls = true;
    } else {
        impl.server = std::make_unique<httplib::Server>();
    }
    httplib::Server& server = *impl.server;
    auto answer = [](httplib::Response& response, const std::unique_ptr<std::string>& body) {
        if (body) {
            response.set_content(*body, "text/plain");
        } else {
            response.status = 404;
        }
    };
    server.Get(".*", [&impl, handler, answer](const httplib::Request& request, httplib::Response& response) {
        // The raw target keeps the query as it was sent (percent-encoding included).
        const std::string target = request.target;
        {
            std::lock_guard<std::mutex> hold(impl.lock);
            impl.lastRequest = target;
            ++impl.requests;
        }
        answer(response, handler ? handler(target) : nullptr);
    });
    server.Post(".*", [&impl, postHandler, answer](const httplib::Request& request, httplib::Response& response) {
        const std::string target = request.target;
        {
            std::lock_guard<std::mutex> hold(impl.lock);
            impl.lastRequest = target;
            impl.lastBody = request.body;
            ++impl.requests;
        }
        answer(response, postHandler ? postHandler(target, request.body) : nullptr);
    });
    if (!server.is_valid()) {
        return;
    }
    impl.port = server.bind_to_any_port("127.0.0.1");
    if (impl.port <= 0) {
        return;
    }
    impl.running = true;
    impl.thread = std::thread([&impl] { impl.server->listen_after_bind(); });
    // A stop before the loop runs would be missed and the join would wait for ever.
    while (!server.is_running()) {
        std::this_thread::yield();
    }
}

LocalHttpServer::~LocalHttpServer() {
    if (m_impl->running) {
        m_impl->server->stop();
        m_impl->thread.join();
    }
}

bool LocalHttpServer::isRunning() const {
    return m_impl->running;
}

std::string LocalHttpServer::lastBody() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->lastBody;
}

int LocalHttpServer::port() const {
    return m_impl->port;
}

std::string LocalHttpServer::base() const {
    return (m_impl->tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_impl->port);
}

std::string LocalHttpServer::lastRequest() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->lastRequest;
}

int LocalHttpServer::requestCount() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->requests;
}

} // namespace vesk::testing

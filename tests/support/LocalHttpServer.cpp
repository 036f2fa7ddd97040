#include "tests/support/LocalHttpServer.h"

#include <httplib.h>

#include <mutex>
#include <thread>

namespace vesk::testing {

struct LocalHttpServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex lock;
    std::string lastRequest;
    int requests = 0;
};

LocalHttpServer::LocalHttpServer(Handler handler) : m_impl(std::make_unique<Impl>()) {
    Impl& impl = *m_impl;
    impl.server.Get(".*", [&impl, handler](const httplib::Request& request, httplib::Response& response) {
        // The raw target keeps the query as it was sent (percent-encoding included).
        const std::string target = request.target;
        {
            std::lock_guard<std::mutex> hold(impl.lock);
            impl.lastRequest = target;
            ++impl.requests;
        }
        const std::unique_ptr<std::string> body = handler(target);
        if (body) {
            response.set_content(*body, "text/plain");
        } else {
            response.status = 404;
        }
    });
    impl.port = impl.server.bind_to_any_port("127.0.0.1");
    impl.thread = std::thread([&impl] { impl.server.listen_after_bind(); });
    // A stop before the loop runs would be missed and the join would wait for ever.
    while (!impl.server.is_running()) {
        std::this_thread::yield();
    }
}

LocalHttpServer::~LocalHttpServer() {
    m_impl->server.stop();
    m_impl->thread.join();
}

int LocalHttpServer::port() const {
    return m_impl->port;
}

std::string LocalHttpServer::base() const {
    return "http://127.0.0.1:" + std::to_string(m_impl->port);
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

/*
 * Runs an HTTP or HTTPS server on a free loopback port for tests, on a background thread. Both
 * constructors route GET and POST for every path to handlers that first record the request in
 * Impl, then turn the test callback's result into a response, which can also be compressed, cut
 * short or stalled. Handlers and getters share the recorded state under Impl's lock. Stalled
 * answers sleep on a condition variable until the destructor wakes them, which must happen before
 * the thread is joined.
 */
#include "tests/support/LocalHttpServer.h"

#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vesk::testing {
namespace {

// One tap serves all servers of the process. It runs with this lock held, so its calls never
// overlap, and it must not call SetRequestTap, which would deadlock.
std::mutex g_tapLock;
LocalHttpServer::RequestTap g_requestTap;

void TapRequest(const httplib::Request& request) {
    const std::lock_guard<std::mutex> hold(g_tapLock);
    if (!g_requestTap) {
        return;
    }
    std::string text = request.method + " " + request.target + "\n";
    for (const auto& [name, value] : request.headers) {
        text += name + ": " + value + "\n";
    }
    g_requestTap(text + "\n" + request.body);
}

} // namespace

void LocalHttpServer::SetRequestTap(RequestTap tap) {
    const std::lock_guard<std::mutex> hold(g_tapLock);
    // Since the lock is also held during a tap call, the old tap is no longer running when this
    // returns.
    g_requestTap = std::move(tap);
}

struct LocalHttpServer::Impl {
    std::unique_ptr<httplib::Server> server;
    bool tls = false;
    // Set once a port is bound, before the thread starts, and not changed afterwards, so it is
    // read without the lock.
    bool running = false;
    std::string lastBody;
    std::thread thread;
    int port = 0;
    mutable std::mutex lock;
    std::string lastRequest;
    std::map<std::string, std::string> lastHeaders;
    int requests = 0;
    // Stalled answers wait on this until the server ends.
    std::condition_variable stallEnd;
    bool stopping = false;

    void Record(const httplib::Request& request) {
        // Comes before the lock is taken, so a tap may use this server's getters; they still show
        // the request before this one.
        TapRequest(request);
        std::lock_guard<std::mutex> hold(lock);
        // The raw target keeps the query as it was sent (percent-encoding included).
        lastRequest = request.target;
        // A GET leaves the last POST body in place.
        if (request.method == "POST") {
            lastBody = request.body;
        }
        lastHeaders.clear();
        for (const auto& [name, value] : request.headers) {
            // Header names ignore case in HTTP, so they are kept in lower case. When a name
            // repeats, the last value wins.
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            lastHeaders[lower] = value;
        }
        ++requests;
    }
    void Start();
};

namespace {

// Returns an empty string when zlib can't be set up.
std::string Gzip(const std::string& text) {
    z_stream stream{};
    // 15 window bits + 16: a gzip wrapper.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    // deflateBound gives room for the worst case, so one deflate call with Z_FINISH takes the
    // whole input; the string is then cut to the bytes written.
    std::string out(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::unique_ptr<httplib::Server> MakeServer(const LocalHttpServer::TlsFiles* tls) {
    if (tls != nullptr) {
        return std::make_unique<httplib::SSLServer>(tls->certificatePath.c_str(), tls->keyPath.c_str());
    }
    return std::make_unique<httplib::Server>();
}

} // namespace

// Without a post handler, every POST is answered 404.
LocalHttpServer::LocalHttpServer(Handler handler) : LocalHttpServer(std::move(handler), nullptr, nullptr) {}

LocalHttpServer::LocalHttpServer(Handler handler, PostHandler postHandler, const TlsFiles* tls)
    : m_impl(std::make_unique<Impl>()) {
    // The handlers keep this reference. It stays valid because Impl lives on the heap until the
    // destructor has joined the thread.
    Impl& impl = *m_impl;
    impl.server = MakeServer(tls);
    impl.tls = tls != nullptr;
    httplib::Server& server = *impl.server;
    // A null body means 404, while an empty string is a normal answer with no content.
    auto answer = [](httplib::Response& response, const std::unique_ptr<std::string>& body) {
        if (body) {
            response.set_content(*body, "text/plain");
        } else {
            response.status = 404;
        }
    };
    server.Get(".*", [&impl, handler, answer](const httplib::Request& request, httplib::Response& response) {
        impl.Record(request);
        answer(response, handler ? handler(request.target) : nullptr);
    });
    server.Post(".*", [&impl, postHandler, answer](const httplib::Request& request, httplib::Response& response) {
        impl.Record(request);
        answer(response, postHandler ? postHandler(request.target, request.body) : nullptr);
    });
    impl.Start();
}

LocalHttpServer::LocalHttpServer(Responder responder, const TlsFiles* tls) : m_impl(std::make_unique<Impl>()) {
    Impl& impl = *m_impl;
    impl.server = MakeServer(tls);
    impl.tls = tls != nullptr;
    auto serve = [&impl, responder](const httplib::Request& request, httplib::Response& response) {
        impl.Record(request);
        Exchange exchange;
        exchange.method = request.method;
        exchange.target = request.target;
        exchange.body = request.body;
        for (const auto& [name, value] : request.params) {
            exchange.parameters.emplace(name, value);
        }
        {
            std::lock_guard<std::mutex> hold(impl.lock);
            exchange.headers = impl.lastHeaders;
        }
        // Without a responder each request gets 404.
        Reply reply = responder ? responder(exchange) : Reply{404, {}, {}, false, false};
        if (reply.neverAnswer) {
            std::unique_lock<std::mutex> hold(impl.lock);
            // The predicate lets a request that arrives after stopping was set go straight through
            // instead of waiting for a notification already sent. The 503 is therefore set only
            // when the server is ending.
            impl.stallEnd.wait(hold, [&impl] { return impl.stopping; });
            response.status = 503;
            return;
        }
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers) {
            response.set_header(name.c_str(), value);
        }
        // Compressed first, so a cut below falls in the middle of the gzip data, not of the plain
        // text.
        std::string body = reply.gzip ? Gzip(reply.body) : reply.body;
        if (reply.gzip) {
            response.set_header("Content-Encoding", "gzip");
        }
        if (reply.cutHalfway) {
            // Announces the full length but sends half: of 10 bytes the client gets 5, then the
            // connection closes. A one-byte body sends nothing.
            response.set_content_provider(body.size(), "text/plain",
                                          [body](size_t offset, size_t, httplib::DataSink& sink) {
                                              if (offset == 0 && body.size() >= 2) {
                                                  sink.write(body.data(), body.size() / 2);
                                              }
                                              return false; // closes the connection before the rest
                                          });
            return;
        }
        if (!reply.stallAfterBody) {
            response.set_content(body, "text/plain");
            return;
        }
        // Chunked because the answer has no announced end: the client gets the whole body and
        // keeps waiting for more. The body is captured by copy, since the provider runs after this
        // handler has returned.
        response.set_chunked_content_provider("text/plain", [&impl, body](size_t offset, httplib::DataSink& sink) {
            if (offset == 0 && !body.empty()) {
                sink.write(body.data(), body.size());
            }
            std::unique_lock<std::mutex> hold(impl.lock);
            impl.stallEnd.wait(hold, [&impl] { return impl.stopping; });
            return false; // ends the connection without the answer's end
        });
    };
    impl.server->Get(".*", serve);
    impl.server->Post(".*", serve);
    impl.Start();
}

void LocalHttpServer::Impl::Start() {
    // The server is invalid when, for example, the certificate or key can't be loaded. It then
    // stays stopped, with port 0 and isRunning() false.
    if (!server->is_valid()) {
        return;
    }
    // Bound on the calling thread, so the port is known when the constructor returns.
    port = server->bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        return;
    }
    running = true;
    thread = std::thread([this] { server->listen_after_bind(); });
    // A stop before the loop runs would be missed and the join would wait for ever.
    while (!server->is_running()) {
        std::this_thread::yield();
    }
}

LocalHttpServer::~LocalHttpServer() {
    {
        std::lock_guard<std::mutex> hold(m_impl->lock);
        // Set under the lock, so a handler can't check the flag, miss the notification and then
        // sleep for good.
        m_impl->stopping = true;
    }
    m_impl->stallEnd.notify_all();
    // The join waits for running handlers, so the stalled ones had to be woken first. If the start
    // failed there is no thread to join.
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
    // Has no trailing slash, so a path that begins with one can be appended.
    return (m_impl->tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_impl->port);
}

std::string LocalHttpServer::lastRequest() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->lastRequest;
}

std::string LocalHttpServer::lastHeader(const std::string& name) const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    // The name is looked up as given, so it must be in lower case: "content-type" is found,
    // "Content-Type" is not. An absent header gives an empty string, like an empty one.
    const auto found = m_impl->lastHeaders.find(name);
    return found == m_impl->lastHeaders.end() ? std::string() : found->second;
}

int LocalHttpServer::requestCount() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->requests;
}

} // namespace vesk::testing

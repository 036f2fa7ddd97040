#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vesk::testing {

// An HTTP or HTTPS server on 127.0.0.1 at a free port, serving GET and POST requests on its own thread
// until it is destroyed. A handler gets the path with its query (and a POST's body) and answers the body
// (status 200), or null for 404. With TLS files it speaks HTTPS with that certificate.
class LocalHttpServer {
public:
    using Handler = std::function<std::unique_ptr<std::string>(const std::string& pathAndQuery)>;
    using PostHandler =
        std::function<std::unique_ptr<std::string>(const std::string& pathAndQuery, const std::string& body)>;
    struct TlsFiles {
        std::string certificatePath;
        std::string keyPath;
    };

    explicit LocalHttpServer(Handler handler);
    LocalHttpServer(Handler handler, PostHandler postHandler, const TlsFiles* tls = nullptr);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const;
    // "http://127.0.0.1:PORT" ("https://..." with TLS)
    std::string base() const;
    // False when the HTTPS server could not load its certificate or key.
    bool isRunning() const;
    // The body of the last POST; empty before one.
    std::string lastBody() const;
    // The path and query of the last request; empty before one.
    std::string lastRequest() const;
    int requestCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vesk::testing

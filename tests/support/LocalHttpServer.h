#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vesk::testing {

// A plain HTTP server on 127.0.0.1 at a free port, serving GET requests on its own thread until it is
// destroyed. The handler gets the path with its query and answers the body (status 200), or null for 404.
class LocalHttpServer {
public:
    using Handler = std::function<std::unique_ptr<std::string>(const std::string& pathAndQuery)>;

    explicit LocalHttpServer(Handler handler);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const;
    // "http://127.0.0.1:PORT"
    std::string base() const;
    // The path and query of the last request; empty before one.
    std::string lastRequest() const;
    int requestCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vesk::testing

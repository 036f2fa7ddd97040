#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vesk::testing {

// An HTTP or HTTPS server on 127.0.0.1 at a free port, serving GET, HEAD and POST requests on its own
// thread until it is destroyed. A handler gets the path with its query (and a POST's body) and answers
// the body (status 200), or null for 404. A responder sees the whole request and chooses the whole reply.
// With TLS files it speaks HTTPS with that certificate.
class LocalHttpServer {
public:
    // A request as it arrived; header names in lower case.
    struct Exchange {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers;
        std::string body;
        // The query's and a form body's parameters, decoded (the first of a repeated name).
        std::map<std::string, std::string> parameters;
    };
    struct Reply {
        int status = 200;
        std::string body;
        // Sent as given (a redirect sets "Location").
        std::vector<std::pair<std::string, std::string>> headers;
        // The body goes gzip-compressed with "Content-Encoding: gzip".
        bool gzip = false;
        // The body is sent, then the answer stalls (neither more data nor its end) until the server ends.
        bool stallAfterBody = false;
        // The headers promise the whole body, the first half of it goes, then the connection closes.
        bool cutHalfway = false;
        // Nothing at all is sent: the request waits unanswered until the server ends.
        bool neverAnswer = false;
    };
    using Responder = std::function<Reply(const Exchange&)>;

    using Handler = std::function<std::unique_ptr<std::string>(const std::string& pathAndQuery)>;
    using PostHandler =
        std::function<std::unique_ptr<std::string>(const std::string& pathAndQuery, const std::string& body)>;
    struct TlsFiles {
        std::string certificatePath;
        std::string keyPath;
    };

    // Sees every request of every server of the process as it arrived: "METHOD TARGET", its headers, a blank
    // line and its body (a stand-in program logs what its clients sent). Unset (empty) by default.
    using RequestTap = std::function<void(const std::string& request)>;
    static void SetRequestTap(RequestTap tap);

    explicit LocalHttpServer(Handler handler);
    LocalHttpServer(Handler handler, PostHandler postHandler, const TlsFiles* tls = nullptr);
    explicit LocalHttpServer(Responder responder, const TlsFiles* tls = nullptr);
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
    // A header of the last request (name in lower case); empty when it had none.
    std::string lastHeader(const std::string& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vesk::testing

#pragma once

#include "tests/support/LocalHttpServer.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vesk::testing {

// The social web application on loopback, over HTTPS with the test CA's server certificate, for the
// host name "social.test" (which the test maps to 127.0.0.1). It opens the enciphered start query of
// each "data=" (unescaped, Base64, single DES-ECB with PKCS#7 padding under the key text, as the service
// does with OpenSSL) and checks its fields; it serves the pages a test sets up (title and script
// variables), answers redirects, and records every request.
class SocialStandIn {
public:
    static constexpr const char* kHost = "social.test";

    // A request as the stand-in saw it.
    struct Request {
        std::string method;
        // The path, without the query.
        std::string path;
        std::map<std::string, std::string> parameters;
        // For a "data=" request: the opened start query's fields in their order, and whether every
        // expected key came once, in order, and nothing else.
        std::vector<std::pair<std::string, std::string>> startFields;
        bool startQueryValid = false;
        // A POST's body as it came, and its form fields decoded, in their order (repeated names kept).
        std::string body;
        std::vector<std::pair<std::string, std::string>> fields;
        // When it came, before its answer left: orders it among the requests of other servers.
        std::chrono::steady_clock::time_point arrived = std::chrono::steady_clock::now();
    };

    SocialStandIn(const LocalHttpServer::TlsFiles& tls, std::string queryKey);

    bool isRunning() const { return m_server->isRunning(); }
    int port() const { return m_server->port(); }
    // "https://social.test:PORT": the social web address setting.
    std::string base() const;

    // The page at the path (any query): its title and the variables its inline script declares (as
    // texts; a value that begins with "[" as the array literal it is).
    void setPage(const std::string& path, const std::string& title,
                 const std::map<std::string, std::string>& variables = {});
    // The path answers these bytes (an image, say); stalled, it sends them and then neither ends nor
    // sends more until the stand-in ends.
    void setFile(const std::string& path, const std::string& bytes, bool stalled = false);
    // The path answers the body as it stands (any method).
    void setRawPage(const std::string& path, std::string body);
    // The friend list in selection mode ("/kelvo/friends/", any query): one selection link a friend,
    // "<base>/kelvo/friends/pick/user_name=NAME&user_id=ID", the name percent-encoded.
    void setFriendList(const std::vector<std::pair<std::string, std::string>>& namesAndIds);
    // The selection link of a friend, as the friend list shows it.
    std::string friendLink(const std::string& name, const std::string& id) const;
    // The path answers 302 to the address.
    void setRedirect(const std::string& path, const std::string& address);

    std::vector<Request> requests() const;
    // The last request whose path is the given one; an empty request when none came.
    Request lastRequestFor(const std::string& path) const;
    int requestCount() const;

    // The start query's fields of one "data=" value, in order; empty when it does not open.
    static std::vector<std::pair<std::string, std::string>> OpenStartQuery(const std::string& data,
                                                                           const std::string& keyText);
    // The fields of a form text ("a=1&b=2", a leading '&' allowed), decoded, in order.
    static std::vector<std::pair<std::string, std::string>> FormFields(const std::string& text);
    // The keys of the start query, in the order the service reads them.
    static const std::vector<std::string>& StartQueryKeys();

private:
    LocalHttpServer::Reply Answer(const LocalHttpServer::Exchange& exchange);

    std::string m_queryKey;
    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_pages;
    std::map<std::string, std::string> m_redirects;
    std::map<std::string, std::pair<std::string, bool>> m_files;
    std::vector<Request> m_requests;
    std::unique_ptr<LocalHttpServer> m_server;
};

} // namespace vesk::testing

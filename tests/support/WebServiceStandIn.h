#pragma once

#include "tests/support/LocalHttpServer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::testing {

// The web service on loopback (HTTP, or HTTPS with the test CA's certificate): it decodes the packed "b="
// field of each GET or POST with the given alphabet and answers the reply text its script gives for the
// record ("f|15|r|s|..."). A request without a decodable record gets 404.
class WebServiceStandIn {
public:
    using Script = std::function<std::string(const std::string& record)>;
    // The whole reply to a record, for answers that misbehave (cut short, never sent).
    using ReplyScript = std::function<LocalHttpServer::Reply(const std::string& record)>;

    WebServiceStandIn(std::string alphabet, Script script, const LocalHttpServer::TlsFiles* tls = nullptr);
    WebServiceStandIn(std::string alphabet, ReplyScript script, const LocalHttpServer::TlsFiles* tls = nullptr);

    int port() const { return m_server->port(); }
    bool isRunning() const { return m_server->isRunning(); }
    // "http://127.0.0.1:PORT/xp/service.php" ("https://..." with TLS): the service URL setting.
    std::string serviceUrl() const;
    // The records received, in order.
    std::vector<std::string> records() const;
    int requestCount() const { return m_server->requestCount(); }

    // Field n (from 0) of a "|"-separated record.
    static std::string Field(std::string_view record, int n);

private:
    std::unique_ptr<std::string> Answer(const std::string& target, const std::string& body);
    // The record of a request's packed field, kept in the list; false when it has none.
    bool TakeRecord(const std::string& target, const std::string& body, std::string& record);

    std::string m_alphabet;
    Script m_script;
    bool m_tls = false;
    mutable std::mutex m_lock;
    std::vector<std::string> m_records;
    std::unique_ptr<LocalHttpServer> m_server;
};

} // namespace vesk::testing

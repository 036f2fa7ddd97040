#pragma once

#include "tests/support/LocalHttpServer.h"

#include <mutex>
#include <string>
#include <vector>

namespace vesk::testing {

// The e-commerce side of the store on 127.0.0.1 over HTTPS: the configuration service's "/config/ID"
// answers {"apple_iap": <its catalogue address>}, and a POST with action "contentlist" to the catalogue
// address answers the catalogue, web-base64 encoded unless the request asks for "noblob". Every request is
// recorded.
class EcommerceStandIn {
public:
    static constexpr const char* kCataloguePath = "/partners/igcontents/";

    explicit EcommerceStandIn(const LocalHttpServer::TlsFiles& tls);

    // The catalogue answer as JSON ({"code": N, "items": [...]}).
    void SetCatalogue(const std::string& json);
    // Replaces the configuration answer (JSON).
    void SetConfigAnswer(const std::string& json);
    // A status other than 200 for every answer.
    void SetStatus(int status);

    // "localhost:PORT": the host the store's settings name (the test certificates name "localhost").
    std::string Host() const;
    int Port() const { return m_server->port(); }
    bool IsRunning() const { return m_server->isRunning(); }
    std::vector<LocalHttpServer::Exchange> Requests() const;

    // The catalogue of packs described one a line as "KEY=VALUE|KEY=VALUE..." (the product list's item
    // form): whole numbers become JSON integers, other values strings.
    static std::string CatalogueJson(const std::vector<std::string>& packs);

private:
    LocalHttpServer::Reply Answer(const LocalHttpServer::Exchange& exchange);

    mutable std::mutex m_lock;
    std::string m_catalogue = R"({"code":0,"items":[]})";
    std::string m_config;
    int m_status = 200;
    std::vector<LocalHttpServer::Exchange> m_requests;
    std::unique_ptr<LocalHttpServer> m_server;
};

} // namespace vesk::testing

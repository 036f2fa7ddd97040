#include "tests/support/EcommerceStandIn.h"

#include "tools/bkwebtools/WebBase64Writer.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vesk::testing {

namespace {

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

bool IsWholeNumber(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX;
}

} // namespace

EcommerceStandIn::EcommerceStandIn(const LocalHttpServer::TlsFiles& tls) {
    m_server = std::make_unique<LocalHttpServer>(
        [this](const LocalHttpServer::Exchange& exchange) { return Answer(exchange); }, &tls);
}

void EcommerceStandIn::SetCatalogue(const std::string& json) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_catalogue = json;
}

void EcommerceStandIn::SetConfigAnswer(const std::string& json) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_config = json;
}

void EcommerceStandIn::SetStatus(int status) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_status = status;
}

std::string EcommerceStandIn::Host() const {
    return "localhost:" + std::to_string(m_server->port());
}

std::vector<LocalHttpServer::Exchange> EcommerceStandIn::Requests() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}

LocalHttpServer::Reply EcommerceStandIn::Answer(const LocalHttpServer::Exchange& exchange) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_requests.push_back(exchange);
    LocalHttpServer::Reply reply;
    reply.status = m_status;
    if (exchange.target.rfind("/config/", 0) == 0) {
        reply.body =
            !m_config.empty() ? m_config : "{\"apple_iap\":\"https://" + Host() + std::string(kCataloguePath) + "\"}";
        return reply;
    }
    const auto action = exchange.parameters.find("action");
    if (exchange.method == "POST" && action != exchange.parameters.end() && action->second == "contentlist") {
        const auto noBlob = exchange.parameters.find("noblob");
        if (noBlob != exchange.parameters.end() && noBlob->second == "1") {
            reply.body = m_catalogue;
        } else {
            reply.body =
                vesk::tools::WriteWebBase64(reinterpret_cast<const uint8_t*>(m_catalogue.data()), m_catalogue.size());
        }
        return reply;
    }
    reply.status = 404;
    return reply;
}

std::string EcommerceStandIn::CatalogueJson(const std::vector<std::string>& packs) {
    std::string items;
    for (const std::string& pack : packs) {
        std::string members;
        size_t start = 0;
        while (start <= pack.size()) {
            const size_t bar = pack.find('|', start);
            const std::string field = pack.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            const size_t equals = field.find('=');
            if (equals != std::string::npos) {
                const std::string value = field.substr(equals + 1);
                members += (members.empty() ? "" : ",") + JsonString(field.substr(0, equals)) + ":" +
                           (IsWholeNumber(value) ? value : JsonString(value));
            }
            if (bar == std::string::npos) {
                break;
            }
            start = bar + 1;
        }
        items += (items.empty() ? "{" : ",{") + members + "}";
    }
    return "{\"code\":" + std::to_string(packs.size()) + ",\"items\":[" + items + "]}";
}

} // namespace vesk::testing

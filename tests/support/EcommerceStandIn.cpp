/*
 * Plays the store's web service: it records each request, picks a reply by its action and, for
 * purchases, checks the signed receipt against the key and the catalogue. The server's threads
 * enter through Answer, which takes the reply from AnswerUnfiltered and then lets the reply filter
 * change it. One lock guards the test's settings, the request log and the purchase state, so a
 * test may change them while requests run. A purchase goes through "transaction" and then
 * "end_transaction", which remembers the receipt's signature and so closes that receipt to further
 * validation.
 */
#include "tests/support/EcommerceStandIn.h"

#include "platform/store/Receipt.h"
#include "tools/bkwebtools/WebBase64Writer.h"

#include <json/json.h>
#include <openssl/evp.h>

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

// True when strtol uses up the whole text and the value fits 32 bits: "12" passes, "12a" stops at
// the a, and "2147483648" is one too large. errno is cleared first because strtol sets it on
// overflow but does not reset it on success.
bool IsWholeNumber(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX;
}

// Standard base64 with padding; false for anything else.
bool DecodeBase64(const std::string& text, std::string& bytes) {
    if (text.empty() || text.size() % 4 != 0) {
        return false;
    }
    std::string decoded(text.size() / 4 * 3, '\0');
    const int written =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0) {
        return false;
    }
    // EVP_DecodeBlock counts padding as zero bytes: "TQ==" reports 3 written, and taking off its
    // two "=" leaves the one real byte.
    size_t padding = 0;
    while (padding < 2 && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    decoded.resize(static_cast<size_t>(written) - padding);
    bytes = std::move(decoded);
    return true;
}

std::string Parameter(const LocalHttpServer::Exchange& exchange, const char* name) {
    const auto found = exchange.parameters.find(name);
    return found != exchange.parameters.end() ? found->second : std::string();
}

} // namespace

// The server is made in the body, once the other members are initialised, because its handler uses
// them through this.
EcommerceStandIn::EcommerceStandIn(const LocalHttpServer::TlsFiles& tls) {
    m_server = std::make_unique<LocalHttpServer>(
        [this](const LocalHttpServer::Exchange& exchange) { return Answer(exchange); }, &tls);
}

EcommerceStandIn::~EcommerceStandIn() {
    {
        // Set under the lock, so that a handler about to wait either sees the flag or is already
        // waiting when the notification comes. Held requests have to be let go before the server
        // is taken down, while the lock and the condition still exist.
        std::lock_guard<std::mutex> hold(m_lock);
        m_ending = true;
    }
    m_released.notify_all();
    m_server.reset();
}

void EcommerceStandIn::SetReceiptKey(const std::string& key) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_receiptKey = key;
}

// Replies queue up per action. Requests that are not POSTs, and POSTs without an action, count as
// the empty action, so a reply scripted under "" goes to the next of those.
void EcommerceStandIn::ScriptAnswer(const std::string& action, const LocalHttpServer::Reply& reply) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_scripted[action].push_back(reply);
}

void EcommerceStandIn::HoldAnswers(const std::string& action) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_heldAction = action;
}

void EcommerceStandIn::ReleaseHeld() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_heldAction.clear();
    }
    m_released.notify_all();
}

// The count falls as each held handler wakes and takes the lock again, so it may still be above
// zero just after ReleaseHeld returns.
int EcommerceStandIn::HeldCount() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_held;
}

int EcommerceStandIn::ValidationCount(const std::string& transaction) const {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_validations.find(transaction);
    return found != m_validations.end() ? found->second : 0;
}

// A POST without an action is listed as an empty string.
std::vector<std::string> EcommerceStandIn::Actions() const {
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<std::string> actions;
    for (const LocalHttpServer::Exchange& exchange : m_requests) {
        if (exchange.method == "POST") {
            actions.push_back(Parameter(exchange, "action"));
        }
    }
    return actions;
}

// The caller holds m_lock, since the receipt key is read here. The product is compared last, once
// the signature check has filled in the receipt.
bool EcommerceStandIn::ReadReceipt(const LocalHttpServer::Exchange& exchange, iap::Receipt& receipt) const {
    std::string receiptText;
    return DecodeBase64(Parameter(exchange, "rdata"), receiptText) &&
           iap::VerifyReceipt(receiptText, m_receiptKey, receipt) && receipt.product == Parameter(exchange, "content");
}

// Runs with m_lock held by AnswerUnfiltered, so it must not call the methods that lock it again.
LocalHttpServer::Reply EcommerceStandIn::Validate(const LocalHttpServer::Exchange& exchange) {
    LocalHttpServer::Reply refused;
    refused.status = 403;
    refused.body = R"({"code":-1,"code_str":"receipt refused"})";
    iap::Receipt receipt;
    const std::string content = Parameter(exchange, "content");
    if (!ReadReceipt(exchange, receipt)) {
        return refused;
    }
    // Counted before the check for a confirmed receipt, so repeats refused with -2 count too,
    // while unsigned or mismatched receipts do not.
    ++m_validations[receipt.transaction];
    if (m_confirmed.count(receipt.signature) != 0) {
        // The server delivers a transaction once: its receipt sent again after the confirmation buys nothing.
        refused.body = R"({"code":-2,"code_str":"transaction already delivered"})";
        return refused;
    }
    Json::Value catalogue;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(m_catalogue.data(), m_catalogue.data() + m_catalogue.size(), &catalogue, &errors) ||
        !catalogue["items"].isArray()) {
        return refused;
    }
    for (const Json::Value& item : catalogue["items"]) {
        // The types are checked before the values are read, so an odd catalogue entry is passed
        // over instead of making the JSON library throw.
        if (item.isObject() && item["id"].isString() && item["id"].asString() == content) {
            Json::Value answer = item;
            answer["code"] = 0;
            answer["transaction_id"] = receipt.transaction;
            if (!answer.isMember("validation_type")) {
                answer["validation_type"] = "consumable";
            }
            Json::StreamWriterBuilder writer;
            writer["indentation"] = "";
            LocalHttpServer::Reply reply;
            reply.body = Json::writeString(writer, answer);
            return reply;
        }
    }
    return refused;
}

std::string EcommerceStandIn::PromotionsJson(const std::string& catalogue) {
    Json::Value description;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    Json::Value answer;
    // Put in first, so a catalogue that does not parse or has no such array still gives an empty
    // list.
    answer["promo_tags"] = Json::Value(Json::arrayValue);
    if (reader->parse(catalogue.data(), catalogue.data() + catalogue.size(), &description, &errors) &&
        description.isObject() && description["promo_tags"].isArray()) {
        answer["promo_tags"] = description["promo_tags"];
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, answer);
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

void EcommerceStandIn::SetReplyFilter(ReplyFilter filter) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_filter = std::move(filter);
}

LocalHttpServer::Reply EcommerceStandIn::Answer(const LocalHttpServer::Exchange& exchange) {
    LocalHttpServer::Reply reply = AnswerUnfiltered(exchange);
    ReplyFilter filter;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        filter = m_filter;
    }
    if (filter) {
        filter(exchange, reply);
    }
    return reply;
}

// The order decides which setting wins: a hold comes first, then a scripted reply, then the set
// status and the built-in answers. The request is recorded before any hold, so a test can see it
// in Requests while it waits.
LocalHttpServer::Reply EcommerceStandIn::AnswerUnfiltered(const LocalHttpServer::Exchange& exchange) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_requests.push_back(exchange);
    const std::string action = exchange.method == "POST" ? Parameter(exchange, "action") : std::string();
    if (!action.empty() && action == m_heldAction) {
        ++m_held;
        // Waiting gives up the lock, so other requests and the test's calls go on. The scripted
        // replies are looked up only afterwards, so one added during the hold is still used.
        m_released.wait(hold, [&] { return m_ending || m_heldAction != action; });
        --m_held;
    }
    auto scripted = m_scripted.find(action);
    if (scripted != m_scripted.end() && !scripted->second.empty()) {
        const LocalHttpServer::Reply reply = scripted->second.front();
        scripted->second.pop_front();
        return reply;
    }
    if (m_status == 200 && action == "transaction") {
        return Validate(exchange);
    }
    if (m_status == 200 && action == "end_transaction") {
        iap::Receipt receipt;
        // Only a receipt that verifies is remembered, though the answer is the same either way.
        if (ReadReceipt(exchange, receipt)) {
            m_confirmed.insert(receipt.signature);
        }
        LocalHttpServer::Reply confirmed;
        confirmed.body = R"({"code":1,"code_str":"delivered"})";
        return confirmed;
    }
    LocalHttpServer::Reply reply;
    reply.status = m_status;
    if (exchange.target.rfind("/config/", 0) == 0) {
        // Host reads only the server's port and takes no lock, which allows the call while m_lock
        // is held.
        reply.body =
            !m_config.empty() ? m_config : "{\"apple_iap\":\"https://" + Host() + std::string(kCataloguePath) + "\"}";
        return reply;
    }
    if (action == "contentlist") {
        const auto noBlob = exchange.parameters.find("noblob");
        if (noBlob != exchange.parameters.end() && noBlob->second == "1") {
            reply.body = m_catalogue;
        } else {
            reply.body =
                vesk::tools::WriteWebBase64(reinterpret_cast<const uint8_t*>(m_catalogue.data()), m_catalogue.size());
        }
        return reply;
    }
    if (action == "get_promos") {
        reply.body = PromotionsJson(m_catalogue);
        return reply;
    }
    reply.status = 404;
    return reply;
}

// The pack "id=gold|price=5" gives {"code":1,"items":[{"id":"gold","price":5}]}, where the code is
// the number of packs. A field without "=" is left out, and only the first "=" splits, so a value
// may contain more of them.
std::string EcommerceStandIn::CatalogueJson(const std::vector<std::string>& packs) {
    std::string items;
    for (const std::string& pack : packs) {
        std::string members;
        size_t start = 0;
        // The start may equal the size after a trailing bar; substr then gives an empty field,
        // which is skipped, and the loop ends.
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

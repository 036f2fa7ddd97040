/*
 * Turns each HTTP request into a decoded record, stores it, and lets the test's script write the
 * reply. Both constructors start a LocalHttpServer whose handlers go through TakeRecord, which
 * finds the packed field, decodes it with the alphabet and appends the record under the lock. One
 * kind of script returns only the reply text, by way of Answer; the other returns the whole reply.
 */
#include "tests/support/WebServiceStandIn.h"

#include "tests/support/BlobDecoder.h"

namespace vesk::testing {

namespace {

// The packed field of a query or form body: the value of "b", up to the next "&".
bool PackedField(std::string_view text, std::string_view& packed) {
    // In "a=1&b=XYZ&c=2" the second pair matches and gives "XYZ". The result is a view into the
    // text, so the text must outlive it.
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('&', at);
        const std::string_view pair = text.substr(at, end == std::string_view::npos ? end : end - at);
        if (pair.substr(0, 2) == "b=") {
            packed = pair.substr(2);
            return true;
        }
        if (end == std::string_view::npos) {
            break;
        }
        at = end + 1;
    }
    return false;
}

} // namespace

WebServiceStandIn::WebServiceStandIn(std::string alphabet, Script script, const LocalHttpServer::TlsFiles* tls)
    : m_alphabet(std::move(alphabet)), m_script(std::move(script)), m_tls(tls != nullptr) {
    // Created last, once the members its handlers use are ready. As the last member declared it is
    // also destroyed first, before the lock and the records.
    m_server = std::make_unique<LocalHttpServer>(
        [this](const std::string& target) { return Answer(target, std::string()); },
        [this](const std::string& target, const std::string& body) { return Answer(target, body); }, tls);
}

WebServiceStandIn::WebServiceStandIn(std::string alphabet, ReplyScript script, const LocalHttpServer::TlsFiles* tls)
    : m_alphabet(std::move(alphabet)), m_tls(tls != nullptr) {
    // The script lives in the handler itself, so m_script stays empty with this constructor.
    m_server = std::make_unique<LocalHttpServer>(
        [this, script = std::move(script)](const LocalHttpServer::Exchange& exchange) {
            std::string record;
            if (!TakeRecord(exchange.target, exchange.body, record)) {
                LocalHttpServer::Reply missing;
                missing.status = 404;
                return missing;
            }
            return script(record);
        },
        tls);
}

std::string WebServiceStandIn::serviceUrl() const {
    return std::string(m_tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port()) + "/xp/service.php";
}

std::vector<std::string> WebServiceStandIn::records() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_records;
}

// Field 1 of "f|15|r|s|" is "15". A record with too few fields gives an empty string, the same as
// an empty field.
std::string WebServiceStandIn::Field(std::string_view record, int n) {
    size_t at = 0;
    for (int field = 0; field < n; ++field) {
        at = record.find('|', at);
        if (at == std::string_view::npos) {
            return std::string();
        }
        ++at;
    }
    const size_t end = record.find('|', at);
    return std::string(record.substr(at, end == std::string_view::npos ? end : end - at));
}

bool WebServiceStandIn::TakeRecord(const std::string& target, const std::string& body, std::string& record) {
    const size_t question = target.find('?');
    std::string_view packed;
    // The body is tried first and the query only if the body has no "b=" field; a body field that
    // fails to decode does not fall back to the query.
    if (!PackedField(body, packed) &&
        (question == std::string::npos || !PackedField(std::string_view(target).substr(question + 1), packed))) {
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!DecodeBlob(packed, m_alphabet, bytes)) {
        return false;
    }
    record.assign(bytes.begin(), bytes.end());
    // Held only for the append, so it is free again when the script runs and a script may call
    // records().
    std::lock_guard<std::mutex> hold(m_lock);
    m_records.push_back(record);
    return true;
}

std::unique_ptr<std::string> WebServiceStandIn::Answer(const std::string& target, const std::string& body) {
    std::string record;
    if (!TakeRecord(target, body, record)) {
        // Null means no record was decoded; an empty string is a real reply, given when no script
        // is set.
        return nullptr;
    }
    return std::make_unique<std::string>(m_script ? m_script(record) : std::string());
}

} // namespace vesk::testing

/*
 * Plays the back end on two local HTTPS servers: one hands out the address of the other, which
 * issues tokens, checks them and keeps records in memory. A request passes through Deliver, which
 * informs the observer and turns the answer into a reply, and then through Answer or AnswerConfig,
 * where null means 404. The tests steer the replies from their own threads, so the shared state is
 * guarded by m_lock. Requests told to stay silent wait on m_released, and the destructor wakes
 * them by setting m_stopping.
 */
#include "tests/support/BackEndServicesStandIn.h"

#include <cstdlib>

namespace vesk::testing {

// The handlers capture this and both servers are given the address of m_tls, so the object must
// stay where it was built.
BackEndServicesStandIn::BackEndServicesStandIn(const TestCertificates& certificates)
    : m_tls{certificates.server.certificatePath, certificates.server.keyPath},
      m_services(
          [this](const LocalHttpServer::Exchange& exchange) {
              return Deliver(exchange.method, exchange.target, true,
                             [&] { return Answer(exchange.method, exchange.target); });
          },
          &m_tls),
      m_config(
          [this](const LocalHttpServer::Exchange& exchange) {
              // Configuration requests are passed as not holdable because AnswerConfig never
              // waits; the settings for silence and holding act on the services server alone.
              return Deliver(exchange.method, exchange.target, false,
                             [&] { return AnswerConfig(exchange.target); });
          },
          &m_tls) {}

std::unique_ptr<std::string> BackEndServicesStandIn::AnswerConfig(const std::string& target) const {
    if (target.rfind("/config/", 0) != 0) {
        return nullptr;
    }
    return std::make_unique<std::string>("{\"merrow\": \"" + m_services.base() + "\", \"status\": \"up\"}");
}

LocalHttpServer::Reply BackEndServicesStandIn::Deliver(const std::string& method, const std::string& target,
                                                       bool mayHold,
                                                       const std::function<std::unique_ptr<std::string>()>& answer) {
    // The observer is copied under the lock and called outside it, so it may call this object's
    // own methods, which take the same lock.
    Observer observer;
    bool held = false;
    // Without a '?' find gives npos, and substr then takes the whole target.
    const std::string path = target.substr(0, target.find('?'));
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        observer = m_observer;
        held = mayHold && (m_neverAnswer || IsHeld(method, path) || IsHeldAfterStoring(method, path));
    }
    // A held request is reported before it is answered, with status 0, because answer() may block
    // until the end. It is not reported a second time, even if it does get its answer later.
    if (held && observer) {
        observer(method, path, 0);
    }
    // Answer locks m_lock itself, so the lock must be free here.
    std::unique_ptr<std::string> body = answer();
    LocalHttpServer::Reply reply;
    // Null and an empty text differ: null gives 404, an empty body still gives 200.
    reply.status = body != nullptr ? 200 : 404;
    if (body != nullptr) {
        reply.body = std::move(*body);
    }
    if (!held && observer) {
        reply.cutHalfway = observer(method, path, reply.status) == Delivery::CutHalfway;
    }
    return reply;
}

void BackEndServicesStandIn::setObserver(Observer observer) {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_observer = std::move(observer);
}

BackEndServicesStandIn::~BackEndServicesStandIn() {
    const std::lock_guard<std::mutex> hold(m_lock);
    // Every wait in this class also ends on m_stopping, and the woken requests then return null.
    // Setting it under the lock keeps a handler from missing the wake-up between its check and its
    // wait.
    m_stopping = true;
    m_released.notify_all();
}

std::string BackEndServicesStandIn::configHost() const {
    return "127.0.0.1:" + std::to_string(m_config.port());
}

void BackEndServicesStandIn::setAuthorizeReply(const std::string& body) {
    const std::lock_guard<std::mutex> hold(m_lock);
    // An empty body brings back the built-in reply with a fresh token.
    m_authorizeReply = body;
}

void BackEndServicesStandIn::failPathsStartingWith(const std::string& prefix) {
    // These prefixes are compared with the path alone, such as "/data/", whereas the hold prefixes
    // include the method, such as "POST /data/".
    const std::lock_guard<std::mutex> hold(m_lock);
    m_failPrefixes.push_back(prefix);
}

void BackEndServicesStandIn::clearFailedPaths() {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_failPrefixes.clear();
}

void BackEndServicesStandIn::setNeverAnswer(bool neverAnswer) {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_neverAnswer = neverAnswer;
    // Turning silence off lets the waiting requests go on; they are answered from the state as it
    // is by then.
    m_released.notify_all();
}

void BackEndServicesStandIn::holdRequestsStartingWith(const std::string& prefix) {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_holdPrefixes.push_back(prefix);
}

void BackEndServicesStandIn::holdAnswersAfterStoring(const std::string& prefix) {
    const std::lock_guard<std::mutex> hold(m_lock);
    // Unlike a plain hold, the record is written first and only the answer is kept back, so the
    // client cannot tell that its data arrived.
    m_holdAfterStoringPrefixes.push_back(prefix);
}

bool BackEndServicesStandIn::IsHeldAfterStoring(const std::string& method, const std::string& path) const {
    const std::string request = method + " " + path;
    for (const std::string& prefix : m_holdAfterStoringPrefixes) {
        if (request.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

bool BackEndServicesStandIn::IsHeld(const std::string& method, const std::string& path) const {
    const std::string request = method + " " + path;
    for (const std::string& prefix : m_holdPrefixes) {
        if (request.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// Requests waiting through setNeverAnswer go on once the lock is free and then see the emptied
// state. Those already held by a prefix wait for the destructor alone and stay held. The observer
// is kept, and token numbers start again at token-1.
void BackEndServicesStandIn::reset() {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_neverAnswer = false;
    m_holdPrefixes.clear();
    m_holdAfterStoringPrefixes.clear();
    m_released.notify_all();
    m_authorizeReply.clear();
    m_failPrefixes.clear();
    m_requests.clear();
    m_tokenCount = 0;
    m_tokenOwners.clear();
    m_records.clear();
    m_lastVisibility.clear();
    m_verifiedNonces.clear();
}

std::vector<std::string> BackEndServicesStandIn::verifiedNonces() const {
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_verifiedNonces;
}

std::vector<std::string> BackEndServicesStandIn::requests() const {
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}

std::unique_ptr<std::string> BackEndServicesStandIn::stored(const std::string& owner, const std::string& key) const {
    const std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_records.find(owner + "/" + key);
    // Null means there is no such record, while a record stored without data gives an empty
    // string.
    return found == m_records.end() ? nullptr : std::make_unique<std::string>(found->second);
}

void BackEndServicesStandIn::store(const std::string& owner, const std::string& key, const std::string& data) {
    const std::lock_guard<std::mutex> hold(m_lock);
    m_records[owner + "/" + key] = data;
}

std::map<std::string, std::string> BackEndServicesStandIn::records() const {
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_records;
}

void BackEndServicesStandIn::restoreRecords(std::map<std::string, std::string> records) {
    const std::lock_guard<std::mutex> hold(m_lock);
    // Replaces the whole set, so records stored since the matching records() call are gone.
    m_records = std::move(records);
}

std::string BackEndServicesStandIn::lastVisibility() const {
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_lastVisibility;
}

std::string BackEndServicesStandIn::Decode(const std::string& text) {
    std::string decoded;
    for (size_t at = 0; at < text.size(); ++at) {
        // Both digits must be present: "a%2Fb+c" becomes "a/b c", while a '%' with fewer than two
        // characters after it is kept as it stands. The step of 2 skips the digits, and the loop
        // adds the one for '%'.
        if (text[at] == '%' && at + 2 < text.size()) {
            decoded += static_cast<char>(std::strtol(text.substr(at + 1, 2).c_str(), nullptr, 16));
            at += 2;
        } else if (text[at] == '+') {
            decoded += ' ';
        } else {
            decoded += text[at];
        }
    }
    return decoded;
}

std::map<std::string, std::string> BackEndServicesStandIn::QueryOf(const std::string& target) {
    std::map<std::string, std::string> query;
    const size_t mark = target.find('?');
    if (mark == std::string::npos) {
        return query;
    }
    size_t from = mark + 1;
    // For "/x?a=1&b" the mark is at 2. The first pair runs from 3 to 6, the second from 7 to the
    // size 8, and from = 9 ends the loop. The text is cut before it is decoded, so an encoded '&'
    // or '=' stays inside its value.
    while (from <= target.size()) {
        size_t end = target.find('&', from);
        if (end == std::string::npos) {
            end = target.size();
        }
        const std::string pair = target.substr(from, end - from);
        const size_t equals = pair.find('=');
        if (!pair.empty()) {
            // A name without '=' gets an empty value, and a repeated name keeps its last value.
            query[Decode(pair.substr(0, equals))] = equals == std::string::npos ? "" : Decode(pair.substr(equals + 1));
        }
        from = end + 1;
    }
    return query;
}

void BackEndServicesStandIn::HoldWhileSilent(std::unique_lock<std::mutex>& hold) {
    // The wait releases the lock, so other requests and the test's calls go on meanwhile; if
    // silence is off it returns at once.
    m_released.wait(hold, [this] { return !m_neverAnswer || m_stopping; });
}

std::unique_ptr<std::string> BackEndServicesStandIn::Answer(const std::string& method, const std::string& target) {
    std::unique_lock<std::mutex> hold(m_lock);
    // Noted before any waiting or failing, so requests() also lists the held and refused ones,
    // with their query.
    m_requests.push_back(method + " " + target);
    HoldWhileSilent(hold);
    const std::string path = target.substr(0, target.find('?'));
    if (IsHeld(method, path)) {
        // Only the destructor ends this wait; clearing the prefixes does not.
        m_released.wait(hold, [this] { return m_stopping; });
    }
    if (m_stopping) {
        return nullptr;
    }
    for (const std::string& prefix : m_failPrefixes) {
        if (path.rfind(prefix, 0) == 0) {
            return nullptr;
        }
    }
    const std::map<std::string, std::string> query = QueryOf(target);
    if (path == "/locate") {
        return std::make_unique<std::string>("127.0.0.1:" + std::to_string(m_services.port()));
    }
    if (path == "/authorize") {
        // The token is issued and its owner noted even when a set reply is sent in its place. For
        // credential_type=guest and username=ann after a reset, token-1 belongs to "guest:ann".
        const std::string token = "token-" + std::to_string(++m_tokenCount);
        const auto type = query.find("credential_type");
        const auto user = query.find("username");
        m_tokenOwners[token] =
            (type == query.end() ? "" : type->second) + ":" + (user == query.end() ? "" : user->second);
        return std::make_unique<std::string>(m_authorizeReply.empty() ? "{\"access_token\":\"" + token + "\"}"
                                                                      : m_authorizeReply);
    }
    if (path == "/encrypt_token") {
        const auto token = query.find("access_token");
        const auto nonce = query.find("nonce");
        return std::make_unique<std::string>("sealed:" + (token == query.end() ? "" : token->second) + ":" +
                                             (nonce == query.end() ? "" : nonce->second));
    }
    if (path == "/verify") {
        // A token as issued, or one sealed by /encrypt_token with the same nonce.
        const auto token = query.find("access_token");
        const auto nonce = query.find("nonce");
        const std::string given = token == query.end() ? "" : token->second;
        const std::string nonceText = nonce == query.end() ? "" : nonce->second;
        // With token-1 issued and nonce n, both "token-1" and "sealed:token-1:n" pass. The sealed
        // form with another nonce does not match and gives 404, and only nonces that passed are
        // noted.
        bool known = m_tokenOwners.count(given) != 0;
        for (const auto& [issued, owner] : m_tokenOwners) {
            known = known || given == "sealed:" + issued + ":" + nonceText;
        }
        if (!known) {
            return nullptr;
        }
        m_verifiedNonces.push_back(nonceText);
        return std::make_unique<std::string>("Verify Token Success");
    }
    if (path.rfind("/data/", 0) == 0) {
        // AnswerData touches the records and token owners without locking, relying on the lock
        // held here.
        std::unique_ptr<std::string> answer = AnswerData(method, path, query);
        if (IsHeldAfterStoring(method, path)) {
            m_released.wait(hold, [this] { return m_stopping; });
            // The answer made above is dropped, but what AnswerData stored remains.
            return nullptr;
        }
        return answer;
    }
    return std::make_unique<std::string>("ok");
}

std::unique_ptr<std::string> BackEndServicesStandIn::AnswerData(const std::string& method, const std::string& path,
                                                                const std::map<std::string, std::string>& query) {
    // /data/OWNER/KEY, both encoded as one segment each.
    const size_t split = path.find('/', 6);
    // 6 is the length of "/data/". In "/data/me/save" the split is at 8, so the owner is "me" and
    // the key "save". Cutting before decoding lets either of them contain an encoded '/'.
    if (split == std::string::npos) {
        return nullptr;
    }
    const auto token = query.find("access_token");
    if (token == query.end() || m_tokenOwners.count(token->second) == 0) {
        return nullptr;
    }
    std::string owner = Decode(path.substr(6, split - 6));
    // "me" stands for the owner noted when the token was issued, so two tokens issued for the same
    // type and user share their records.
    if (owner == "me") {
        owner = m_tokenOwners[token->second];
    }
    const std::string record = owner + "/" + Decode(path.substr(split + 1));
    // A POST overwrites the record, and any other method reads it. Only a POST changes the last
    // visibility, which becomes empty when none is given.
    if (method == "POST") {
        const auto data = query.find("data");
        const auto visibility = query.find("visibility");
        m_records[record] = data == query.end() ? "" : data->second;
        m_lastVisibility = visibility == query.end() ? "" : visibility->second;
        return std::make_unique<std::string>("ok");
    }
    const auto found = m_records.find(record);
    return found == m_records.end() ? nullptr : std::make_unique<std::string>(found->second);
}

} // namespace vesk::testing

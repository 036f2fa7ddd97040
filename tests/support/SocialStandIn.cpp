/*
 * Answers HTTPS requests from the redirects, files and pages a test registers by path, and records
 * what came in so that the test can inspect it. Answer is the handler given to m_server: it
 * decodes the request, opening a "data" parameter through Base64, DES and query splitting, then
 * records it and picks the reply. The set methods and the request getters work on the same maps
 * and list, so m_lock guards them on both sides. A later setting for a path in the same map
 * replaces the earlier one.
 */
#include "tests/support/SocialStandIn.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <cctype>

namespace vesk::testing {

namespace {

// Turns '+' into a space and %XX into its byte; a '%' without two hex digits after it stays as it
// is. So "a%20b+c" gives "a b c" and "100%" stays "100%". The casts to unsigned char keep bytes
// above 127 within what isxdigit accepts.
std::string PercentDecode(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            bytes += text[i] == '+' ? ' ' : text[i];
        }
    }
    return bytes;
}

// DES-ECB with PKCS#7 padding on a library context of the stand-in's own, with the legacy provider.
std::string DecipherDes(const std::vector<uint8_t>& sealed, const std::string& keyText) {
    // A context of its own keeps the legacy provider out of the default context that other OpenSSL
    // users in the process share.
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(context, "legacy");
    EVP_CIPHER* des = EVP_CIPHER_fetch(context, "DES-ECB", nullptr);
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    uint8_t key[8] = {};
    // A key text shorter than eight bytes is filled up with zero bytes, a longer one is cut to its
    // first eight.
    std::copy_n(keyText.begin(), std::min<std::size_t>(keyText.size(), 8), key);
    // One block more than the input, the room EVP_DecryptUpdate may ask for.
    std::string text(sealed.size() + 8, '\0');
    int written = 0;
    int last = 0;
    const bool opened = des != nullptr && cipher != nullptr &&
                        EVP_DecryptInit_ex(cipher, des, nullptr, key, nullptr) == 1 &&
                        EVP_DecryptUpdate(cipher, reinterpret_cast<uint8_t*>(text.data()), &written, sealed.data(),
                                          static_cast<int>(sealed.size())) == 1 &&
                        EVP_DecryptFinal_ex(cipher, reinterpret_cast<uint8_t*>(text.data()) + written, &last) == 1;
    // The cipher objects come from the provider and its context, so they go first and the context
    // last.
    EVP_CIPHER_CTX_free(cipher);
    EVP_CIPHER_free(des);
    OSSL_PROVIDER_unload(legacy);
    OSSL_LIB_CTX_free(context);
    // Final checks and strips the padding, so a wrong key or damaged data mostly ends here as an
    // empty text. Sixteen sealed bytes with five of padding give written 8 and last 3, a text of
    // 11.
    return opened ? text.substr(0, static_cast<std::size_t>(written + last)) : std::string();
}

// The map puts the declarations in order of name. A value 5 for a variable a becomes var a = "5";
// while [1,2] goes in without quotes.
std::string PageHtml(const std::string& title, const std::map<std::string, std::string>& variables) {
    std::string script;
    for (const auto& [name, value] : variables) {
        // An array literal goes as it is; everything else as a text.
        const bool array = !value.empty() && value.front() == '[';
        script += "var " + name + " = " + (array ? value : "\"" + value + "\"") + ";\n";
    }
    return "<html><head><title>" + title + "</title><script>" + script + "</script></head><body></body></html>";
}

} // namespace

// m_server is the last member, so it is built after the lock and maps that Answer uses and
// destroyed before them. The handler keeps this, so the object has to stay at its address.
SocialStandIn::SocialStandIn(const LocalHttpServer::TlsFiles& tls, std::string queryKey)
    : m_queryKey(std::move(queryKey)), m_server(std::make_unique<LocalHttpServer>(
                                           [this](const LocalHttpServer::Exchange& e) { return Answer(e); }, &tls)) {}

std::string SocialStandIn::base() const {
    return std::string("https://") + kHost + ":" + std::to_string(port());
}

void SocialStandIn::setPage(const std::string& path, const std::string& title,
                            const std::map<std::string, std::string>& variables) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_pages[path] = PageHtml(title, variables);
}

void SocialStandIn::setRedirect(const std::string& path, const std::string& address) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_redirects[path] = address;
}

// Answers a copy taken under the lock, so the caller can walk through it while further requests
// are recorded.
std::vector<SocialStandIn::Request> SocialStandIn::requests() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}

SocialStandIn::Request SocialStandIn::lastRequestFor(const std::string& path) const {
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto request = m_requests.rbegin(); request != m_requests.rend(); ++request) {
        if (request->path == path) {
            return *request;
        }
    }
    // The arrived time of this empty request is the time of this call, so tell it by its empty
    // path.
    return {};
}

void SocialStandIn::setRawPage(const std::string& path, std::string body) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_pages[path] = std::move(body);
}

// Letters, digits and - _ . ~ stay; any other byte becomes % and two hex digits, so a space gives
// %20 and a UTF-8 "é" gives %C3%A9. The unsigned char in the loop matters: a negative value would
// make c >> 4 a negative index.
std::string SocialStandIn::friendLink(const std::string& name, const std::string& id) const {
    std::string encoded;
    for (const unsigned char c : name) {
        if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789ABCDEF";
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return base() + "/kelvo/friends/pick/user_name=" + encoded + "&user_id=" + id;
}

// Replaces the whole list on each call. The links hold the port of this server, since friendLink
// builds them on base().
void SocialStandIn::setFriendList(const std::vector<std::pair<std::string, std::string>>& namesAndIds) {
    std::string links;
    for (const auto& [name, id] : namesAndIds) {
        links += "<a href=\"" + friendLink(name, id) + "\">" + name + "</a>\n";
    }
    setRawPage("/kelvo/friends/", "<html><head><title>Friends</title></head><body>" + links + "</body></html>");
}

std::vector<std::pair<std::string, std::string>> SocialStandIn::FormFields(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t at = 0;
    // The last piece has no '&' after it, so end becomes the text's size and at one more, which
    // ends the loop.
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('&', at), text.size());
        const std::string pair = text.substr(at, end - at);
        // Skips empty pieces, so "&a=1&&b=2" gives just a and b. A piece without '=' is kept as a
        // name with an empty value.
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            fields.emplace_back(PercentDecode(pair.substr(0, equals)),
                                equals == std::string::npos ? std::string() : PercentDecode(pair.substr(equals + 1)));
        }
        at = end + 1;
    }
    return fields;
}

int SocialStandIn::requestCount() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(m_requests.size());
}

// Answer compares these by position, so their order counts as much as their names.
const std::vector<std::string>& SocialStandIn::StartQueryKeys() {
    static const std::vector<std::string> keys{"from", "ver", "lg",           "country",  "d",    "f",
                                               "udid", "PRX", "device_token", "username", "pass", "remember_me"};
    return keys;
}

// Unlike FormFields, this keeps empty pieces as fields with an empty name, so a stray '&' in the
// start query changes the field count and makes Answer mark the query as not valid.
std::vector<std::pair<std::string, std::string>> SocialStandIn::OpenStartQuery(const std::string& data,
                                                                               const std::string& keyText) {
    const std::string base64 = data;
    std::vector<uint8_t> sealed(base64.size());
    const int decoded = EVP_DecodeBlock(sealed.data(), reinterpret_cast<const uint8_t*>(base64.data()),
                                        static_cast<int>(base64.size()));
    if (decoded < 0 || base64.size() % 4 != 0) {
        return {};
    }
    // EVP_DecodeBlock counts three bytes for every four characters, padding included. "TQ=="
    // decodes to 3, and its two '=' bring that down to the 1 real byte; without this the cipher
    // would get extra zero bytes.
    sealed.resize(static_cast<std::size_t>(decoded) -
                  static_cast<std::size_t>(
                      std::count(base64.end() - std::min<std::size_t>(2, base64.size()), base64.end(), '=')));
    const std::string query = DecipherDes(sealed, keyText);
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t at = 0;
    // An empty query means the text did not open, and must give no fields rather than one empty
    // field.
    while (!query.empty() && at <= query.size()) {
        const std::size_t end = std::min(query.find('&', at), query.size());
        const std::string pair = query.substr(at, end - at);
        const std::size_t equals = pair.find('=');
        fields.emplace_back(PercentDecode(pair.substr(0, equals)),
                            equals == std::string::npos ? std::string() : PercentDecode(pair.substr(equals + 1)));
        at = end + 1;
    }
    return fields;
}

void SocialStandIn::setFile(const std::string& path, const std::string& bytes, bool stalled) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_files[path] = {bytes, stalled};
}

// The decoding needs no lock and is done before it is taken. The request is recorded before a
// reply is chosen, so one that ends in 404 is recorded too.
LocalHttpServer::Reply SocialStandIn::Answer(const LocalHttpServer::Exchange& exchange) {
    Request request;
    request.method = exchange.method;
    // Without a '?' find answers npos, and substr then takes the whole target.
    request.path = exchange.target.substr(0, exchange.target.find('?'));
    request.parameters = exchange.parameters;
    if (exchange.method == "POST") {
        request.body = exchange.body;
        request.fields = FormFields(exchange.body);
    }
    if (const auto data = exchange.parameters.find("data"); data != exchange.parameters.end()) {
        request.startFields = OpenStartQuery(data->second, m_queryKey);
        const auto& keys = StartQueryKeys();
        // The sizes are compared first because this form of std::equal reads as many fields as
        // there are keys. Only names and order are checked, not values.
        request.startQueryValid =
            request.startFields.size() == keys.size() &&
            std::equal(keys.begin(), keys.end(), request.startFields.begin(),
                       [](const std::string& key, const auto& field) { return key == field.first; });
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_requests.push_back(request);
    LocalHttpServer::Reply reply;
    // A path set in more than one map answers its redirect first, then its file, then its page.
    if (const auto redirect = m_redirects.find(request.path); redirect != m_redirects.end()) {
        reply.status = 302;
        reply.headers.emplace_back("Location", redirect->second);
        return reply;
    }
    if (const auto file = m_files.find(request.path); file != m_files.end()) {
        reply.body = file->second.first;
        reply.stallAfterBody = file->second.second;
        return reply;
    }
    if (const auto page = m_pages.find(request.path); page != m_pages.end()) {
        reply.body = page->second;
        return reply;
    }
    reply.status = 404;
    reply.body = "not found";
    return reply;
}

} // namespace vesk::testing

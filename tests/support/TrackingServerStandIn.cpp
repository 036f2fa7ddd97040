/*
 * Answers HTTP requests on loopback from one background thread and keeps what they held for the
 * test to inspect. Run accepts a connection and Serve reads the whole request, has Describe parse
 * and decipher it, picks the answer under the lock and sends it once the lock is released. A
 * scripted answer comes first, then the chooser's, then the normal one. Test threads reach the
 * package id, the script and the request lists through the same lock. The destructor raises a stop
 * flag and joins the thread before it closes the sockets still open.
 */
#include "tests/support/TrackingServerStandIn.h"

#include "tests/support/LoopbackListener.h"

#include <json/json.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <deque>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

namespace vesk::testing {

namespace {

constexpr const char* kTrackingIdentityPath = "/get_last_sent_package_id.php";
// Bounds both the body length taken from a header and the bytes buffered for one request, at
// 1048576.
constexpr std::size_t kTrackingMaxRequestBytes = 1 << 20;

// DES on a library context of the stand-in's own, with the legacy provider that holds it.
struct TrackingDesContext {
    // Must stay the first member: members are initialised in declaration order and both provider
    // loads need it.
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    OSSL_PROVIDER* legacy = context != nullptr ? OSSL_PROVIDER_load(context, "legacy") : nullptr;
    // Loading a provider by name stops OpenSSL from loading the default one into that context by
    // itself, so it is loaded by name too.
    OSSL_PROVIDER* base = context != nullptr ? OSSL_PROVIDER_load(context, "default") : nullptr;
    // The providers go before the context they were loaded into; one that failed to load is null
    // and is skipped.
    ~TrackingDesContext() {
        if (legacy != nullptr) {
            OSSL_PROVIDER_unload(legacy);
        }
        if (base != nullptr) {
            OSSL_PROVIDER_unload(base);
        }
        OSSL_LIB_CTX_free(context);
    }
    static TrackingDesContext& Get() {
        static TrackingDesContext shared;
        return shared;
    }
};

// EVP's DES-ECB, without padding; empty when the length is not whole blocks or the cipher is missing.
std::string TrackingDecipherDes(const std::string& data, const std::array<uint8_t, 8>& key) {
    if (data.empty() || data.size() % 8 != 0) {
        return {};
    }
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(TrackingDesContext::Get().context, "DES-ECB", nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // EVP may want room for one block more than the input when it decrypts; the resize below cuts
    // the text to the bytes written.
    std::string plain(data.size() + 8, '\0');
    int length = 0;
    int tail = 0;
    // Each step runs only if those before it succeeded. Padding must be off before the final call,
    // which would otherwise take the last block's end for padding and reject or shorten it; 32
    // bytes in give 32 bytes out.
    const bool ok =
        cipher != nullptr && context != nullptr &&
        EVP_DecryptInit_ex2(context, cipher, key.data(), nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
        EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(plain.data()), &length,
                          reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) == 1 &&
        EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(plain.data()) + length, &tail) == 1;
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(cipher);
    if (!ok) {
        return {};
    }
    plain.resize(static_cast<std::size_t>(length + tail));
    return plain;
}

// "%41" becomes "A". An escape counts only if from_chars consumes both characters as hex digits,
// so "%4G" or a trailing "%4" stays as written, and so does "+".
std::string TrackingPercentDecode(const std::string& text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned value = 0;
        if (text[i] == '%' && i + 2 < text.size() &&
            std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr == text.data() + i + 3) {
            bytes.push_back(static_cast<char>(value));
            i += 2;
        } else {
            bytes.push_back(text[i]);
        }
    }
    return bytes;
}

// Finds the first line with this name, ignoring case, and trims the spaces and the "\r" that
// getline leaves; empty when there is none. The colon must sit right after the name (index 14 for
// "Content-Length"), which also keeps std::equal inside the line.
std::string TrackingHeaderValue(const std::string& header, const std::string& name) {
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || colon != name.size()) {
            continue;
        }
        if (std::equal(name.begin(), name.end(), line.begin(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) {
                value.pop_back();
            }
            return value;
        }
    }
    return {};
}

std::string TrackingReply(int status, const char* reason, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

// The key, listener and port are set before the thread starts and stay unchanged, so they are read
// without the lock. The stop flag is atomic because the thread polls it outside the lock.
struct TrackingServerStandIn::Impl {
    std::array<uint8_t, 8> key{};
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;
    mutable std::mutex lock;
    // Until a package or the test raises it, the identity endpoint answers "200|-1".
    int32_t lastPackageId = -1;
    std::deque<std::pair<Answer, std::string>> script;
    Chooser chooser;
    std::vector<Request> requests;
    std::vector<Request> kept;
    std::vector<int> held;

    // The request on the connection, or false when it ended first.
    bool ReadRequest(int connection, std::string& header, std::string& body) {
        std::string bytes;
        char buffer[4096];
        std::size_t headerEnd = std::string::npos;
        std::size_t wanted = 0;
        while (true) {
            // The blank line may be split between two reads, so the whole buffer is searched until
            // it is found; after that the wanted size stays fixed.
            if (headerEnd == std::string::npos && (headerEnd = bytes.find("\r\n\r\n")) != std::string::npos) {
                // Keeps the last header line's "\r\n", so the request line has an end to find even
                // when no header follows it.
                header = bytes.substr(0, headerEnd + 2);
                std::size_t length = 0;
                const std::string text = TrackingHeaderValue(header, "Content-Length");
                std::from_chars(text.data(), text.data() + text.size(), length);
                // With the header ending at 100 and a Content-Length of 20, 124 bytes are wanted
                // and the body is the 20 from 104. A missing or unreadable length stays 0, which
                // gives an empty body.
                wanted = headerEnd + 4 + std::min(length, kTrackingMaxRequestBytes);
            }
            if (headerEnd != std::string::npos && bytes.size() >= wanted) {
                body = bytes.substr(headerEnd + 4, wanted - headerEnd - 4);
                return true;
            }
            if (!WaitReadable(connection, stopping)) {
                return false;
            }
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            // The size is checked before the append, so the buffer can pass the limit by one read
            // at most.
            if (got <= 0 || bytes.size() > kTrackingMaxRequestBytes) {
                return false;
            }
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
    }

    Request Describe(const std::string& header, const std::string& body) const {
        Request request;
        request.requestLine = header.substr(0, header.find("\r\n"));
        const std::size_t targetStart = request.requestLine.find(' ') + 1;
        const std::string target =
            request.requestLine.substr(targetStart, request.requestLine.rfind(' ') - targetStart);
        const std::size_t hostStart = target.find("//");
        request.path = hostStart == std::string::npos ? target : target.substr(target.find('/', hostStart + 2));
        request.contentType = TrackingHeaderValue(header, "Content-type");
        request.body = body;
        Json::Value json;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::istringstream in(body);
        request.validJson = Json::parseFromStream(builder, in, &json, &errors) && json.isObject();
        // Such a request is still recorded, with its identity fields empty and no events.
        if (!request.validJson) {
            return request;
        }
        request.encodedDeviceId = json.get("bkdid", "").asString();
        request.encodedMac = json.get("mac", "").asString();
        // The order matters: the field is percent-encoded ciphertext, so the escapes must be
        // undone before the length can be whole DES blocks.
        request.deviceId = TrackingDecipherDes(TrackingPercentDecode(request.encodedDeviceId), key);
        request.mac = TrackingDecipherDes(TrackingPercentDecode(request.encodedMac), key);
        request.packageId = json.get("pkg_id", "").asString();
        request.eventCount = json.isMember("events") && json["events"].isArray() ? json["events"].size() : 0;
        return request;
    }

    void Serve(int connection) {
        std::string header;
        std::string body;
        if (!ReadRequest(connection, header, body)) {
            ::close(connection);
            return;
        }
        const Request request = Describe(header, body);
        Answer answer = Answer::Normal;
        std::string raw;
        std::string reply;
        {
            std::lock_guard<std::mutex> hold(lock);
            // Recorded before an answer is chosen, so refused, cut and silent requests are listed
            // too.
            requests.push_back(request);
            // One entry is used up per request, identity requests included.
            if (!script.empty()) {
                std::tie(answer, raw) = script.front();
                script.pop_front();
            } else if (chooser) {
                std::tie(answer, raw) = chooser(request);
            }
            const bool identity = request.path == kTrackingIdentityPath;
            switch (answer) {
            case Answer::Normal:
                if (identity) {
                    reply = TrackingReply(200, "OK", "200|" + std::to_string(lastPackageId));
                } else {
                    int32_t id = 0;
                    std::from_chars(request.packageId.data(), request.packageId.data() + request.packageId.size(), id);
                    // The id only rises here: after 5, package 7 makes it 7 and a late 3 leaves it
                    // at 7. A "pkg_id" that is no number counts as 0.
                    lastPackageId = std::max(lastPackageId, id);
                    kept.push_back(request);
                    reply = TrackingReply(200, "OK", "200");
                }
                break;
            case Answer::Refuse:
                reply = TrackingReply(409, "Conflict", "409");
                break;
            case Answer::Cut:
                reply =
                    TrackingReply(200, "OK", identity ? "200|" + std::to_string(lastPackageId) : std::string("200"));
                // The header still promises the full length: "200" goes out as "2" with a
                // Content-Length of 3. The package is neither kept nor counted.
                reply.resize(reply.size() - 2);
                break;
            case Answer::Raw:
                reply = raw;
                break;
            case Answer::Silent:
                // The socket stays open without an answer until the destructor closes it, and the
                // thread is free for the next connection.
                held.push_back(connection);
                return;
            }
        }
        // Sent outside the lock, after the state has changed, so a test that has seen the reply
        // also sees its effect.
        SendAll(connection, reply);
        ::shutdown(connection, SHUT_WR);
        ::close(connection);
    }

    // Connections are served one after another; a failed accept is passed over.
    void Run() {
        while (WaitReadable(listener, stopping)) {
            const int connection = ::accept(listener, nullptr, nullptr);
            if (connection >= 0) {
                Serve(connection);
            }
        }
    }
};

TrackingServerStandIn::TrackingServerStandIn(const std::array<uint8_t, 8>& key) : m_impl(std::make_unique<Impl>()) {
    m_impl->key = key;
    m_impl->listener = OpenLoopbackListener(m_impl->port);
    // Without a listener no thread starts, and the destructor's joinable check allows for that.
    if (m_impl->listener >= 0) {
        m_impl->thread = std::thread([impl = m_impl.get()] { impl->Run(); });
    }
}

// The join must come first: the thread uses the listener, the held list and the Impl itself.
TrackingServerStandIn::~TrackingServerStandIn() {
    m_impl->stopping = true;
    if (m_impl->thread.joinable()) {
        m_impl->thread.join();
    }
    for (const int connection : m_impl->held) {
        ::close(connection);
    }
    if (m_impl->listener >= 0) {
        ::close(m_impl->listener);
    }
}

int TrackingServerStandIn::port() const {
    return m_impl->port;
}

std::string TrackingServerStandIn::host() const {
    return "127.0.0.1:" + std::to_string(m_impl->port);
}

// Replaces the id outright, so unlike an incoming package it can also lower it.
void TrackingServerStandIn::SetLastPackageId(int32_t id) {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    m_impl->lastPackageId = id;
}

int32_t TrackingServerStandIn::LastPackageId() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->lastPackageId;
}

void TrackingServerStandIn::Script(Answer answer, std::string raw) {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    m_impl->script.emplace_back(answer, std::move(raw));
}

// An empty function removes the chooser, and unscripted requests are answered normally again.
void TrackingServerStandIn::SetChooser(Chooser chooser) {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    m_impl->chooser = std::move(chooser);
}

// A copy taken under the lock, so the caller can walk it while the server goes on.
std::vector<TrackingServerStandIn::Request> TrackingServerStandIn::Requests() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->requests;
}

std::vector<TrackingServerStandIn::Request> TrackingServerStandIn::KeptPackages() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->kept;
}

} // namespace vesk::testing

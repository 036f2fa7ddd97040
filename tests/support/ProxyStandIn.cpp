/*
 * Plays an HTTP proxy on the loopback address that asks for no sign-in, Basic or NTLM, then
 * carries bytes between the client and the target it named. One thread accepts a connection, reads
 * request heads, answers refusals or challenges until the credentials fit, and relays until one
 * end closes. It serves one connection at a time, so a second client waits for the first to
 * finish. The thread records heads and counters under a mutex, and the accessors read copies of
 * them. The expected NTLM answer is computed with OpenSSL digests and DES.
 */
#include "tests/support/ProxyStandIn.h"

#include "tests/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

namespace vesk::testing {

namespace {

// Bounds how long an idle tunnel takes to notice that the server is stopping.
constexpr int kPollMs = 20;

// The legacy ciphers on a library context of the stand-in's own.
struct LegacyContext {
    // The members are initialised in this order, so the context exists before the providers load
    // into it. MD4 and DES come from "legacy"; "default" has to be loaded as well, for MD5,
    // because loading a provider explicitly turns off the automatic one.
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    OSSL_PROVIDER* legacy = context != nullptr ? OSSL_PROVIDER_load(context, "legacy") : nullptr;
    OSSL_PROVIDER* base = context != nullptr ? OSSL_PROVIDER_load(context, "default") : nullptr;
    ~LegacyContext() {
        if (legacy != nullptr) {
            OSSL_PROVIDER_unload(legacy);
        }
        if (base != nullptr) {
            OSSL_PROVIDER_unload(base);
        }
        OSSL_LIB_CTX_free(context);
    }
    static LegacyContext& Get() {
        static LegacyContext shared;
        return shared;
    }
};

// The caller's buffer must hold the whole digest, 16 bytes for both MD4 and MD5. False when the
// digest cannot be fetched, as when a provider did not load.
bool Digest(const char* name, const uint8_t* data, size_t size, uint8_t* out) {
    EVP_MD* md = EVP_MD_fetch(LegacyContext::Get().context, name, nullptr);
    if (md == nullptr) {
        return false;
    }
    unsigned int length = 0;
    const bool ok = EVP_Digest(data, size, out, &length, md, nullptr) == 1;
    EVP_MD_free(md);
    return ok;
}

// Encrypts one block with a key given as 56 packed bits; false when the cipher is not available or
// a step fails.
bool DesBlock(const uint8_t key7[7], const uint8_t in[8], uint8_t out[8]) {
    // 56 key bits, seven to a byte in the high positions.
    uint8_t key[8];
    uint64_t bits = 0;
    for (int i = 0; i < 7; ++i) {
        bits = bits << 8 | key7[i];
    }
    for (int i = 0; i < 8; ++i) {
        // Takes seven bits at a time from the top and leaves the low bit, DES's ignored parity
        // bit, at zero. The key FF 00 00 00 00 00 00 becomes FE 80 00 00 00 00 00 00: seven ones,
        // then the eighth one at the head of the next byte.
        key[i] = static_cast<uint8_t>(((bits >> (49 - 7 * i)) & 0x7F) << 1);
    }
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(LegacyContext::Get().context, "DES-ECB", nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    // With padding off, one block in gives exactly one block out and no final call is needed.
    const bool ok = cipher != nullptr && context != nullptr &&
                    EVP_EncryptInit_ex2(context, cipher, key, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(context, 0) == 1 && EVP_EncryptUpdate(context, out, &length, in, 8) == 1;
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(cipher);
    return ok && length == 8;
}

std::string EncodeBase64(const uint8_t* data, size_t size) {
    // The extra byte is for the terminating zero that EVP_EncodeBlock writes but does not count:
    // 48 bytes need 65 characters and come back as 64.
    std::string text(4 * ((size + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data, static_cast<int>(size));
    text.resize(static_cast<size_t>(length));
    return text;
}

// EVP_DecodeBlock counts padding as decoded zero bytes, so these are cut off again: "TQ==" decodes
// to 3 bytes, of which 3 - 2 = 1 is kept. Malformed text gives an empty vector.
std::vector<uint8_t> DecodeBase64(std::string_view text) {
    std::vector<uint8_t> bytes(3 * (text.size() / 4) + 3);
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0) {
        return {};
    }
    size_t padding = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) {
        ++padding;
    }
    bytes.resize(static_cast<size_t>(length) - padding);
    return bytes;
}

// Little-endian, as NTLM messages store their numbers. Nothing is checked here: the caller must
// know that the message reaches past the last byte read.
uint32_t Read32(const std::vector<uint8_t>& message, size_t at) {
    return static_cast<uint32_t>(message[at]) | static_cast<uint32_t>(message[at + 1]) << 8 |
           static_cast<uint32_t>(message[at + 2]) << 16 | static_cast<uint32_t>(message[at + 3]) << 24;
}

uint16_t Read16(const std::vector<uint8_t>& message, size_t at) {
    return static_cast<uint16_t>(message[at] | message[at + 1] << 8);
}

// The value of a header in a request head (names compared without regard to case); empty when absent.
std::string HeaderValue(const std::string& head, std::string_view name) {
    // Starts at the end of the request line, so that line is not searched. In the loop, at marks
    // the line break before the header being looked at.
    size_t at = head.find("\r\n");
    while (at != std::string::npos && at + 2 < head.size()) {
        const size_t end = head.find("\r\n", at + 2);
        const std::string_view line(head.data() + at + 2, (end == std::string::npos ? head.size() : end) - at - 2);
        const size_t colon = line.find(':');
        // Comparing the colon's place with the name's length first keeps a longer header name with
        // the same beginning from matching.
        if (colon == name.size() && strncasecmp(line.data(), name.data(), name.size()) == 0) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') {
                value.remove_prefix(1);
            }
            return std::string(value);
        }
        at = end;
    }
    return std::string();
}

// Only the status line: each user appends its headers and the closing blank line.
const char* const kRefusal = "HTTP/1.1 407 Proxy Authentication Required\r\n";

} // namespace

// The sign-in data, listener and port are set before the thread starts and stay unchanged while it
// runs, so they need no lock. The recorded heads, counters and NTLM results are shared with the
// accessors and guarded by the mutex.
struct ProxyStandIn::Impl {
    Auth auth = Auth::None;
    std::string user;
    std::string password;
    int listener = -1;
    int port = 0;
    std::thread thread;
    std::atomic<bool> stopping{false};
    mutable std::mutex lock;
    std::vector<std::string> requests;
    int connections = 0;
    int tunnels = 0;
    int negotiateLength = 0;
    int authenticateLength = 0;
    bool ntlmAccepted = false;

    bool waitReadable(int descriptor) { return WaitReadable(descriptor, stopping); }

    // One request head, up to its blank line; false when the client went away.
    bool readHead(int connection, std::string& head) {
        head.clear();
        char byte = 0;
        while (head.size() < 8192 && head.find("\r\n\r\n") == std::string::npos) {
            // Reading single bytes takes nothing beyond the blank line; whatever follows it must
            // stay in the socket for the relay.
            if (!waitReadable(connection) || ::recv(connection, &byte, 1, 0) != 1) {
                return false;
            }
            head.push_back(byte);
        }
        std::lock_guard<std::mutex> hold(lock);
        requests.push_back(head);
        return true;
    }

    // Accepts just one layout of the NTLM type 3 message: a 72-byte header, the 24-byte LM
    // response at 72, the 24-byte NT response at 96 and the user name in UTF-16 at 120. A
    // three-letter user makes 120 + 6 = 126 bytes, which leaves no room for a domain or
    // workstation name. The size is compared first because the later reads rely on it.
    bool checkAuthenticate(const std::vector<uint8_t>& message) {
        const size_t userBytes = 2 * user.size();
        if (message.size() != 120 + userBytes || Read32(message, 8) != 3 || Read16(message, 12) != 24 ||
            Read32(message, 16) != 72 || Read16(message, 20) != 24 || Read32(message, 24) != 96 ||
            Read16(message, 36) != userBytes || Read32(message, 40) != 120) {
            return false;
        }
        for (size_t i = 0; i < user.size(); ++i) {
            if (message[120 + 2 * i] != static_cast<uint8_t>(user[i]) || message[121 + 2 * i] != 0) {
                return false;
            }
        }
        // The LM field carries the client's 8-byte nonce at 72 to 79; the 16 bytes after it must
        // be zero.
        for (size_t i = 80; i < 96; ++i) {
            if (message[i] != 0) {
                return false;
            }
        }
        uint8_t expected[24];
        // The response cannot be reversed, so it is computed again from the known password and
        // both nonces and then compared.
        return ExpectedNtResponse(kServerChallenge, message.data() + 72, password, expected) &&
               std::memcmp(expected, message.data() + 96, 24) == 0;
    }

    // Builds the 48-byte type 2 message. The offsets at 16 and 44 both point to its end and their
    // lengths stay zero, so the target name and target information are empty. The reply does not
    // close the connection, since the client's type 3 message has to come back on it.
    std::string challengeReply() {
        uint8_t message[48] = {'N', 'T', 'L', 'M', 'S', 'S', 'P', 0, 2};
        message[16] = 48;
        const uint32_t flags = 0xA2898205;
        for (int i = 0; i < 4; ++i) {
            // Low byte first: 0xA2898205 is stored as 05 82 89 A2.
            message[20 + i] = static_cast<uint8_t>(flags >> (8 * i));
        }
        std::memcpy(message + 24, kServerChallenge, 8);
        message[44] = 48;
        return std::string(kRefusal) + "Proxy-Authenticate: NTLM " + EncodeBase64(message, sizeof message) +
               "\r\nContent-Length: 0\r\n\r\n";
    }

    // Answers one head; true when the tunnel is open, false to keep negotiating. closeAfter asks the
    // connection to end.
    bool negotiate(int connection, const std::string& head, bool& closeAfter) {
        const std::string authorization = HeaderValue(head, "Proxy-Authorization");
        switch (auth) {
        case Auth::None:
            return true;
        case Auth::Basic: {
            const std::string credentials = user + ":" + password;
            // The whole header value must match, scheme included: user "a" with password "b" must
            // send "Basic YTpi".
            if (authorization == "Basic " + EncodeBase64(reinterpret_cast<const uint8_t*>(credentials.data()),
                                                        credentials.size())) {
                return true;
            }
            SendAll(connection, std::string(kRefusal) +
                                    "Proxy-Authenticate: Basic realm=\"stand-in\"\r\nConnection: close\r\n"
                                    "Content-Length: 9\r\n\r\nsign in\r\n");
            closeAfter = true;
            return false;
        }
        case Auth::Ntlm: {
            // Without an NTLM message the scheme is only offered, and the connection stays open
            // for the client's next try.
            if (authorization.rfind("NTLM ", 0) != 0) {
                // The body comes in a write of its own: the client must drain it.
                SendAll(connection, std::string(kRefusal) + "proxy-authenticate: NTLM\r\nContent-Length: 12\r\n\r\n");
                SendAll(connection, "sign in NTLM");
                return false;
            }
            const std::vector<uint8_t> message = DecodeBase64(std::string_view(authorization).substr(5));
            // The message type is the number at offset 8, so 12 bytes are needed before it can be
            // read. Type 1 gets the challenge; anything else has to pass as a type 3 message.
            if (message.size() >= 12 && Read32(message, 8) == 1) {
                std::lock_guard<std::mutex> hold(lock);
                negotiateLength = static_cast<int>(message.size());
            }
            if (message.size() >= 12 && Read32(message, 8) == 1) {
                SendAll(connection, challengeReply());
                return false;
            }
            const bool accepted = message.size() >= 12 && checkAuthenticate(message);
            {
                // Stored before the client gets its answer, so a caller that has seen the answer
                // also finds the result.
                std::lock_guard<std::mutex> hold(lock);
                authenticateLength = static_cast<int>(message.size());
                ntlmAccepted = accepted;
            }
            if (accepted) {
                return true;
            }
            SendAll(connection, std::string(kRefusal) + "Content-Length: 0\r\nConnection: close\r\n\r\n");
            closeAfter = true;
            return false;
        }
        }
        return false;
    }

    void relay(int client, const std::string& head) {
        // "CONNECT address:port HTTP/1.1"
        const size_t blank = head.find(' ');
        // A search that starts from npos finds nothing, so one failed step carries through to the
        // check below.
        const size_t colon = head.find(':', blank);
        const size_t end = head.find(' ', colon);
        if (blank == std::string::npos || colon == std::string::npos || end == std::string::npos) {
            return;
        }
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<uint16_t>(std::stoi(head.substr(colon + 1, end - colon - 1))));
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Only a dotted IPv4 address passes inet_pton; a host name is answered with 502, as is a
        // target that refuses.
        if (server < 0 || ::inet_pton(AF_INET, head.substr(blank + 1, colon - blank - 1).c_str(), &target.sin_addr) != 1 ||
            ::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
            SendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
            if (server >= 0) {
                ::close(server);
            }
            return;
        }
        {
            // Counted before the 200 goes out, so a client that has read it finds its tunnel in
            // the count.
            std::lock_guard<std::mutex> hold(lock);
            ++tunnels;
        }
        SendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n");
        char buffer[4096];
        while (!stopping.load()) {
            pollfd entries[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(entries, 2, kPollMs) <= 0) {
                continue;
            }
            bool open = true;
            for (int side = 0; side < 2 && open; ++side) {
                // Hang-ups and errors go to recv too, which then reports the end. If they were
                // skipped, poll would return at once again and again.
                if ((entries[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                    continue;
                }
                const ssize_t got = ::recv(entries[side].fd, buffer, sizeof buffer, 0);
                // What one side sent goes to the other, entry 0 to 1 and 1 to 0. An end or failure
                // on either side closes the whole tunnel.
                open = got > 0 && SendAll(entries[1 - side].fd, std::string_view(buffer, static_cast<size_t>(got)));
            }
            if (!open) {
                break;
            }
        }
        ::close(server);
    }

    // Reads several heads from one connection because an NTLM sign-in spans requests: the type 1
    // message, then the type 3, often after a first try without credentials. Once a tunnel has
    // opened, the connection ends with it.
    void serve(int connection) {
        std::string head;
        while (readHead(connection, head)) {
            bool closeAfter = false;
            if (negotiate(connection, head, closeAfter)) {
                relay(connection, head);
                return;
            }
            if (closeAfter) {
                return;
            }
        }
    }

    void run() {
        while (waitReadable(listener)) {
            const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            // A client may be gone again before it is accepted; the loop just waits for the next.
            if (connection < 0) {
                continue;
            }
            {
                std::lock_guard<std::mutex> hold(lock);
                ++connections;
            }
            serve(connection);
            ::close(connection);
        }
    }
};

// Computes the 24-byte NTLM2 session response. The first 8 bytes of MD5 over server challenge and
// client nonce are encrypted three times with DES, under keys cut from the password's MD4 hash.
bool ProxyStandIn::ExpectedNtResponse(const uint8_t challenge[8], const uint8_t clientNonce[8],
                                      const std::string& password, uint8_t out[24]) {
    uint8_t both[16];
    std::memcpy(both, challenge, 8);
    std::memcpy(both + 8, clientNonce, 8);
    uint8_t session[16];
    std::vector<uint8_t> unicode;
    // Widens each byte to UTF-16 with a zero high byte, which is right for ASCII passwords.
    for (const char c : password) {
        unicode.push_back(static_cast<uint8_t>(c));
        unicode.push_back(0);
    }
    // The 16 hash bytes are padded with zeros to 21, giving three 7-byte keys at 0, 7 and 14; the
    // last holds two hash bytes and five zeros.
    uint8_t hash[21] = {};
    if (!Digest("MD5", both, sizeof both, session) || !Digest("MD4", unicode.data(), unicode.size(), hash)) {
        return false;
    }
    for (int third = 0; third < 3; ++third) {
        if (!DesBlock(hash + 7 * third, session, out + 8 * third)) {
            return false;
        }
    }
    return true;
}

ProxyStandIn::ProxyStandIn(Auth auth, std::string user, std::string password) : m_impl(std::make_unique<Impl>()) {
    Impl& impl = *m_impl;
    impl.auth = auth;
    impl.user = std::move(user);
    impl.password = std::move(password);
    impl.listener = OpenLoopbackListener(impl.port);
    // Without a listener no thread starts and the port stays 0.
    if (impl.listener < 0) {
        return;
    }
    // Started last, when the fields it reads without the lock are in place. The reference stays
    // valid because the destructor joins the thread before Impl is freed.
    impl.thread = std::thread([&impl] { impl.run(); });
}

ProxyStandIn::~ProxyStandIn() {
    // The order matters: the flag ends the thread's waits, the join makes sure that it has left
    // the sockets, and only then is the listener closed. Closed earlier, its descriptor number
    // could be reused while the thread still polls it.
    m_impl->stopping = true;
    if (m_impl->thread.joinable()) {
        m_impl->thread.join();
    }
    if (m_impl->listener >= 0) {
        ::close(m_impl->listener);
    }
}

int ProxyStandIn::port() const {
    return m_impl->port;
}

std::vector<std::string> ProxyStandIn::requests() const {
    // The copy is made under the lock, as the thread may be adding a head at the same time.
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->requests;
}

int ProxyStandIn::connectionCount() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->connections;
}

int ProxyStandIn::tunnelsOpened() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->tunnels;
}

// The size in bytes of the last type 1 message; 0 before one came.
int ProxyStandIn::negotiateLength() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->negotiateLength;
}

int ProxyStandIn::authenticateLength() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->authenticateLength;
}

// Tells of the latest message checked, so a refused try after an accepted one turns it false
// again.
bool ProxyStandIn::ntlmAccepted() const {
    std::lock_guard<std::mutex> hold(m_impl->lock);
    return m_impl->ntlmAccepted;
}

} // namespace vesk::testing

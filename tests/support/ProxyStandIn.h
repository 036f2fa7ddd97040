#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesk::testing {

// An HTTP proxy on loopback that opens CONNECT tunnels, asking for no credentials, Basic credentials or
// an NTLM exchange. It checks an NTLM authenticate message with its own MD4, MD5 and DES (OpenSSL's
// legacy provider on a library context of its own): the user name and the NTLM2 session response to its
// challenge. Once a tunnel is open it relays bytes both ways until either side closes.
class ProxyStandIn {
public:
    enum class Auth { None, Basic, Ntlm };
    // The server challenge of every NTLM exchange.
    static constexpr uint8_t kServerChallenge[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

    ProxyStandIn(Auth auth, std::string user, std::string password);
    ~ProxyStandIn();
    ProxyStandIn(const ProxyStandIn&) = delete;
    ProxyStandIn& operator=(const ProxyStandIn&) = delete;

    int port() const;
    // The request heads received (each up to its blank line), in order.
    std::vector<std::string> requests() const;
    int connectionCount() const;
    int tunnelsOpened() const;
    // Sizes of the NTLM messages received (0 before one), and whether the last authenticate was accepted.
    int negotiateLength() const;
    int authenticateLength() const;
    bool ntlmAccepted() const;

    // The NTLM2 session response to a challenge and client nonce for a password, by the stand-in's own
    // reckoning; false when OpenSSL lacks a digest or cipher.
    static bool ExpectedNtResponse(const uint8_t challenge[8], const uint8_t clientNonce[8],
                                   const std::string& password, uint8_t out[24]);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vesk::testing

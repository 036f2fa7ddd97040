#pragma once

#include <string>

struct ssl_st;
struct ssl_ctx_st;

namespace platform::net {

// A verified TLS client over a connected, non-blocking IPv4 descriptor (OpenSSL 3): TLS 1.2 or later,
// the peer's chain checked against the program's trust anchors (TrustAnchors.h, else the system's
// store), the host name (or the IP address, for a dotted target) checked against the certificate, and
// the name sent as SNI. The handshake is stepped without blocking, so a frame loop can poll it.
class TlsClientSession {
public:
    enum class Progress { Done, Pending, Failed };

    TlsClientSession() = default;
    ~TlsClientSession();
    TlsClientSession(const TlsClientSession&) = delete;
    TlsClientSession& operator=(const TlsClientSession&) = delete;

    // Builds the context and the session on the descriptor (not owned) for the host; false, with
    // failureText, when OpenSSL refuses a step or the trust anchors cannot be read.
    bool begin(int descriptor, const std::string& hostName);
    // One step of the handshake.
    Progress handshake();
    // Like send() and recv(): the bytes moved, 0 when the peer closed, or -1 with errno set (EAGAIN
    // when the session waits for the network).
    int write(const void* data, int length);
    int read(void* buffer, int size);
    // Bytes already decrypted and waiting to be read.
    bool hasPendingBytes() const;
    // Sends the closing alert (without waiting for the peer's) and frees the session.
    void end();

    bool isOpen() const { return m_session != nullptr; }
    // Why the last step failed: OpenSSL's error text, with the certificate check's reason when the
    // chain or the name was refused.
    const std::string& failureText() const { return m_failureText; }
    // The certificate check's result (X509_V_OK, 0, when it passed or has not run).
    long verifyResult() const;
    // SSL_get_error's kind of the last failed read or write.
    int lastErrorKind() const { return m_lastErrorKind; }

private:
    void fail(const char* step);

    ssl_ctx_st* m_context = nullptr;
    ssl_st* m_session = nullptr;
    std::string m_failureText;
    int m_lastErrorKind = 0;
};

} // namespace platform::net

/*
 * Runs a TLS client over a descriptor that the caller has connected and keeps. The order is begin,
 * then handshake until it stops answering Pending, then read and write, then end. OpenSSL's
 * results are turned into socket conventions, with EAGAIN for "try again later", so callers can
 * treat the session much like a plain socket. Failures in begin and handshake leave their reason
 * in m_failureText, while failed reads and writes leave only errno and m_lastErrorKind. The
 * descriptor must stay open until end has run, because the closing alert is written to it.
 */
#include "platform/net/TlsClientSession.h"

#include "platform/net/SocketCore.h"
#include "platform/net/TrustAnchors.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace platform::net {

namespace {

// The socket BIO writes with write(), which raises SIGPIPE when the peer has gone. This one is the same BIO
// but for its writes, which go through send with MSG_NOSIGNAL, so the process never has to ignore the signal.
int WriteWithoutSignal(BIO* bio, const char* data, int length) {
    const ssize_t sent =
        ::send(static_cast<int>(BIO_get_fd(bio, nullptr)), data, static_cast<size_t>(length), MSG_NOSIGNAL);
    BIO_clear_retry_flags(bio);
    // The retry flag makes SSL_get_error answer WANT_WRITE for a full send buffer; without it the
    // session would treat a short wait as a fatal error.
    if (sent < 0 && BIO_sock_should_retry(-1) != 0) {
        BIO_set_retry_write(bio);
    }
    return static_cast<int>(sent);
}

int PutsWithoutSignal(BIO* bio, const char* text) {
    return WriteWithoutSignal(bio, text, static_cast<int>(std::strlen(text)));
}

// Built once, on first use, and kept for the life of the process, since BIOs refer to their method
// table. Everything but write and puts is borrowed from OpenSSL's socket BIO, including the
// control function that BIO_set_fd and BIO_get_fd rely on.
const BIO_METHOD* SocketWithoutSignal() {
    static BIO_METHOD* const method = [] {
        const BIO_METHOD* socket = BIO_s_socket();
        BIO_METHOD* made =
            BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "socket, no SIGPIPE");
        if (made == nullptr) {
            return made;
        }
        BIO_meth_set_write(made, WriteWithoutSignal);
        BIO_meth_set_puts(made, PutsWithoutSignal);
        BIO_meth_set_read(made, BIO_meth_get_read(socket));
        BIO_meth_set_ctrl(made, BIO_meth_get_ctrl(socket));
        BIO_meth_set_create(made, BIO_meth_get_create(socket));
        BIO_meth_set_destroy(made, BIO_meth_get_destroy(socket));
        return made;
    }();
    return method;
}

} // namespace

TlsClientSession::~TlsClientSession() {
    end();
}

// Builds a text such as "SSL_connect: <OpenSSL error> (certificate: <reason>)". The oldest queued
// error is the one reported; the rest are dropped so that they cannot be blamed on a later call.
// Steps that fail before the session exists have no certificate part.
void TlsClientSession::fail(const char* step) {
    m_failureText = step;
    const unsigned long error = ERR_get_error();
    if (error != 0) {
        char text[256] = {};
        ERR_error_string_n(error, text, sizeof text);
        m_failureText += ": ";
        m_failureText += text;
    }
    ERR_clear_error();
    if (m_session != nullptr) {
        const long verify = SSL_get_verify_result(m_session);
        if (verify != X509_V_OK) {
            m_failureText += " (certificate: ";
            m_failureText += X509_verify_cert_error_string(verify);
            m_failureText += ")";
        }
    }
}

bool TlsClientSession::begin(int descriptor, const std::string& hostName) {
    // Frees what an earlier begin left, so one object can serve several connections in turn.
    end();
    m_failureText.clear();
    m_context = SSL_CTX_new(TLS_client_method());
    if (m_context == nullptr) {
        fail("SSL_CTX_new");
        return false;
    }
    SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
    // Without this a client completes the handshake even when the certificate check fails.
    SSL_CTX_set_verify(m_context, SSL_VERIFY_PEER, nullptr);
    // A server that closes without the closing alert (as many HTTP servers do) ends the reply like a
    // plain close; the reply's own framing tells a cut body.
    SSL_CTX_set_options(m_context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    const std::string anchors = TrustAnchorFile();
    // There is no fallback to the system's store: an unset path refuses the connection here.
    if (anchors.empty()) {
        fail("no trust anchors");
        return false;
    }
    if (SSL_CTX_load_verify_locations(m_context, anchors.c_str(), nullptr) != 1) {
        fail("trust anchors");
        return false;
    }
    m_session = SSL_new(m_context);
    if (m_session == nullptr) {
        fail("SSL_new");
        return false;
    }
    // Partial writes let write return fewer bytes than asked, as send does. The moving buffer mode
    // lets a caller repeat an unfinished write from another address, for instance after its buffer
    // grew; OpenSSL otherwise rejects that as a bad retry.
    SSL_set_mode(m_session, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    BIO* const link = SocketWithoutSignal() != nullptr ? BIO_new(SocketWithoutSignal()) : nullptr;
    if (link == nullptr) {
        fail("socket BIO");
        return false;
    }
    // BIO_NOCLOSE leaves closing the descriptor to the caller when the session is freed.
    BIO_set_fd(link, descriptor, BIO_NOCLOSE);
    // The session takes over the BIO, used here for both directions, and SSL_free releases it.
    SSL_set_bio(m_session, link, link);
    in_addr dotted{};
    // A dotted target is matched against the certificate's IP addresses and sends no SNI, which is
    // defined for host names only.
    const bool isAddress = ParseDottedAddress(hostName.c_str(), dotted);
    const bool named = isAddress ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_session), hostName.c_str()) == 1
                                 : SSL_set1_host(m_session, hostName.c_str()) == 1 &&
                                       SSL_set_tlsext_host_name(m_session, hostName.c_str()) == 1;
    // The empty name needs its own test because SSL_set1_host accepts it and then checks no name
    // at all.
    if (hostName.empty() || !named) {
        fail("host name");
        return false;
    }
    return true;
}

TlsClientSession::Progress TlsClientSession::handshake() {
    if (m_session == nullptr) {
        return Progress::Failed;
    }
    const int result = SSL_connect(m_session);
    if (result == 1) {
        return Progress::Done;
    }
    const int kind = SSL_get_error(m_session, result);
    // The handshake may wait to read or to write; in both cases the caller calls again later and
    // OpenSSL resumes where it stopped.
    if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) {
        return Progress::Pending;
    }
    fail("SSL_connect");
    return Progress::Failed;
}

int TlsClientSession::write(const void* data, int length) {
    if (m_session == nullptr) {
        errno = ENOTCONN;
        return -1;
    }
    const int result = SSL_write(m_session, data, length);
    if (result > 0) {
        return result;
    }
    // SSL_get_error looks at the error queue, so the queue is cleared only afterwards, and then so
    // that old entries do not distort the next call. errno is set last, after the library calls
    // that could change it.
    m_lastErrorKind = SSL_get_error(m_session, result);
    ERR_clear_error();
    errno = (m_lastErrorKind == SSL_ERROR_WANT_READ || m_lastErrorKind == SSL_ERROR_WANT_WRITE) ? EAGAIN : EIO;
    return -1;
}

int TlsClientSession::read(void* buffer, int size) {
    if (m_session == nullptr) {
        errno = ENOTCONN;
        return -1;
    }
    const int result = SSL_read(m_session, buffer, size);
    if (result > 0) {
        return result;
    }
    m_lastErrorKind = SSL_get_error(m_session, result);
    ERR_clear_error();
    // The peer closed the stream; with the option set in begin, a close without the alert arrives
    // here too.
    if (m_lastErrorKind == SSL_ERROR_ZERO_RETURN) {
        return 0;
    }
    if (m_lastErrorKind == SSL_ERROR_WANT_READ || m_lastErrorKind == SSL_ERROR_WANT_WRITE) {
        errno = EAGAIN;
        return -1;
    }
    errno = EIO;
    return -1;
}

bool TlsClientSession::hasPendingBytes() const {
    // Decrypted bytes have already left the socket, so polling the descriptor does not show them.
    // Check this before waiting for more input.
    return m_session != nullptr && SSL_pending(m_session) > 0;
}

long TlsClientSession::verifyResult() const {
    return m_session == nullptr ? X509_V_OK : SSL_get_verify_result(m_session);
}

// May be called repeatedly, as begin and the destructor do. m_failureText is kept, so the reason
// can still be read afterwards.
void TlsClientSession::end() {
    if (m_session != nullptr) {
        SSL_shutdown(m_session);
        SSL_free(m_session);
        m_session = nullptr;
    }
    if (m_context != nullptr) {
        SSL_CTX_free(m_context);
        m_context = nullptr;
    }
    // SSL_shutdown can queue an error, for example when the handshake never finished.
    ERR_clear_error();
}

} // namespace platform::net

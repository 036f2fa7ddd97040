/*
 * Drives a TCP connection, plain or over TLS, by repeated polling. CreateSocket clears the
 * per-socket state and the TLS choice, then each Connect call advances the TCP connect first and,
 * with m_useSSL at 1, the handshake in ConnectBySSL. SendData and RecvData take the TLS session or
 * the bare socket by that same flag. Connect answers 0 both while waiting and after a failure; a
 * TLS failure is recorded in the socket's connect state, which tells the two apart.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/BKXTcpConnect.h"

#include "BKOnline/BKBaseLib/src/BaseLib/BKApi.h"
#include "BKOnline/BKBaseLib/src/BaseLib/ConfigurationComponent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "platform/net/SocketCore.h"
#include "platform/net/TrustAnchors.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace BKBaseLib {

BKXTcpConnect::BKXTcpConnect(const char* host, int port) : BKXConnect(host, port) {
    m_sock = BKXSockImpFactory::GetSockImp();
}

BKXTcpConnect::~BKXTcpConnect() {
    if (m_tls != nullptr) {
        m_tls->end();
    }
}

// Null is ignored because the other methods use m_sock without testing it.
void BKXTcpConnect::SetSockImp(std::unique_ptr<BKXSockImp> sock) {
    if (sock != nullptr) {
        m_sock = std::move(sock);
    }
}

int BKXTcpConnect::CreateSocket() {
    if (!m_sock->CreateSocket(BKXSockImp::kTypeTcp)) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "error");
        return 0;
    }
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "Success");
    // TLS is switched off here, so m_useSSL has to be set to 1 after this call and before the
    // first Connect that should use it.
    m_useSSL = 0;
    m_tls.reset();
    m_certificateRejected = false;
    m_connectStarted = false;
    m_caLoaded = false;
    m_sock->ResetConnectState();
    return 1;
}

void BKXTcpConnect::CloseSocket() {
    m_connectStarted = false;
    // The session runs on the socket's descriptor, so it is ended before the base class closes the
    // socket. m_certificateRejected is left alone, which keeps a refused server reported as failed
    // after the close.
    if (m_tls != nullptr) {
        m_tls->end();
        m_tls.reset();
    }
    m_caLoaded = false;
    BKXConnect::CloseSocket();
}

int32_t BKXTcpConnect::GetNonBlockConnectState() const {
    return m_certificateRejected ? BKXSockImp::kFailed : BKXConnect::GetNonBlockConnectState();
}

int BKXTcpConnect::Connect() {
    if (!m_hasHost || m_port == 0) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "server name(%s) or port(%d) error", m_hasHost ? m_host.c_str() : "(null)",
               m_port);
        return 0;
    }
    // ConnectByName answers true only once, in the poll that completes the connect, so the result
    // is latched. Without the latch, the polls that step the handshake would call it again and
    // never get past this point.
    if (!m_connectStarted) {
        m_connectStarted = m_sock->ConnectByName(m_host.c_str(), m_port);
        if (!m_connectStarted) {
            return 0;
        }
    }
    if (m_useSSL != 1) {
        return 1;
    }
    if (m_certificateRejected) {
        return 0;
    }
    return ConnectBySSL();
}

// Tests only that the trust anchor file can be opened; its content is not parsed here. A failure
// is not remembered, so the next call tries again.
int BKXTcpConnect::LoadCAFromBuffer() {
    if (m_caLoaded) {
        return 1;
    }
    const std::string path = platform::net::TrustAnchorFile();
    if (path.empty()) {
        BK_LOG(Log::BKONLINE_LOG_WARNING, "Load CA failed: no trust anchors set");
        return 0;
    }
    if (!std::ifstream(path).good()) {
        BK_LOG(Log::BKONLINE_LOG_WARNING, "Load CA failed:%s", path.c_str());
        return 0;
    }
    m_caLoaded = true;
    ++m_caLoadCount;
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "Load CA success:%s", path.c_str());
    return 1;
}

void BKXTcpConnect::RefuseTls(const char* reason) {
    BK_LOG(Log::BKONLINE_LOG_ERROR, "%s", reason);
    m_sock->MarkConnectFailed();
}

int BKXTcpConnect::ConnectBySSL() {
    if (m_tls == nullptr) {
        // The anchors are tested before a session exists, so a missing file fails the connect
        // without starting a handshake.
        if (LoadCAFromBuffer() == 0) {
            RefuseTls(" SSL_CTX_new error: trust anchors unreadable\n");
            return 0;
        }
        m_tls = std::make_unique<platform::net::TlsClientSession>();
        // The handshake is stepped on a non-blocking descriptor, each poll taking what has arrived.
        if (!platform::net::SetSocketNonBlocking(m_sock->descriptor(), true) ||
            !m_tls->begin(m_sock->descriptor(), m_host)) {
            // The failure text belongs to the session and has to be read before the reset frees
            // it.
            BK_LOG(Log::BKONLINE_LOG_ERROR, " SSL_new error:%s\n", m_tls->failureText().c_str());
            m_tls.reset();
            m_sock->MarkConnectFailed();
            return 0;
        }
        // The clock starts once the session has begun, so time spent on the name look-up and TCP
        // connect does not count against the handshake. Later polls skip this block and keep the
        // same start.
        m_handshakeStart = BK_API_TIME_MS();
    }
    switch (m_tls->handshake()) {
    case platform::net::TlsClientSession::Progress::Pending:
        // The limit is exclusive: at 30000 ms elapsed the handshake may still go on, at 30001 ms
        // it is refused.
        if (BK_API_TIME_MS() - m_handshakeStart > kHandshakeTimeoutMs) {
            RefuseTls(" timeout\n");
        }
        return 0;
    case platform::net::TlsClientSession::Progress::Failed:
        // A non-zero verify result means the certificate was refused, which sets the lasting flag;
        // other handshake failures mark only the socket's connect state.
        if (m_tls->verifyResult() != 0) {
            BK_LOG(Log::BKONLINE_LOG_WARNING, "CSSLSocket::ConnectBySSL connect error, please modify CA file");
            if (sConfiguration().GetVerifyCert() != 1) {
                // The switch once let such a server through; it is refused all the same.
                BK_LOG(Log::BKONLINE_LOG_WARNING, "Cert info:\n%s\n", m_tls->failureText().c_str());
            }
            m_certificateRejected = true;
        } else {
            BK_LOG(Log::BKONLINE_LOG_ERROR, " connect failed socketerror:%d\n", m_sock->GetLastError());
        }
        m_sock->MarkConnectFailed();
        return 0;
    case platform::net::TlsClientSession::Progress::Done:
        break;
    }
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, " connect successed\n");
    return 1;
}

// Sends what is left of the pending data and answers the byte count, -2 when the socket would
// block or -1 on failure. After -2 the pending data stays as it was, so the same call can be
// repeated; after -1 it is dropped.
int BKXTcpConnect::SendData() {
    // With 100 bytes in total and 40 remaining, the send resumes at offset 60; if 30 go out, 10
    // remain and the next call starts at 90.
    const size_t offset = static_cast<size_t>(m_sendTotal - m_sendRemaining);
    const int sent = m_useSSL == 1 && m_tls != nullptr ? m_tls->write(m_send.data() + offset, m_sendRemaining)
                                                       : m_sock->Send(m_send.data() + offset, m_sendRemaining);
    if (sent < 1) {
        const int error = m_useSSL == 1 ? errno : m_sock->GetLastError();
        if (error == EAGAIN || error == EWOULDBLOCK) {
            BK_LOG(Log::BKONLINE_LOG_ERROR, "got EAGAIN form [%s:%d]", m_host.c_str(), m_port);
            return -2;
        }
        BK_LOG(Log::BKONLINE_LOG_ERROR, " failed [%s] [%s:%d]", std::strerror(error), m_host.c_str(), m_port);
        DropPendingSend();
        return -1;
    }
    m_lastSendTime = BK_API_TIME_MS();
    m_sendRemaining = static_cast<uint16_t>(m_sendRemaining - sent);
    if (m_sendRemaining == 0) {
        BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "Send Complete");
        DropPendingSend();
    } else {
        BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "Sending...");
        m_sendComplete = false;
    }
    return sent;
}

// Answers the byte count, 0 when the peer has closed, -2 when nothing has arrived yet or -1 on
// failure. On success data points into m_receive, which the next call overwrites, so the bytes
// must be used or copied before then.
int BKXTcpConnect::RecvData(const char*& data) {
    data = nullptr;
    std::fill(m_receive.begin(), m_receive.end(), '\0');
    const int size = static_cast<int>(kReceiveBytes);
    const int got = m_useSSL == 1 && m_tls != nullptr ? m_tls->read(m_receive.data(), size)
                                                      : m_sock->Recv(m_receive.data(), size, 0);
    if (got == 0) {
        BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "half close.");
        return 0;
    }
    if (got < 0) {
        const int error = m_useSSL == 1 ? errno : m_sock->GetLastError();
        if (error == EAGAIN || error == EWOULDBLOCK) {
            return -2;
        }
        BK_LOG(Log::BKONLINE_LOG_ERROR, "error");
        return -1;
    }
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "Received [%d] bytes.", got);
    data = m_receive.data();
    return got;
}

} // namespace BKBaseLib

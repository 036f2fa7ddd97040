/*
 * Runs a TLS session over an inner CIPhoneSocket that owns the descriptor. The connect calls are
 * repeated until they return 1: they first finish the TCP connect, then step the handshake in
 * ConnectBySSL. ConnectTransportByName stops after TCP, so that other traffic can pass before the
 * caller starts the handshake with ConnectBySSL. A TLS failure sticks until CreateSocket clears
 * it.
 */
#include "BKXPlayer/src/Online/CSSLSocket.h"

#include "BKXPlayer/src/Online/XPApi.h"
#include "platform/net/SocketCore.h"

#include <cerrno>

namespace {

constexpr int kPlainWebPort = 80;
constexpr int kSecureWebPort = 443;

} // namespace

// Port 80 is replaced by 443. The base is built before m_inner, so the inner socket already
// receives the corrected m_port.
CSSLSocket::CSSLSocket(const char* serverName, int port, BKXPlayerSocketObserver* observer)
    : BKXPlayerSocket(serverName, port == kPlainWebPort ? kSecureWebPort : port, observer),
      m_inner(std::make_unique<CIPhoneSocket>(serverName, m_port, observer)) {}

CSSLSocket::~CSSLSocket() {
    CloseSocket();
}

void CSSLSocket::Start() {
    BKXPlayerSocket::Start();
    m_inner->Start();
}

bool CSSLSocket::HasError() const {
    return m_failed || m_inner->HasError();
}

int CSSLSocket::CreateSocket() {
    CloseSocket();
    m_failed = false;
    m_connected = false;
    m_connectPhase = kPhaseNone;
    const int created = m_inner->CreateSocket();
    // A copy for reading only: the inner socket closes the descriptor, and CloseSocket here merely
    // resets the copy to -1.
    m_descriptor = m_inner->descriptor();
    return created;
}

// Leaves the TCP connection open and m_connected set; closing is up to the caller.
void CSSLSocket::Fail() {
    m_failed = true;
    m_connectPhase = kPhaseFailed;
    m_handshaking = false;
    m_session.end();
}

// The inner socket reports 1 just once, so m_connected keeps it and callers pass 1 from then on.
// The handshake begins in the same call that completes TCP.
int CSSLSocket::AfterTcpConnect(int tcpResult) {
    if (!m_connected) {
        m_connected = tcpResult == 1;
        if (!m_connected) {
            m_connectPhase = m_inner->HasError() ? kPhaseFailed : kPhaseConnecting;
            return 0;
        }
    }
    // Fail clears m_handshaking, so without this check the next call would begin a second
    // handshake on the same connection.
    if (m_failed) {
        return 0;
    }
    return ConnectBySSL();
}

int CSSLSocket::Connect() {
    // The inner socket resolves through the shared cache, where this socket's look-up left the name.
    return AfterTcpConnect(m_connected ? 1 : m_inner->ConnectByName(m_serverName.c_str(), m_port));
}

int CSSLSocket::ConnectByName(const char* name, int port) {
    if (name != nullptr && m_serverName != name) {
        m_serverName = name;
    }
    if (port != 0) {
        m_port = port;
    }
    return AfterTcpConnect(m_connected ? 1 : m_inner->ConnectByName(m_serverName.c_str(), m_port));
}

// Leaves m_serverName alone: when the name given here is a proxy's, the session still begins with
// the real server's name.
int CSSLSocket::ConnectTransportByName(const char* name, int port) {
    if (!m_connected) {
        m_connected = m_inner->ConnectByName(name, port) == 1;
        m_connectPhase = m_inner->connectPhase();
    }
    return m_connected ? 1 : 0;
}

int CSSLSocket::ConnectTo(const char* address, int port) {
    // The address also becomes the name the session begins with, and it is fixed once TCP is
    // connected.
    if (!m_connected && address != nullptr) {
        m_serverName = address;
    }
    return AfterTcpConnect(m_connected ? 1 : m_inner->ConnectTo(address, port));
}

int CSSLSocket::ConnectBySSL() {
    if (m_secured) {
        return 1;
    }
    if (!m_handshaking) {
        // The session steps its handshake on a non-blocking descriptor, and keeps it so for its reads.
        if (!platform::net::SetSocketNonBlocking(m_inner->descriptor(), true) ||
            !m_session.begin(m_inner->descriptor(), m_serverName)) {
            XP_API_LOG("CSSLSocket::ConnectBySSL set-up error:%s\n", m_session.failureText().c_str());
            Fail();
            return 0;
        }
        m_handshaking = true;
        // The handshake has its own clock, apart from the time the TCP connect took.
        m_handshakeStart = XP_API_GET_TIME_MS();
        m_connectPhase = kPhaseConnecting;
    }
    switch (m_session.handshake()) {
    case platform::net::TlsClientSession::Progress::Done:
        m_handshaking = false;
        m_secured = true;
        m_connectPhase = kPhaseConnected;
        XP_API_LOG("CSSLSocket::ConnectBySSL connect success\n");
        return 1;
    case platform::net::TlsClientSession::Progress::Failed:
        // A refused certificate is refused whatever the settings say: one line tells why.
        XP_API_LOG("CSSLSocket::ConnectBySSL connect failed:%s\n", m_session.failureText().c_str());
        Fail();
        return 0;
    case platform::net::TlsClientSession::Progress::Pending:
        break;
    }
    // Checked after the step, so a handshake that completes in this very call counts even when the
    // limit has passed.
    if (XP_API_GET_TIME_MS() - m_handshakeStart >= kHandshakeTimeoutMs) {
        XP_API_LOG("CSSLSocket::ConnectBySSL timeout\n");
        Fail();
    }
    return 0;
}

// The session ends before the inner socket closes the descriptor it works on. m_failed is kept, so
// HasError still reports a TLS failure after the close.
int CSSLSocket::CloseSocket() {
    m_connected = false;
    m_handshaking = false;
    m_secured = false;
    m_session.end();
    const int result = m_inner->CloseSocket();
    m_descriptor = -1;
    return result;
}

int CSSLSocket::Select(int mode) {
    // Bytes the session already took off the descriptor are invisible to a poll; without this
    // check a reader could wait for data that is already here.
    if (mode == 0 && m_session.hasPendingBytes()) {
        return 1;
    }
    return m_inner->Select(mode);
}

int CSSLSocket::Send(const char* data, int length) {
    if (length > kMaxPacketSize) {
        XP_API_LOG("CSSLSocket( %d )::Send() size is biger than  ONLINE_MAX_PACKET_SIZE:%d\n", m_inner->descriptor(),
                   kMaxPacketSize);
    }
    const int written = m_session.write(data, length);
    // The lengths only: request bodies carry the player's credentials.
    XP_API_LOG("CSSLSocket( %d )::Send() [time:%lld]\n[len:%d] sent:%d\n", m_inner->descriptor(),
               static_cast<long long>(XP_API_GET_TIME_MS()), length, written);
    return written;
}

int CSSLSocket::Recv(char* buffer, int size) {
    const int result = m_session.read(buffer, size);
    // The descriptor is non-blocking, so -1 with EAGAIN only means nothing to read yet and isn't
    // logged. Errno must be tested right after the read, before another call can change it.
    if (result < 0 && errno != EAGAIN) {
        XP_API_LOG("CSSLSocket::Recv() error [%d]\n", m_session.lastErrorKind());
    }
    return result;
}

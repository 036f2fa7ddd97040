/*
 * Gives the layers above one connection, plain or TLS, that runs either straight to the server or
 * through an HTTP proxy's CONNECT tunnel. Start opens the socket, then ConnectStep is called
 * repeatedly until it returns non-zero; after that Send and Recv carry the traffic. With a proxy,
 * each step connects, sends a tunnel request or reads a reply, and the reply decides through
 * m_tunnelState and m_authScheme what the next request carries. Bytes exchanged with the proxy are
 * in the clear even on a TLS socket, because the handshake is with the server and has to wait for
 * the tunnel.
 */
#include "BKXPlayer/src/Online/BKXProxy.h"

#include "BKXPlayer/src/Online/Base64.h"
#include "BKXPlayer/src/Online/CSSLSocket.h"
#include "BKXPlayer/src/Online/NtlmMessage.h"
#include "BKXPlayer/src/Online/ProxySettings.h"
#include "BKXPlayer/src/Online/SocketFactory.h"
#include "BKXPlayer/src/Online/XPApi.h"
#include "BKXPlayer/src/Online/Xhttp.h"

#include <openssl/crypto.h>

#include <cerrno>
#include <cstring>
#include <string_view>

BKXProxy::BKXProxy(const char* host, int port, BKXPlayerSocketObserver* observer, bool secure)
    : m_host(host == nullptr ? "" : host), m_port(port), m_socket(CreateSocket(host, port, observer, secure)),
      m_observer(observer) {
    if (secure) {
        // m_tls is a second view of the object m_socket owns, not an owner. The cast relies on
        // CreateSocket making a CSSLSocket whenever secure is set.
        m_tls = static_cast<CSSLSocket*>(m_socket.get());
    }
}

BKXProxy::~BKXProxy() {
    Close();
}

int BKXProxy::Start() {
    // Closing first lets Start also serve as a redial on an object that was already in use.
    m_socket->CloseSocket();
    m_socket->Start();
    if (m_socket->CreateSocket() == 0) {
        XP_API_LOG("BKXProxy::Start{ CreateSocket error!\n}\n");
    }
    m_peerClosed = false;
    m_receivedCount = 0;
    m_drainRemaining = 0;
    if (ProxySettings::Instance().useProxy) {
        m_phase = kPhaseConnecting;
        m_awaitingResponse = false;
    }
    return 0;
}

// With a proxy the arguments are not used: the connection goes to the address in ProxySettings,
// and the tunnel request names m_host and m_port.
int BKXProxy::ConnectStep(const char* host, int port) {
    if (!ProxySettings::Instance().useProxy) {
        return m_socket->ConnectByName(host, port);
    }
    return ConnectThroughProxy();
}

// Does a single step per call and returns 0 while there is more to do. Even the call that sees the
// tunnel established returns 0; the ready phase answers on a later call.
int BKXProxy::ConnectThroughProxy() {
    const ProxySettings& settings = ProxySettings::Instance();
    switch (m_phase) {
    case kPhaseReady:
        // A TLS connection shakes hands with the server through the tunnel.
        return m_tls == nullptr || m_tls->secured() ? 1 : m_tls->ConnectBySSL();
    case kPhaseConnecting: {
        // A TLS socket connects its transport alone here, since a handshake at this point would be
        // with the proxy instead of the server.
        const int connected = m_tls != nullptr ? m_tls->ConnectTransportByName(settings.host.c_str(), settings.port)
                                               : m_socket->ConnectByName(settings.host.c_str(), settings.port);
        if (connected != 0) {
            m_phase = kPhaseNegotiating;
        } else if (m_socket->HasError() || m_socket->connectPhase() >= BKXPlayerSocket::kPhaseConnected) {
            // Puts the socket's connect phase back to its start, so that the next call can try the
            // proxy again.
            m_socket->SetConnectPhase(BKXPlayerSocket::kPhaseNone);
        }
        return 0;
    }
    case kPhaseNegotiating:
        // The flag makes requests and replies alternate: nothing new is sent until the last reply
        // has been parsed with a result of 1.
        if (!m_awaitingResponse) {
            if (SendHttpTunnelRequest() != 0) {
                m_awaitingResponse = true;
            }
        } else if (RecvTunnelResponse() && ParseHttpTunnelRequest() >= 1) {
            m_awaitingResponse = false;
        }
        if (m_tunnelState == kTunnelEstablished) {
            m_phase = kPhaseReady;
            XP_API_LOG("Connecting to proxy successfully!\n");
        }
        return 0;
    default:
        return 0;
    }
}

// Returns the bytes written, 0 when the request goes out without the header, or a negative value
// that makes SendHttpTunnelRequest give up the request.
int BKXProxy::WriteAuthorization(char* at, int capacity) {
    const ProxySettings& settings = ProxySettings::Instance();
    char value[kAuthorizationBytes] = {};
    int written = 0;
    if (m_authScheme == kAuthNtlm) {
        if (m_tunnelState == kTunnelNegotiate) {
            // NTLM takes two rounds: message 1 opens the negotiation, and message 3 answers the
            // challenge that ParseHttpTunnelRequest stored in m_serverChallenge.
            if (NtlmBuildMessage(value, sizeof value, 1, ntlm::kNegotiateFlags, nullptr, nullptr, nullptr) < 0) {
                return 0;
            }
        } else if (m_tunnelState == kTunnelChallenged) {
            if (NtlmBuildMessage(value, sizeof value, 3, ntlm::kAuthenticateFlags, settings.userName.c_str(),
                                 settings.password.c_str(), m_serverChallenge) < 0) {
                return -1;
            }
        } else {
            return 0;
        }
        written = Xhttp::HttpWriteHeader(at, capacity, "Proxy-Authorization", value);
    } else if (m_authScheme == kAuthBasic) {
        std::string credentials = settings.userName + ":" + settings.password;
        std::string encoded = Base64Encode(credentials);
        // Base64 can be reversed, so the encoded form is wiped below as well as the plain one.
        OPENSSL_cleanse(credentials.data(), credentials.size());
        // The strict comparison leaves a zero byte from the initialiser as terminator. For "ab:c"
        // the encoding has 8 characters, so 14 bytes are used.
        if (6 + encoded.size() < sizeof value) {
            std::memcpy(value, "Basic ", 6);
            std::memcpy(value + 6, encoded.data(), encoded.size());
            written = Xhttp::HttpWriteHeader(at, capacity, "Proxy-Authorization", value);
        } else {
            written = -1;
        }
        OPENSSL_cleanse(encoded.data(), encoded.size());
    }
    OPENSSL_cleanse(value, sizeof value);
    return written;
}

int BKXProxy::SendHttpTunnelRequest() {
    std::memset(m_sendBuffer, 0, sizeof m_sendBuffer);
    // Room for the longest dotted IPv4 address, 15 characters, and its terminator.
    char address[16] = {};
    if (m_socket->GetHostAddress(address, m_host.c_str()) == 0) {
        XP_API_LOG("BKXProxy::SendHttpTunnelRequest error: can't translate serverName to ip");
        return 0;
    }
    int used = 0;
    // Adds up the length and turns a negative result into false, so the chain below stops at the
    // first part that fails. The order matters because each part is written at the offset the
    // earlier ones reached.
    const auto append = [&used](int written) {
        if (written < 0) {
            return false;
        }
        used += written;
        return true;
    };
    const bool written =
        append(Xhttp::HttpWriteMethod(m_sendBuffer, kBufferBytes, address, m_port, Xhttp::kMethodConnect, 1, 1)) &&
        append(Xhttp::HttpWriteHeader(m_sendBuffer + used, kBufferBytes - used, "Proxy-Connection", "Keep-Alive")) &&
        append(WriteAuthorization(m_sendBuffer + used, kBufferBytes - used)) &&
        append(Xhttp::HttpWriteLineEnd(m_sendBuffer + used, kBufferBytes - used));
    int sent = 0;
    if (written) {
        sent = TunnelSend(m_sendBuffer, used);
    }
    // The request may carry credentials: nothing of it stays behind.
    OPENSSL_cleanse(m_sendBuffer, sizeof m_sendBuffer);
    return written && sent != 0 ? 1 : 0;
}

// Uses the socket's clear-text calls when it is a TLS one, since the tunnel request has to reach
// the proxy unencrypted.
int BKXProxy::TunnelSend(const char* data, int length) {
    const int ready = m_tls != nullptr ? m_tls->SelectClear(1) : m_socket->Select(1);
    if (ready <= 0) {
        return -1;
    }
    return m_tls != nullptr ? m_tls->SendClear(data, length) : m_socket->Send(data, length);
}

int BKXProxy::TunnelRecv(char* buffer, int size) {
    const int ready = m_tls != nullptr ? m_tls->SelectClear(0) : m_socket->Select(0);
    if (ready <= 0) {
        return -1;
    }
    const int got = m_tls != nullptr ? m_tls->RecvClear(buffer, size) : m_socket->Recv(buffer, size);
    // Zero means the peer closed the connection. EAGAIN and EWOULDBLOCK mean there is no data yet
    // and leave the connection usable; other errors count as closed.
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        m_peerClosed = true;
    }
    return got;
}

// Returns true when new reply bytes were added to m_receiveBuffer, which does not yet mean that
// the header is complete.
bool BKXProxy::RecvTunnelResponse() {
    // What remains of the previous reply's body is thrown away first; otherwise it would be taken
    // for the start of the next header. This branch returns false even when it drops the last
    // byte, so the next reply is read on a later call.
    if (m_drainRemaining > 0) {
        char scratch[kBufferBytes];
        const int want = m_drainRemaining < kBufferBytes ? static_cast<int>(m_drainRemaining) : kBufferBytes;
        const int got = TunnelRecv(scratch, want);
        if (got > 0) {
            m_drainRemaining -= got;
        }
        return false;
    }
    // One byte is kept back for the terminator written after each read.
    const int room = kBufferBytes - 1 - m_receivedCount;
    if (room <= 0) {
        XP_API_LOG("BKXProxy::RecvTunnelResponse error: the proxy's reply header is too large\n");
        // HasError reports this flag, so an oversized header ends the attempt instead of waiting
        // for space that never comes.
        m_peerClosed = true;
        return false;
    }
    const int got = TunnelRecv(m_receiveBuffer + m_receivedCount, room);
    if (got <= 0) {
        return false;
    }
    m_receivedCount += got;
    m_receiveBuffer[m_receivedCount] = '\0';
    return true;
}

void BKXProxy::Restart() {
    Close();
    Start();
}

// Returns 0 while the blank line ending the header has not arrived, 1 when the reply was handled
// and -1 on failure. With 0 the bytes stay in the buffer and the next read adds to them.
int BKXProxy::ParseHttpTunnelRequest() {
    const std::string_view received(m_receiveBuffer, static_cast<size_t>(m_receivedCount));
    if (received.find("\r\n\r\n") == std::string_view::npos) {
        return 0;
    }
    XP_API_LOG("ParseHttpTunnelRequest{\n");
    int major = 0;
    int minor = 0;
    int status = 0;
    std::string reason;
    Xhttp::HeaderMap headers;
    long long contentLength = 0;
    std::string body;
    const int headerLength = Xhttp::HttpParseResponse(m_receiveBuffer, m_receivedCount, major, minor, status, reason,
                                                      headers, contentLength, body);
    // The buffered bytes are used up here; body bytes still to come are counted in
    // m_drainRemaining. With a content length of 300 and 120 bytes already read, 180 are dropped
    // later.
    m_receivedCount = 0;
    if (headerLength < 0 || contentLength < 0) {
        XP_API_LOG("ParseHttpTunnelRequest}\n");
        return -1;
    }
    XP_API_LOG(" statusMessage:%s\n", reason.c_str());
    m_contentLength = static_cast<int32_t>(contentLength);
    // The rest of the reply's body is read and dropped before the next reply.
    m_drainRemaining = contentLength > static_cast<long long>(body.size())
                           ? contentLength - static_cast<long long>(body.size())
                           : 0;

    int result = 1;
    // Worked out before the state changes below: it means this reply answers a request that
    // already carried credentials. Another refusal is then final, which keeps wrong credentials
    // from being sent in a loop.
    const bool answeredAuthentication =
        m_tunnelState == kTunnelChallenged || (m_authScheme == kAuthBasic && status == 407);
    if (status == 200) {
        m_tunnelState = kTunnelEstablished;
    } else if (answeredAuthentication) {
        XP_API_LOG("Proxy authenticate failed!\nPlease check your user name or password!\n");
        result = -1;
    }
    const auto connection = headers.find(std::string_view("Connection"));
    // A prefix test: the value has to begin with "close" in lower case.
    const bool closing = connection != headers.end() && connection->second.rfind("close", 0) == 0;
    const auto challenge = headers.find(std::string_view("Proxy-Authenticate"));
    if (result == 1 && status != 200 && challenge != headers.end()) {
        const std::string& value = challenge->second;
        // A bare "NTLM" is the offer of the scheme. The later challenge has data after the name,
        // fails this comparison and is decoded in the last branch.
        if (value == "NTLM") {
            m_authScheme = kAuthNtlm;
            m_tunnelState = kTunnelNegotiate;
            XP_API_LOG("received NTLM Nego http request!\n");
        } else if (m_authScheme == kAuthNone && value.find("Basic") != std::string::npos) {
            // Basic is taken up only while no scheme has been chosen. The state goes back to a
            // plain request, and WriteAuthorization adds the credentials because of the scheme.
            m_authScheme = kAuthBasic;
            m_tunnelState = kTunnelRequest;
        } else {
            uint32_t type = 0;
            uint32_t flags = 0;
            if (NtlmParseChallenge(value.c_str(), type, flags, m_serverChallenge) == 1) {
                m_tunnelState = kTunnelChallenged;
                XP_API_LOG("received Challenge http request!\n");
            } else {
                XP_API_LOG("Proxy authenticate failed!\nPlease check your user name or password!\n");
                result = -1;
            }
        }
    }
    // A proxy that drops the connection (a Basic challenge usually does) is dialled again; the request is
    // sent anew with the credentials its answer asked for.
    if (result == 1 && (closing || (m_authScheme == kAuthBasic && m_tunnelState == kTunnelRequest && status == 407))) {
        const int32_t scheme = m_authScheme;
        Restart();
        m_authScheme = scheme;
    }
    XP_API_LOG("ParseHttpTunnelRequest}\n");
    return result;
}

// Traffic after the connection is made goes through the socket's own calls and not the clear-text
// ones the tunnel uses. A socket not ready for writing gives -1.
int BKXProxy::Send(const char* data, int length) {
    if (m_socket->Select(1) <= 0) {
        return -1;
    }
    return m_socket->Send(data, length);
}

// A result of -1 can mean that nothing has arrived yet; HasError tells whether the connection is
// gone.
int BKXProxy::Recv(char* buffer, int size) {
    if (m_socket->Select(0) <= 0) {
        return -1;
    }
    const int got = m_socket->Recv(buffer, size);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        m_peerClosed = true;
    }
    return got;
}

// Resets the tunnel's progress but leaves m_authScheme alone, so a redial after a Basic challenge
// can send the credentials at once. m_peerClosed also stays set until Start clears it.
void BKXProxy::Close() {
    m_awaitingResponse = false;
    m_tunnelState = kTunnelRequest;
    m_phase = kPhaseConnecting;
    m_receivedCount = 0;
    m_drainRemaining = 0;
    if (m_socket != nullptr) {
        m_socket->CloseSocket();
    }
}

int BKXProxy::Select(int mode) {
    return m_socket->Select(mode);
}

bool BKXProxy::IsSelected() const {
    return m_socket->IsSelected();
}

int BKXProxy::GetSendPercentage() const {
    return m_socket->percent();
}

// Also true after the peer has closed, even if the socket itself reports no error.
bool BKXProxy::HasError() const {
    return m_socket == nullptr ? false : m_socket->HasError() || m_peerClosed;
}

void BKXProxy::Stop() {
    m_socket->Stop();
}

void BKXProxy::SetConnectPhase(int32_t phase) {
    m_socket->SetConnectPhase(phase);
}

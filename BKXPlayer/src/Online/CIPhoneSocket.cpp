/*
 * Runs an IPv4 socket whose connect is stepped by repeated calls instead of waiting. A create call
 * opens the descriptor and resets the connect phase; then one of the three connect forms is called
 * again and again until it returns 1. Each form settles the address and port only while the phase
 * is kPhaseNone and leaves the rest to ConnectToAddress, which the phase guides. A failed connect
 * closes the descriptor and parks the phase at kPhaseFailed, so further connect calls return 0
 * until a create call. Stream reads go behind a Select, while datagram reads never wait.
 */
#include "BKXPlayer/src/Online/CIPhoneSocket.h"

#include "BKXPlayer/src/Online/XPApi.h"
#include "platform/net/HostLookup.h"
#include "platform/net/SocketCore.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

CIPhoneSocket::CIPhoneSocket(const char* serverName, int port, BKXPlayerSocketObserver* observer)
    : BKXPlayerSocket(serverName, port, observer) {}

CIPhoneSocket::~CIPhoneSocket() {
    CloseSocket();
}

std::shared_ptr<const HostEntry> CIPhoneSocket::GetHostByName(const char* name) {
    return SockUtility::GetHostByName(name);
}

int CIPhoneSocket::GetHostAddress(char (&out)[16], const char* name) {
    const std::shared_ptr<const HostEntry> entry = GetHostByName(name);
    if (entry == nullptr) {
        return 0;
    }
    platform::net::FormatDottedAddress(entry->address, out);
    return 1;
}

// Closing first keeps a second create call from leaking the earlier descriptor, and clearing the
// phase and the resolve flag lets the next connect call begin afresh. The kind changes only once a
// descriptor is open.
int CIPhoneSocket::CreateKind(int type, int protocol, int kind) {
    CloseSocket();
    m_connectPhase = kPhaseNone;
    m_resolving = false;
    m_descriptor = platform::net::OpenSocket(type, protocol);
    if (m_descriptor < 0) {
        XP_API_LOG("CWin32Socket::CreateSocket() error [%d] \n", GetLastError());
        m_state = kStateError;
        return 0;
    }
    m_kind = kind;
    return 1;
}

int CIPhoneSocket::CreateSocket() {
    return CreateKind(SOCK_STREAM, 0, kKindStream);
}

int CIPhoneSocket::GetLastError() const {
    return platform::net::LastSocketError();
}

int CIPhoneSocket::SetNonBlocking() {
    if (!platform::net::SetSocketNonBlocking(m_descriptor, true)) {
        // The error is logged before CloseSocket, since closing may overwrite errno.
        XP_API_LOG("CIPhoneSocket::SetNonBlocking() err = %d \n", GetLastError());
        CloseSocket();
        m_state = kStateError;
        return 0;
    }
    return 1;
}

// Returns 0, the same value as a connect still under way, so a caller tells the two apart by the
// state or the phase. CloseSocket leaves both untouched, which is why they are set here.
int CIPhoneSocket::FailConnect() {
    CloseSocket();
    m_state = kStateError;
    m_connectPhase = kPhaseFailed;
    return 0;
}

int CIPhoneSocket::ConnectToAddress(const in_addr& address, int port, int64_t limitMs, const char* caller) {
    if (m_connectPhase == kPhaseNone) {
        // The descriptor must be non-blocking before the connect starts, or the call would hold
        // its thread until the peer answers.
        if (SetNonBlocking() == 0) {
            XP_API_LOG("CIPhoneSocket::%s() err : can not set unblock!!!\n", caller);
            return FailConnect();
        }
        if (platform::net::StartConnect(m_descriptor, address, port) != 0) {
            XP_API_LOG("CIPhoneSocket::%s() err = %d \n", caller, GetLastError());
            return FailConnect();
        }
        m_connectPhase = kPhaseConnecting;
        m_connectStart = XP_API_GET_TIME_MS();
        return 0;
    }
    // A finished or failed connect also gives 0: the result 1 comes from one call only, the one
    // that sees the connect complete, and the caller has to remember it.
    if (m_connectPhase != kPhaseConnecting) {
        return 0;
    }
    // A connecting socket turns writable when the attempt ends, whether it succeeded or not, so
    // the pending error has to be read below before the connect counts as made.
    const int ready = Select(1);
    if (ready < 0) {
        return FailConnect();
    }
    if (ready == 0) {
        if (limitMs > 0 && XP_API_GET_TIME_MS() - m_connectStart >= limitMs) {
            XP_API_LOG("CIPhoneSocket::%s() err : time-out \n", caller);
            return FailConnect();
        }
        return 0;
    }
    if (platform::net::PendingSocketError(m_descriptor) != 0) {
        XP_API_LOG("CIPhoneSocket::%s() err : connect refused \n", caller);
        return FailConnect();
    }
    // The connected descriptor is used in blocking mode, always behind a zero-wait Select.
    platform::net::SetSocketNonBlocking(m_descriptor, false);
    m_connectPhase = kPhaseConnected;
    return 1;
}

// Needs m_hostEntry from an earlier look-up and fails at once without it. The address and port are
// copied on the first call, so a later change of the entry does not redirect a connect under way.
int CIPhoneSocket::Connect() {
    if (m_connectPhase == kPhaseNone) {
        if (m_hostEntry == nullptr) {
            return FailConnect();
        }
        m_connectAddress = m_hostEntry->address;
        m_connectPort = m_port;
    }
    return ConnectToAddress(m_connectAddress, m_connectPort, kConnectTimeoutMs, "Connect");
}

int CIPhoneSocket::ConnectByName(const char* name, int port) {
    if (m_connectPhase == kPhaseNone) {
        const std::shared_ptr<const HostEntry> entry = GetHostByName(name);
        // No entry is treated as not resolved yet: the call returns 0 and the next one asks again.
        // The clock starts at the first miss, and only when kResolveTimeoutMs has passed since
        // then does the connect fail.
        if (entry == nullptr) {
            const int64_t now = XP_API_GET_TIME_MS();
            if (!m_resolving) {
                m_resolving = true;
                m_resolveStart = now;
            }
            if (now - m_resolveStart >= kResolveTimeoutMs) {
                XP_API_LOG("CIPhoneSocket::ConnectByName(): GetHostByName() err = %d \n", GetLastError());
                m_resolving = false;
                return FailConnect();
            }
            return 0;
        }
        m_resolving = false;
        m_hostEntry = entry;
        m_connectAddress = entry->address;
        // Port 0 stands for the port given at construction.
        m_connectPort = port != 0 ? port : m_port;
    }
    return ConnectToAddress(m_connectAddress, m_connectPort, kConnectTimeoutMs, "ConnectByName");
}

// Takes a numeric address only and passes a limit of 0, so the attempt lasts until the system
// itself reports success or failure.
int CIPhoneSocket::ConnectTo(const char* address, int port) {
    if (m_connectPhase == kPhaseNone) {
        if (!platform::net::ParseDottedAddress(address, m_connectAddress)) {
            return FailConnect();
        }
        m_connectPort = port;
    }
    return ConnectToAddress(m_connectAddress, m_connectPort, 0, "ConnectTo");
}

// May be called repeatedly, as the descriptor is -1 after the first time. The connect phase stays
// as it was; only a create call resets it.
int CIPhoneSocket::CloseSocket() {
    if (m_descriptor >= 0) {
        XP_API_LOG("CloseSocket() [%d]\n", m_descriptor);
        platform::net::CloseSocketDescriptor(m_descriptor);
        m_descriptor = -1;
    }
    m_selected = false;
    return 1;
}

// Mode 0 asks whether the socket can be read, mode 1 whether it can be written. Another mode or a
// closed socket gives -1 and leaves the remembered result alone.
int CIPhoneSocket::Select(int mode) {
    if ((mode != 0 && mode != 1) || m_descriptor < 0) {
        return -1;
    }
    const int result = platform::net::PollSocket(m_descriptor, mode == 1);
    m_selected = result > 0;
    return result;
}

int CIPhoneSocket::Send(const char* data, int length) {
    return static_cast<int>(platform::net::SendWithoutSignal(m_descriptor, data, static_cast<size_t>(length)));
}

// On a stream, 0 means the peer has closed its side. A connected descriptor is blocking, so a call
// without a successful Select(0) may wait for data.
int CIPhoneSocket::Recv(char* buffer, int size) {
    return static_cast<int>(::recv(m_descriptor, buffer, static_cast<size_t>(size), 0));
}

bool CIPhoneSocket::IsSelected() const {
    return m_selected;
}

std::unique_ptr<BKXPlayerSocket> CIPhoneSocket::Accept() {
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    const int accepted = ::accept4(m_descriptor, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
    if (accepted < 0) {
        return nullptr;
    }
    // The accepted socket has no observer or server name; the caller owns it and its descriptor,
    // which closes with it. SOCK_CLOEXEC keeps that descriptor out of programs started by exec.
    auto socket = std::make_unique<CIPhoneSocket>(nullptr, 0, nullptr);
    socket->m_descriptor = accepted;
    socket->m_kind = kKindStream;
    char text[16] = {};
    platform::net::FormatDottedAddress(peer.sin_addr, text);
    socket->m_peerAddress = text;
    socket->m_peerPort = ntohs(peer.sin_port);
    return socket;
}

// Returns the port really bound, which may lie above the one asked for, so callers must use the
// result. From 65500 at most 36 ports are tried, as the range ends at 65535. Port 0 lets the
// system choose and returns 0; GetLocalPort then tells the number. A null address binds every
// interface.
int CIPhoneSocket::Bind(const char* address, int port) {
    const int reuse = 1;
    ::setsockopt(m_descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (address != nullptr && !platform::net::ParseDottedAddress(address, local.sin_addr)) {
        return -1;
    }
    for (int attempt = 0; attempt < kBindAttempts && port + attempt <= 65535; ++attempt) {
        local.sin_port = htons(static_cast<uint16_t>(port + attempt));
        if (::bind(m_descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0) {
            return port + attempt;
        }
    }
    return -1;
}

// Looks up no names: an address that isn't dotted gives -1 and nothing is sent.
int CIPhoneSocket::SendTo(const char* data, int length, const char* address, int port) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    if (!platform::net::ParseDottedAddress(address, target.sin_addr)) {
        return -1;
    }
    return static_cast<int>(::sendto(m_descriptor, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                                     reinterpret_cast<const sockaddr*>(&target), sizeof target));
}

// Datagram reads never wait: a poll may call a datagram socket readable whose datagram is then dropped (a
// bad checksum), and a read that waited for the next one would hold its thread past every stop.
int CIPhoneSocket::RecvFrom(char* buffer, int size) {
    const int result = static_cast<int>(
        ::recvfrom(m_descriptor, buffer, static_cast<size_t>(size), MSG_DONTWAIT, nullptr, nullptr));
    // An empty queue is the normal case for a polled read, so it returns -1 without a log line.
    if (result < 0 && GetLastError() != EAGAIN && GetLastError() != EWOULDBLOCK) {
        XP_API_LOG("CIPhoneSocket::RecvFrom() last error = [%d]\n", GetLastError());
    }
    return result;
}

// Address and port are written only when a datagram arrived; on -1 they keep the caller's values.
// A datagram longer than size is cut, and its remainder is lost.
int CIPhoneSocket::RecvFromUnkownIP(char* buffer, int size, std::string& address, int& port) {
    sockaddr_in sender{};
    socklen_t senderSize = sizeof sender;
    const int result = static_cast<int>(::recvfrom(m_descriptor, buffer, static_cast<size_t>(size), MSG_DONTWAIT,
                                                   reinterpret_cast<sockaddr*>(&sender), &senderSize));
    if (result < 0) {
        if (GetLastError() != EAGAIN && GetLastError() != EWOULDBLOCK) {
            XP_API_LOG("CIPhoneSocket::RecvFromUnkownIP() last error = [%d]\n", GetLastError());
        }
        return result;
    }
    char text[16] = {};
    platform::net::FormatDottedAddress(sender.sin_addr, text);
    address = text;
    port = ntohs(sender.sin_port);
    return result;
}

// Returns 0 on success, unlike the create calls, which return 1.
int CIPhoneSocket::Listen(int backlog) {
    const int result = ::listen(m_descriptor, backlog);
    if (result != 0) {
        XP_API_LOG("Listen failed!\n");
    }
    return result;
}

int CIPhoneSocket::CreateTCPSocket() {
    return CreateKind(SOCK_STREAM, IPPROTO_TCP, kKindStream);
}

int CIPhoneSocket::CreateUDPSocket() {
    return CreateKind(SOCK_DGRAM, IPPROTO_UDP, kKindDatagram);
}

int CIPhoneSocket::CreateICMPSocket() {
    return CreateKind(SOCK_DGRAM, IPPROTO_ICMP, kKindDatagram);
}

// On Linux a read from a raw socket starts with the IP header, while the datagram kind delivers
// the ICMP message alone, so the two need different parsing.
int CIPhoneSocket::CreateRawICMPSocket() {
    return CreateKind(SOCK_RAW, IPPROTO_ICMP, kKindDatagram);
}

// Gives the port in host order, or -1 on failure.
int CIPhoneSocket::GetLocalPort() {
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(m_descriptor, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        return -1;
    }
    return ntohs(local.sin_port);
}

// Must succeed before SendBroadcast, since the system refuses broadcast sends on a socket without
// this option. Returns 0 on success.
int CIPhoneSocket::SetBroadcast() {
    const int enable = 1;
    const int result = ::setsockopt(m_descriptor, SOL_SOCKET, SO_BROADCAST, &enable, sizeof enable);
    if (result != 0) {
        XP_API_LOG("CIPhoneSocket::SetBroadcast() last error = [%d]\n", GetLastError());
    }
    return result;
}

int CIPhoneSocket::SendBroadcast(const char* data, int length, int port) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    const int result = static_cast<int>(::sendto(m_descriptor, data, static_cast<size_t>(length), MSG_NOSIGNAL,
                                                 reinterpret_cast<const sockaddr*>(&target), sizeof target));
    if (result < 0) {
        XP_API_LOG("CIPhoneSocket::SendBroadcast() [%d] last error = [%d]\n", m_descriptor, GetLastError());
    }
    return result;
}

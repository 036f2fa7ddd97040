/*
 * Puts the CIPhoneSocket member behind the BKXSockImp interface, adding logging and a few checks.
 * Most calls pass straight through and hand back the socket's result. Connecting is polled:
 * ConnectByName is called again and again until it returns true or the connect state becomes
 * failed. The destructor closes the socket.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/BKXSockIPhoneImp.h"

#include "BKOnline/BKBaseLib/src/BaseLib/BKApi.h"
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"

#include <sys/socket.h>

#include <cerrno>

namespace BKBaseLib {

std::unique_ptr<BKXSockImp> BKXSockImpFactory::GetSockImp() {
    return std::make_unique<BKXSockIPhoneImp>();
}

BKXSockIPhoneImp::BKXSockIPhoneImp() : m_socket(nullptr, 0, nullptr) {}

BKXSockIPhoneImp::~BKXSockIPhoneImp() {
    Close();
}

// The type is recorded only once the socket exists; an unknown type creates nothing and returns
// false.
bool BKXSockIPhoneImp::CreateSocket(int32_t type) {
    if (type == kTypeTcp) {
        if (m_socket.CreateTCPSocket() == 0) {
            BK_LOG(Log::BKONLINE_LOG_ERROR, "tcp socket fail. GetLastError(%d)", GetLastError());
            return false;
        }
    } else if (type == kTypeUdp) {
        if (m_socket.CreateUDPSocket() == 0) {
            BK_LOG(Log::BKONLINE_LOG_ERROR, "error");
            return false;
        }
    } else {
        return false;
    }
    m_socketType = type;
    return true;
}

bool BKXSockIPhoneImp::ConnectByName(const char* host, uint16_t port) {
    if (GetConnectState() == kNotStarted && (host == nullptr || BK_API_STRLEN(host) > static_cast<int>(kMaxHostName))) {
        // Never looked up: the connect fails by the look-up's time-out.
        BK_LOG(Log::BKONLINE_LOG_ERROR, "server name invalid:%.64s.", host == nullptr ? "(null)" : host);
        // A null or overlong name fails late, like a name that does not resolve. The first call
        // notes the time and later calls compare with it: noted at 1,000 ms, the state turns to
        // failed at the first call at or after 1,000 plus kResolveTimeoutMs. Until then the caller
        // just sees a connect in progress. The mark then goes back to -1, so another attempt gets
        // its full wait.
        const int64_t now = BK_API_TIME_MS();
        if (m_invalidNameSince < 0) {
            m_invalidNameSince = now;
        }
        if (now - m_invalidNameSince >= CIPhoneSocket::kResolveTimeoutMs) {
            BK_LOG(Log::BKONLINE_LOG_ERROR, "Time out.");
            Close();
            m_socket.SetConnectPhase(kFailed);
            m_invalidNameSince = -1;
        }
        return false;
    }
    // Kept so that the error is logged when the state changes to failed, not again at every poll
    // after that.
    const int32_t before = GetConnectState();
    const bool connected = m_socket.ConnectByName(host, port) == 1;
    if (connected) {
        BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "connect Success");
    } else if (before != kFailed && GetConnectState() == kFailed) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "connect fail[%d]", GetLastError());
    } else if (GetConnectState() == kNotStarted) {
        BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "Waiting...");
    }
    return connected;
}

bool BKXSockIPhoneImp::Close() {
    m_socket.CloseSocket();
    return true;
}

int BKXSockIPhoneImp::Select(int mode) {
    return m_socket.Select(mode);
}

int BKXSockIPhoneImp::Send(const char* data, int length) {
    const int sent = m_socket.Send(data, length);
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "[time: %lld][Len: %d]", static_cast<long long>(BK_API_TIME_MS()), sent);
    return sent;
}

int BKXSockIPhoneImp::Recv(char* buffer, int length, int flags) {
    // Calls with flags, such as MSG_PEEK, go directly to the system's recv on the descriptor.
    const int got = flags == 0 ? m_socket.Recv(buffer, length)
                               : static_cast<int>(::recv(descriptor(), buffer, static_cast<size_t>(length), flags));
    // EAGAIN only means that no data is waiting on a non-blocking socket, so it is not logged as
    // an error.
    if (got < 0 && GetLastError() != EAGAIN) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, " error: %d.\n", GetLastError());
    } else if (got >= 0) {
        BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "[time: %lld][Len: %d].\n", static_cast<long long>(BK_API_TIME_MS()), got);
    }
    return got;
}

int BKXSockIPhoneImp::Bind(const char* address, int port) {
    // The lobby socket tries the ports after the given one too; only the given one counts here.
    if (m_socket.Bind(address, port) != port) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "error [%d].", GetLastError());
        return -1;
    }
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "success: [port: %d].", port);
    return 0;
}

int BKXSockIPhoneImp::SendTo(const char* data, int length, const char* address, int port) {
    const int sent = m_socket.SendTo(data, length, address, port);
    if (sent > 0) {
        // The precision limits the output to the bytes sent, since the data need not end in a zero
        // byte.
        BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "[%s: %d][Len: %d][Content: %.*s].\n", address, port, sent, sent, data);
    } else {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "[%s: %d] error: [%d].\n", address == nullptr ? "" : address, port,
               GetLastError());
    }
    return sent;
}

// The address and port are filled in by the socket with the sender's. A result of 0 is not an
// error, because a UDP datagram may be empty.
int BKXSockIPhoneImp::RecvFrom(char* buffer, int length, std::string& address, int& port) {
    const int got = m_socket.RecvFromUnkownIP(buffer, length, address, port);
    if (got > 0) {
        BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "[%s: %d][Len: %d][Content: %.*s].", address.c_str(), port, got, got,
               buffer);
    } else if (got == 0) {
        BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, " [%s: %d][Len: %d].", address.c_str(), port, got);
    } else {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "error [%d]", GetLastError());
    }
    return got;
}

} // namespace BKBaseLib

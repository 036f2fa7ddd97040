/*
 * Keeps a connection's target address, its socket and its one pending send, while making the
 * socket and moving the bytes are left to derived classes. SetSendBuffer replaces the pending
 * bytes and restarts their progress, DropPendingSend abandons them, and HandleError turns the kind
 * of a transfer outcome into the negative code handed up.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/BKXConnect.h"

#include "BKOnline/BKBaseLib/src/BaseLib/BKApi.h"
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"

#include <algorithm>
#include <cstring>

namespace BKBaseLib {

BKXConnect::BKXConnect(const char* host, int port) : m_lastSendTime(BK_API_TIME_MS()) {
    if (host != nullptr && port >= 0 && port <= 65535) {
        m_host = host;
        m_hasHost = true;
        m_port = static_cast<uint16_t>(port);
    }
}

BKXConnect::~BKXConnect() = default;

void BKXConnect::CloseSocket() {
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "Success");
    // The socket object is kept after closing, so its state and last error can still be read.
    if (m_sock != nullptr) {
        m_sock->Close();
    }
}

int32_t BKXConnect::GetNonBlockConnectState() const {
    return m_sock == nullptr ? BKXSockImp::kFailed : m_sock->GetConnectState();
}

void BKXConnect::SetConnectAddr(const char* host, int port) {
    if (host == nullptr || port < 0 || port > 65535) {
        return;
    }
    if (!m_hasHost || BK_API_STRCASECMP(m_host.c_str(), host) != 0) {
        m_host = host;
        m_hasHost = true;
    }
    // The port is taken even when the stored host stays. Only the address changes here; an open
    // socket is not touched.
    m_port = static_cast<uint16_t>(port);
}

int BKXConnect::SetSendBuffer(const ByteBuffer& buffer) {
    std::fill(m_send.begin(), m_send.end(), '\0');
    // The limit is also the largest value of the 16-bit counters, so the cast below cannot wrap.
    const size_t length = std::min(buffer.size(), kSendBytes);
    if (length > 0) {
        std::memcpy(m_send.data(), buffer.data(), length);
    }
    m_sendTotal = static_cast<uint16_t>(length);
    m_sendRemaining = m_sendTotal;
    m_sendComplete = false;
    return 0;
}

void BKXConnect::DropPendingSend() {
    m_sendTotal = 0;
    m_sendRemaining = 0;
    m_sendComplete = true;
    std::fill(m_send.begin(), m_send.end(), '\0');
}

int BKXConnect::HandleError(int kind) {
    switch (kind) {
    case 0:
        BK_LOG(Log::BKONLINE_LOG_ERROR, "returned EOF from [%s: %d].\n", m_host.c_str(), m_port);
        std::fill(m_receive.begin(), m_receive.end(), '\0');
        return -3;
    case 1:
        BK_LOG(Log::BKONLINE_LOG_ERROR, "failed [%s] [%s:%d].\n",
               std::strerror(m_sock == nullptr ? 0 : m_sock->GetLastError()), m_host.c_str(), m_port);
        // End of stream and failure wipe the receive buffer; would-block leaves it, because the
        // connection goes on.
        std::fill(m_receive.begin(), m_receive.end(), '\0');
        return -1;
    case 2:
        BK_LOG(Log::BKONLINE_LOG_ERROR, " got EAGAIN form [%s:%d].\n", m_host.c_str(), m_port);
        return -2;
    default:
        return 0;
    }
}

} // namespace BKBaseLib

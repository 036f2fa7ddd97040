/*
 * Drives one connection by polling: each Update runs the handler of the current status, which may
 * change the status and dispatch an event. Start only moves an idle session to connecting; the
 * socket is opened and the connect polled by later updates. Once connected, each update reads at
 * most once and then sends from at most one queued buffer. A failure sets the error status first,
 * and the next update cleans up and returns to idle, from where Start can be called again.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/BKXSession.h"

#include "BKOnline/BKBaseLib/src/BaseLib/BKXSessionEvent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/BKXTcpConnect.h"
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKBaseLib/src/BaseLib/SafePoint.h"

#include <cerrno>

namespace BKBaseLib {

BKXSession::~BKXSession() {
    DrainQueues();
}

void BKXSession::SetStatus(int32_t status) {
    MutexHold hold(m_statusLock);
    // The lock is for writers only; GetStatus reads the atomic without it.
    m_status.store(status, std::memory_order_release);
}

void BKXSession::Enqueue(std::unique_ptr<ByteBuffer> buffer) {
    if (buffer != nullptr) {
        // The queue holds raw pointers, so from here the buffer is freed either by handleSend or
        // by DrainQueues.
        m_sendQueue.Enqueue(buffer.release());
    }
}

void BKXSession::DrainQueues() {
    ByteBuffer* buffer = nullptr;
    // Dequeue returns 0 when it hands out a buffer, so each loop ends when its queue is empty.
    while (m_sendQueue.Dequeue(buffer) == 0) {
        delete buffer;
    }
    while (m_receiveQueue.Dequeue(buffer) == 0) {
        delete buffer;
    }
}

int32_t BKXSession::LastSocketError() const {
    return m_connection == nullptr || m_connection->sockImp() == nullptr ? 0 : m_connection->sockImp()->GetLastError();
}

bool BKXSession::Update() {
    if (m_connectionMade == 0 && GetStatus() != kStatusConnected) {
        return false;
    }
    const SafePoint pump;
    // One handler per call: a status set inside it takes effect at the next Update. After a failed
    // connect, for instance, the listener hears of it in this call, while the socket is closed in
    // the next one.
    switch (GetStatus()) {
    case kStatusIdle:
        handleStatusIdle();
        break;
    case kStatusInit:
        handleStatusInit();
        break;
    case kStatusConnected:
        handleStatusConnected();
        break;
    case kStatusError:
        handleStatusError();
        break;
    default:
        break;
    }
    return true;
}

// Also the body of Stop, so it has to cope with a missing connection. It dispatches nothing: the
// listeners were told when the error was set, or the owner asked for the stop.
void BKXSession::handleStatusError() {
    DrainQueues();
    if (m_connection != nullptr) {
        m_connection->CloseSocket();
    }
    SetStatus(kStatusIdle);
}

BKXSessionTcp::BKXSessionTcp(const SessionParam& parameters) : BKXSession(parameters) {
    if (InitConnection()) {
        SetStatus(kStatusIdle);
        // A non-zero count is what lets Update run before the session is connected.
        ++m_connectionMade;
    } else {
        SetStatus(kStatusError);
    }
}

BKXSessionTcp::~BKXSessionTcp() {
    m_connection.reset();
}

// Only creates the connection object; the socket is opened in handleStatusInit. TCP and TLS share
// one class and differ by the SetUseSSL call made there.
bool BKXSessionTcp::InitConnection() {
    if (!m_parameters.hasHost || m_parameters.port == 0) {
        return false;
    }
    m_connection.reset();
    if (m_parameters.socketType != SessionParam::kTypeTcp && m_parameters.socketType != SessionParam::kTypeTls) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "no this socket type\n");
        return false;
    }
    m_connection = std::make_unique<BKXTcpConnect>(m_parameters.host.c_str(), m_parameters.port);
    return true;
}

void BKXSessionTcp::Start() {
    if (GetStatus() != kStatusIdle) {
        return;
    }
    SetStatus(kStatusInit);
    m_connection->sockImp()->ResetConnectState();
}

void BKXSessionTcp::Fail() {
    // Set before the dispatch, so that a listener which stops and restarts the session keeps its
    // new status.
    SetStatus(kStatusError);
    BKXSessionEventIoError event(LastSocketError());
    Dispatch(event);
}

// Runs on every Update while connecting. The socket is created once, when there is no descriptor
// yet, and told about TLS before the first Connect. Connect returning 0 means either failed or
// still in progress, and the connect state tells them apart; in progress, the status stays and the
// next Update tries again.
void BKXSessionTcp::handleStatusInit() {
    if (m_connection->sockImp()->descriptor() == -1) {
        if (m_connection->CreateSocket() == 0) {
            Fail();
            return;
        }
        m_connection->SetUseSSL(m_parameters.socketType);
    }
    if (m_parameters.hasHost && m_parameters.port != 0) {
        m_connection->SetConnectAddr(m_parameters.host.c_str(), m_parameters.port);
    }
    if (m_connection->Connect() != 0) {
        BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "Connect success...");
        SetStatus(kStatusConnected);
        BKXSessionEventConnectSuccess event;
        Dispatch(event);
        return;
    }
    if (m_connection->GetNonBlockConnectState() == BKXSockImp::kFailed) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "Connect error.\n");
        Fail();
        return;
    }
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "Connecting...");
}

void BKXSessionTcp::handleStatusConnected() {
    if (m_readSwitch && m_connection != nullptr && m_connection->sockImp()->Select(0) != 0) {
        if (!handleRecv()) {
            return;
        }
    }
    // The status is checked again because a listener may have stopped the session while handling
    // the data just read.
    if (m_writeSwitch && m_connection != nullptr && GetStatus() == kStatusConnected &&
        m_connection->sockImp()->Select(1) != 0) {
        handleSend();
    }
}

bool BKXSessionTcp::handleRecv() {
    const char* data = nullptr;
    const int count = m_connection->RecvData(data);
    if (count == -2) {
        // A TLS record not yet whole: nothing to hand over this time.
        return true;
    }
    if (count < 0) {
        m_connection->HandleError(LastSocketError() == EAGAIN ? 2 : 1);
        Fail();
        return false;
    }
    // Zero bytes means the peer closed the connection, reported as a disconnect rather than an IO
    // error.
    if (count == 0) {
        m_connection->HandleError(0);
        SetStatus(kStatusError);
        BKXSessionEventDisconnect event;
        Dispatch(event);
        return false;
    }
    BKXSessionEventDataRecv event;
    // The whole read, however long (a read can pass 65,535 bytes).
    event.GetBuffer().Write(data, static_cast<uint32_t>(count));
    Dispatch(event);
    return true;
}

bool BKXSessionTcp::handleSend() {
    // A buffer sent only in part stays with the connection, and the next one is taken only when it
    // is done, which keeps the bytes in order.
    if (m_connection->isSendComplete()) {
        ByteBuffer* next = nullptr;
        if (m_sendQueue.Dequeue(next) != 0) {
            return true;
        }
        const std::unique_ptr<ByteBuffer> buffer(next);
        if (m_connection->SetSendBuffer(*buffer) < 0) {
            SetStatus(kStatusError);
            return false;
        }
    }
    const int sent = m_connection->SendData();
    if (sent > 0) {
        if (m_connection->isSendComplete()) {
            BKXSessionEventSendComplete event;
            Dispatch(event);
        }
        return true;
    }
    // Nothing could be sent this time; the same buffer is tried again at a later Update.
    if (sent == -2) {
        return true;
    }
    // A failed send is reported like any other failure of the connection.
    Fail();
    return false;
}

} // namespace BKBaseLib

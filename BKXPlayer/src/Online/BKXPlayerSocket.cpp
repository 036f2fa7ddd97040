/*
 * Advances one request and its reply by at most one state per Run call, while a derived class
 * supplies the socket operations such as Select, Send and Recv. Start must come first, because Run
 * only logs in the idle state. The request bytes are pulled from the observer, and the reply
 * gathers in m_receivedText, which holds header and body until the header is complete and the body
 * alone after that. A reply whose announced length is reached ends through the close state on the
 * next Run, while one ended by the peer finishes within the receive step. Failures found here go
 * through FailRun, which closes the socket.
 */
#include "BKXPlayer/src/Online/BKXPlayerSocket.h"

#include "BKXPlayer/src/Online/BKXPlayerSocketObserver.h"
#include "BKXPlayer/src/Online/HttpReplyFraming.h"
#include "BKXPlayer/src/Online/XPApi.h"

#include <cerrno>
#include <cstring>

// A null server name becomes an empty string, since constructing a std::string from a null pointer
// is undefined. The observer is kept as a plain pointer, so it must outlive the exchange.
BKXPlayerSocket::BKXPlayerSocket(const char* serverName, int port, BKXPlayerSocketObserver* observer)
    : m_port(port), m_serverName(serverName == nullptr ? "" : serverName), m_observer(observer) {}

BKXPlayerSocket::~BKXPlayerSocket() = default;

void BKXPlayerSocket::Start() {
    m_chunkCount = 0;
    std::memset(m_chunk, 0, sizeof m_chunk);
    m_state = kStateResolve;
    m_connectPhase = kPhaseNone;
    m_resolveStart = XP_API_GET_TIME_MS();
    m_descriptor = -1;
    m_hostEntry.reset();
}

void BKXPlayerSocket::Stop() {
    // A run that never began or has already ended keeps its state, so a late Stop does not hide a
    // finished or failed result.
    if (m_state == kStateIdle || m_state == kStateFinished || m_state == kStateError) {
        return;
    }
    m_state = kStateStopped;
    m_connectPhase = kPhaseNone;
    CloseSocket();
}

bool BKXPlayerSocket::IsBusy() const {
    return m_state != kStateIdle && m_state != kStateFinished && m_state != kStateError && m_state != kStateStopped;
}

// A stopped run is neither busy nor failed; a caller that must tell it from a finished one has to
// look at state().
bool BKXPlayerSocket::HasError() const {
    return m_state == kStateError;
}

void BKXPlayerSocket::FailRun() {
    CloseSocket();
    m_state = kStateError;
}

void BKXPlayerSocket::Run() {
    switch (m_state) {
    case kStateResolve:
        RunResolve();
        break;
    case kStateConnect:
        RunConnect();
        break;
    case kStateSend:
        RunSend();
        break;
    case kStateReceive:
        RunReceive();
        break;
    case kStateClose:
        XP_API_LOG("XSocket::Run(): Close connection \n");
        CloseSocket();
        FinishReply();
        m_state = kStateFinished;
        break;
    case kStateFinished:
        break;
    default:
        XP_API_LOG("BKXPlayerSocket::Run(): m_state is %d, quit Run()!!\n", m_state);
        break;
    }
}

// Asks for the name again on each call until an entry arrives. The timeout is tested last, so an
// entry that turns up on a late call is still used. The clock was started by Start.
void BKXPlayerSocket::RunResolve() {
    if (m_hostEntry == nullptr) {
        m_hostEntry = GetHostByName(m_serverName.c_str());
    }
    if (m_hostEntry != nullptr) {
        if (CreateSocket() == 0) {
            XP_API_LOG("XSocket::Run() err = %d \n", GetLastError());
            FailRun();
            return;
        }
        m_state = kStateConnect;
        return;
    }
    if (XP_API_GET_TIME_MS() - m_resolveStart >= kResolveTimeoutMs) {
        XP_API_LOG("XSocket::Run() err : the server name did not resolve \n");
        FailRun();
    }
}

void BKXPlayerSocket::RunConnect() {
    if (Connect() == 1) {
        XP_API_LOG("XSocket::Run(): Connected \n");
        m_sent = 0;
        m_percent = 0;
        m_sendStart = XP_API_GET_TIME_MS();
        m_connectPhase = kPhaseNone;
        m_state = kStateSend;
        return;
    }
    // A connect still in progress leaves the state alone, so the next Run calls Connect again.
    if (m_connectPhase == kPhaseConnecting && !HasError()) {
        return;
    }
    // The phase stays as the connect left it (failed), so callers can tell a connect failure.
    XP_API_LOG("XSocket::Run() err = %d \n", GetLastError());
    FailRun();
}

// Sends at most one piece per call. With 5000 bytes and a chunk size of 2048, the pieces are 2048,
// 2048 and 904, and m_percent goes 40, 81, 100. The observer is asked for its data on each call,
// so the bytes and their length must not change until the send is over.
void BKXPlayerSocket::RunSend() {
    const int ready = Select(1);
    if (ready < 0) {
        XP_API_LOG("XSocket::Run() err = %d \n", GetLastError());
        FailRun();
        return;
    }
    if (ready == 0) {
        return;
    }
    const int total = m_observer == nullptr ? 0 : m_observer->GetSendDataLength();
    const char* data = m_observer == nullptr ? nullptr : m_observer->GetSendData();
    if (total > m_sent && data != nullptr) {
        const int piece = total - m_sent < kChunkSize ? total - m_sent : kChunkSize;
        const int result = Send(data + m_sent, piece);
        if (result < 0) {
            // The socket cannot take more now; m_sent is unchanged, so the same piece is tried on
            // the next call.
            if (GetLastError() == EAGAIN) {
                return;
            }
            XP_API_LOG("XSocket::Run() err = %d \n", GetLastError());
            FailRun();
            return;
        }
        m_sent += result;
        // The product is formed in 64 bits because m_sent * 100 would overflow an int beyond about
        // 21 million bytes.
        m_percent = total > 0 ? static_cast<int32_t>(static_cast<int64_t>(m_sent) * 100 / total) : 0;
    }
    // Also true at once when there is nothing to send. The reply fields are reset here, so no text
    // or framing from an earlier exchange reaches the new one.
    if (m_sent >= total) {
        XP_API_LOG("XSocket::Run(): Send successful. \n");
        m_chunkCount = 0;
        m_receivedText.clear();
        m_lengthKnown = false;
        m_awaitingHeader = true;
        m_chunked = false;
        m_contentLength = 0;
        m_receiveStart = XP_API_GET_TIME_MS();
        m_state = kStateReceive;
    }
}

void BKXPlayerSocket::RunReceive() {
    if (Select(0) <= 0) {
        return;
    }
    XP_API_LOG("XSocket::Run(): Have someting to receive. \n");
    std::memset(m_chunk, 0, sizeof m_chunk);
    const int count = Recv(m_chunk, kChunkSize);
    if (count < 0) {
        if (GetLastError() == EAGAIN) {
            return;
        }
        XP_API_LOG("XSocket::Run() err = %d \n", GetLastError());
        FailRun();
        // The state is already kStateError when the observer hears the 0, so HasError() answers
        // true inside the callback.
        if (m_observer != nullptr) {
            m_observer->OnReceiveProgress(0);
        }
        return;
    }
    // Zero bytes mean the peer closed. That is a proper end only if the header is complete and any
    // announced length was reached. A chunked body is decoded only here, once all of it has
    // arrived.
    if (count == 0) {
        XP_API_LOG("XSocket::Run(): Close connection \n");
        const bool cut =
            m_awaitingHeader || (m_lengthKnown && static_cast<int64_t>(m_receivedText.size()) < m_contentLength);
        if (cut || (m_chunked && !http_reply::DecodeChunkedBody(m_receivedText))) {
            XP_API_LOG("XSocket::Run() err : the reply ended early or its chunks are bad \n");
            m_receivedText.clear();
            FailRun();
            if (m_observer != nullptr) {
                m_observer->OnReceiveProgress(0);
            }
            return;
        }
        CloseSocket();
        // The observer is called before the state becomes finished, so IsBusy() is still true
        // inside OnReceiveComplete, and a Start made there would have its state overwritten by the
        // next line.
        FinishReply();
        m_state = kStateFinished;
        return;
    }
    ++m_chunkCount;
    if (!TakeReceived(count)) {
        m_receivedText.clear();
        FailRun();
        if (m_observer != nullptr) {
            m_observer->OnReceiveProgress(0);
        }
    }
}

bool BKXPlayerSocket::TakeReceived(int count) {
    m_receivedText.append(m_chunk, static_cast<size_t>(count));
    if (m_awaitingHeader) {
        const size_t headerEnd = http_reply::FindHeaderEnd(m_receivedText);
        if (headerEnd == std::string::npos) {
            if (m_receivedText.size() > http_reply::kMaxHeaderBytes) {
                XP_API_LOG("XSocket::Run() err : reply header too long \n");
                return false;
            }
            return true;
        }
        // A single receive can bring the header's end together with bytes that carry it past the
        // bound, so the position is tested again here.
        if (headerEnd > http_reply::kMaxHeaderBytes) {
            XP_API_LOG("XSocket::Run() err : reply header too long \n");
            return false;
        }
        // The +2 keeps the line break of the last header line, and the +4 below removes the blank
        // line too. For "HTTP/1.1 200 OK", "Content-Length: 5" and the body "hello", headerEnd is
        // 34, the parsed header has 36 characters and 38 are erased, leaving "hello".
        const http_reply::ContentLength length =
            http_reply::ReadContentLength(std::string_view(m_receivedText).substr(0, headerEnd + 2));
        if (length.present && length.invalid) {
            XP_API_LOG("XSocket::Run() err : bad Content-Length \n");
            return false;
        }
        m_lengthKnown = length.present;
        m_contentLength = length.value;
        // Chunked framing is considered only without a Content-Length, so at most one of the two
        // ways to end the body is active.
        m_chunked = !m_lengthKnown && http_reply::IsChunked(std::string_view(m_receivedText).substr(0, headerEnd + 2));
        m_receivedText.erase(0, headerEnd + 4);
        m_awaitingHeader = false;
    }
    if (static_cast<int64_t>(m_receivedText.size()) > http_reply::kMaxBodyBytes) {
        XP_API_LOG("XSocket::Run() err : reply body too long \n");
        return false;
    }
    // Counts body bytes only; for a chunked reply this still includes the chunk framing, as
    // decoding waits for the close.
    if (m_observer != nullptr) {
        m_observer->OnReceiveProgress(static_cast<int>(m_receivedText.size()));
    }
    // An announced length of 0 is met as soon as the header is complete. Without a length the
    // state stays at receive until the peer closes.
    if (m_lengthKnown && static_cast<int64_t>(m_receivedText.size()) >= m_contentLength) {
        // Bytes past the announced length are not part of the reply.
        m_receivedText.resize(static_cast<size_t>(m_contentLength));
        m_state = kStateClose;
    }
    return true;
}

// The text is cleared right after the callback, so the observer must copy what it wants to keep.
void BKXPlayerSocket::FinishReply() {
    if (m_observer != nullptr) {
        m_observer->OnReceiveComplete(m_receivedText.c_str(), static_cast<int>(m_receivedText.size()));
    }
    m_receivedText.clear();
}

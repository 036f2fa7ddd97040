/*
 * Runs one HTTP request at a time over a kept proxy connection, as a state machine driven by
 * Update. A send call opens or reuses the connection and stores the request text. Update then
 * pumps the proxy, whose events move m_state, and afterwards sends the stored text, reports a
 * finished reply or checks the time-out. m_waiting marks a request whose outcome is still open.
 * State is settled before an outcome is dispatched, because a listener may send again from inside
 * the event.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttpComponent.h"

#include "BKOnline/BKBaseLib/src/BaseLib/BKApi.h"
#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttpEvent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKBaseLib/src/BaseLib/SafePoint.h"

#include <charconv>

namespace BKBaseLib {
namespace {

// A decimal port from 1 to 65535; 0 otherwise.
uint16_t ParsePort(const std::string& text) {
    int port = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, port);
    // The whole text must be the number: "8080" gives 8080, while "80a", "-1" and "70000" give 0.
    if (text.empty() || error != std::errc() || end != last || port < 1 || port > 65535) {
        return 0;
    }
    return static_cast<uint16_t>(port);
}

} // namespace

BKXHttpComponent::BKXHttpComponent() {
    ClearServerClose();
}

BKXHttpComponent::~BKXHttpComponent() {
    m_proxy.reset();
}

std::unique_ptr<BKXHttpComponent> CreateHttpComponent() {
    return std::make_unique<BKXHttpComponent>();
}

bool BKXHttpComponent::Initialize(const std::string& url, std::string& path) {
    path.clear();
    const std::vector<std::string> pieces = Split(url, "/", "", -1);
    if (pieces.size() < 3) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "Parse URL failed:url:%s", url.c_str());
        return false;
    }
    bool useTls = false;
    if (BK_API_STRCASECMP(pieces[0].c_str(), "https:") == 0) {
        useTls = true;
    } else if (BK_API_STRCASECMP(pieces[0].c_str(), "http:") != 0) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "Only support http/https: url:%s", url.c_str());
        return false;
    }
    const std::vector<std::string> hostAndPort = Split(pieces[2], ":", "", -1);
    // The scheme's default applies only when no colon is present: "host:" gives an empty second
    // piece, so port 0 and a refusal.
    const uint16_t port = hostAndPort.size() == 2 ? ParsePort(hostAndPort[1]) : (useTls ? 443 : 80);
    // An out-of-range or unreadable port is refused like a malformed host part (it would wrap to another).
    if (hostAndPort.empty() || hostAndPort.size() > 2 || hostAndPort[0].empty() || port == 0) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "Parse domain and port failed:url:%s", url.c_str());
        return false;
    }
    for (size_t piece = 3; piece < pieces.size(); ++piece) {
        path += "/" + pieces[piece];
    }

    // The scheme counts too: http and https to the same host and port do not share a connection.
    if (m_proxy != nullptr && BK_API_STRCASECMP(hostAndPort[0].c_str(), m_host.c_str()) == 0 && port == m_port &&
        m_proxy->usesTls() == useTls) {
        // The kept connection; one closed since (by either side) is opened again for this request.
        if (!m_connecting && (m_state == kNoConnection || m_state == kClosedByOwner || m_state == kClosed)) {
            m_state = kNoConnection;
            m_reconnectPending = false;
            m_connecting = m_proxy->BeginConnect();
            return m_connecting;
        }
        // Connected or still connecting, so there is nothing to open; the request goes out from
        // Update when m_state is kIdle.
        return true;
    }
    // The old proxy may be in the middle of the call chain that got here (a listener sending anew).
    if (m_proxy != nullptr) {
        SafePoint::DeleteLater(std::move(m_proxy));
    }
    m_host = hostAndPort[0];
    m_port = port;
    m_state = kNoConnection;
    m_waiting = false;
    m_connecting = false;
    m_reconnectPending = false;
    m_proxy = CreateProxy(m_host.c_str(), m_port, useTls);
    if (m_proxy == nullptr) {
        return false;
    }
    // The listeners are attached before BeginConnect, so an event raised while connecting finds
    // its handler. A failed verification takes the same path as an IO error.
    m_proxy->AddListener(BKXProxyEvent::kConnected, Delegate::ForMember(this, &BKXHttpComponent::OnConnectSuccess));
    m_proxy->AddListener(BKXProxyEvent::kDataReceived, Delegate::ForMember(this, &BKXHttpComponent::OnDataRecv));
    m_proxy->AddListener(BKXProxyEvent::kFailed, Delegate::ForMember(this, &BKXHttpComponent::OnIoError));
    m_proxy->AddListener(BKXProxyEvent::kVerificationFailed, Delegate::ForMember(this, &BKXHttpComponent::OnIoError));
    m_proxy->AddListener(BKXProxyEvent::kDisconnected, Delegate::ForMember(this, &BKXHttpComponent::OnDisconnect));
    m_connecting = m_proxy->BeginConnect();
    return m_connecting;
}

bool BKXHttpComponent::Send(BKXHttpProtocol::Method method, const std::string& url, const std::string& body,
                            const TextMap& parameters, const TextMap& headers) {
    // Refused before the URL is looked at, so that a request to another host cannot drop the one out.
    if (m_state == kWaiting) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "Waiting response.");
        return false;
    }
    std::string path;
    if (!Initialize(url, path)) {
        return false;
    }
    // From here the new request replaces any stored text. Only a request already sent blocks a new
    // one, so one still waiting for its connection is replaced without an event.
    m_requestUrl = url;
    ResetResponse();
    // Must follow Initialize, which sets the host, the port and the path used here.
    m_requestText = BuildRequest(method, m_host, m_port, path, parameters, headers, body);
    m_idempotent = method == BKXHttpProtocol::Method::kGet;
    m_retried = false;
    return true;
}

bool BKXHttpComponent::SendByGet(const std::string& url) {
    return SendByGet(url, TextMap(), TextMap());
}

bool BKXHttpComponent::SendByGet(const std::string& url, const TextMap& parameters) {
    return SendByGet(url, parameters, TextMap());
}

bool BKXHttpComponent::SendByGet(const std::string& url, const TextMap& parameters, const TextMap& headers) {
    return Send(BKXHttpProtocol::Method::kGet, url, "", parameters, headers);
}

bool BKXHttpComponent::SendByPost(const std::string& url, const std::string& body) {
    return SendByPost(url, body, TextMap(), TextMap());
}

bool BKXHttpComponent::SendByPost(const std::string& url, const std::string& body, const TextMap& parameters,
                                  const TextMap& headers) {
    return Send(BKXHttpProtocol::Method::kPost, url, body, parameters, headers);
}

void BKXHttpComponent::Update() {
    // Declared first, so that it spans all the events raised in this call.
    const SafePoint pump;
    // The proxy goes first, so a reply that has just arrived clears m_waiting before the time-out
    // is checked. Its events can reach a listener that sends to another host and replaces m_proxy,
    // which is why the pointer is tested again below.
    if (m_proxy != nullptr) {
        m_proxy->Update();
    }
    // The disconnect that asked for this was raised inside the proxy's own Update; connecting
    // again waits until that call has returned.
    if (m_reconnectPending && m_proxy != nullptr) {
        m_reconnectPending = false;
        m_connecting = m_proxy->BeginConnect();
    }
    if (m_waiting) {
        // A wait of exactly 30,000 ms goes on; 30,001 is a time-out. The connection is given up
        // with the request, since a late reply on it could be taken for the answer to the next
        // one.
        if (BK_API_TIME_MS() - m_sendTime > kRequestTimeoutMs) {
            ClearServerClose();
            m_state = kClosed;
            m_waiting = false;
            m_connecting = false;
            if (m_proxy != nullptr) {
                m_proxy->Close();
                SafePoint::DeleteLater(std::move(m_proxy));
            }
            BKXHttpEventRequestTimeout event;
            Dispatch(event);
        }
        return;
    }
    if (m_state == kIdle && !m_requestText.empty() && m_proxy != nullptr) {
        m_waiting = true;
        m_state = kWaiting;
        // OnConnectSuccess resets the count to 0, so the first request on a connection gives 1 and
        // false, the second 2 and true. Only the latter can be retried.
        m_onKeptConnection = ++m_connectionRequests > 1;
        m_replyBytes = 0;
        // The text is kept after this call, because a retry has to send the same bytes again.
        m_proxy->BeginSend(m_requestText.data(), m_requestText.size());
        // The time-out counts from here, so time spent connecting is not part of it, and a retry
        // starts it anew.
        m_sendTime = BK_API_TIME_MS();
    } else if (m_state == kReplied) {
        ReportResponse();
    }
}

void BKXHttpComponent::ReportResponse() {
    const std::string code = GetHeader(kResponseCode);
    if (code.empty()) {
        return;
    }
    // The event gets its own body and headers before ResetResponse empties the received body.
    BKXHttpEventResponseReady event(BK_API_ATOI(code.c_str()), m_requestUrl, GetReceived(), GetHeaders());
    // The connection is not kept when the server announced a close or when the close itself ended
    // the body.
    if (ServerWillClose() || m_connectionLost) {
        if (m_proxy != nullptr) {
            m_proxy->Close();
        }
        m_state = kClosed;
    } else {
        m_state = kIdle;
    }
    ResetResponse();
    Dispatch(event);
}

void BKXHttpComponent::Close() {
    m_state = kClosedByOwner;
    // Cleared before the proxy closes, so a disconnect event raised by that closing finds nothing
    // waiting and reports no failure.
    m_waiting = false;
    m_reconnectPending = false;
    m_connecting = false;
    if (m_proxy != nullptr) {
        m_proxy->Close();
    }
}

void BKXHttpComponent::ReportFailure(const char* message, const BKXEvent* source) {
    m_state = kNoConnection;
    BKXHttpEventIoError event(message);
    // The event only points at its source, which lives for the dispatch that delivered it, so a
    // listener must not keep the pointer.
    event.SetSource(source);
    Dispatch(event);
}

void BKXHttpComponent::OnConnectSuccess(EventDispatcher&, BKXEvent&) {
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, " ");
    m_connecting = false;
    m_connectionLost = false;
    m_connectionRequests = 0;
    m_state = kIdle;
}

void BKXHttpComponent::OnDataRecv(EventDispatcher&, BKXEvent& event) {
    const auto& received = static_cast<BKXProxyEventReceiveData&>(event);
    // Only the size: a reply may carry a token in a form no redaction recognises (an encrypted token is a
    // bare text), and each client logs what of its replies is safe to show.
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "received %d bytes", received.GetLength());
    // Counted before parsing: even one byte shows that the server began to answer, and that rules
    // out a retry.
    m_replyBytes += received.GetLength();
    if (ParseResponse(received.GetData(), received.GetLength())) {
        // Only marked here. Reporting is left to Update, after the proxy's call has returned.
        if (m_state == kWaiting) {
            m_state = kReplied;
        }
        m_requestText.clear();
        m_waiting = false;
    } else if (Failed() && m_waiting) {
        // A reply past the bounds or against the rules: the connection is in an unknown place.
        m_requestText.clear();
        m_waiting = false;
        if (m_proxy != nullptr) {
            m_proxy->Close();
        }
        ReportFailure("Bad response.", &event);
    }
}

bool BKXHttpComponent::RetryOnNewConnection() {
    // m_retried limits this to one extra attempt per request; Send clears it for the next one.
    if (!m_waiting || !m_idempotent || !m_onKeptConnection || m_retried || m_replyBytes != 0 ||
        m_requestText.empty() || m_proxy == nullptr) {
        return false;
    }
    BK_LOG(Log::BKONLINE_LOG_WARNING, "kept connection closed before the reply: the request goes out again");
    m_retried = true;
    m_waiting = false;
    m_connecting = false;
    m_state = kNoConnection;
    ClearServerClose();
    ResetResponse();
    // m_requestText is left in place, so Update connects again and sends the same text once
    // OnConnectSuccess has made the state idle.
    m_reconnectPending = true;
    return true;
}

void BKXHttpComponent::OnIoError(EventDispatcher&, BKXEvent& event) {
    // Asked first, because the retry needs the stored text and m_waiting, which are cleared below.
    if (RetryOnNewConnection()) {
        return;
    }
    m_requestText.clear();
    m_connecting = false;
    // The failure is the request's one outcome: no time-out follows it.
    m_waiting = false;
    if (!ServerWillClose()) {
        ReportFailure("IO error.", &event);
    }
}

void BKXHttpComponent::OnDisconnect(EventDispatcher&, BKXEvent& event) {
    m_connecting = false;
    // Makes ReportResponse close the proxy and leave kClosed, so that the next request opens a new
    // connection.
    m_connectionLost = true;
    // A reply whose body runs to the close is complete now.
    if (FinishAtClose()) {
        if (m_state == kWaiting) {
            m_state = kReplied;
        }
        m_waiting = false;
        return;
    }
    if (RetryOnNewConnection()) {
        return;
    }
    const bool reportable = m_waiting && !ServerWillClose();
    m_state = kNoConnection;
    if (m_waiting) {
        m_requestText.clear();
    } else {
        // The server closed a kept connection: a request stored meanwhile goes out on a new one.
        m_reconnectPending = !m_requestText.empty();
    }
    if (reportable) {
        // Cleared before the failure is dispatched, so that no time-out follows for the same
        // request.
        m_waiting = false;
        ReportFailure("Remote disconnect.", &event);
    }
}

} // namespace BKBaseLib

/*
 * Turns what a session does into proxy events for the HTTP side, and picks the kind of proxy for a
 * host. The base class is a chain link: it listens to the next layer, passes successes on as they
 * are and rewraps failures with its own description. The direct connection has no next layer; it
 * owns a TCP session, queues outgoing bytes on it and turns the session's events into proxy
 * events. Nothing moves by itself: after BeginConnect the owner has to keep calling Update, and
 * results arrive at listeners during those calls.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/BKXProxy.h"

#include "BKOnline/BKBaseLib/src/BaseLib/BKApi.h"
#include "BKOnline/BKBaseLib/src/BaseLib/BKXSession.h"
#include "BKOnline/BKBaseLib/src/BaseLib/BKXSessionEvent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"

#include <algorithm>

namespace BKBaseLib {
namespace {

constexpr size_t kLargestSend = 65535;
// Visible only in this file and null here, so CreateProxy ends in the direct branch of
// CreateProxyWithInfo.
const ProxyInfo* g_proxySettings = nullptr;

} // namespace

// The added zero byte lets text code read the data as a C string, but the length leaves it out:
// three bytes "abc" are stored as four and reported as 3. Null data or a length below 1 leaves the
// event empty, with a null pointer and length 0.
BKXProxyEventReceiveData::BKXProxyEventReceiveData(const char* data, int32_t length)
    : BKXProxyEvent(kDataReceived) {
    if (data == nullptr || length < 1) {
        return;
    }
    m_data.assign(data, data + length);
    m_data.push_back('\0');
    m_length = length;
}

BKXProxy::BKXProxy(const char* host, uint16_t port, const ProxyInfo* settings, bool useTls)
    : m_host(host == nullptr ? "" : host), m_port(port), m_useTls(useTls) {
    if (settings == nullptr) {
        return;
    }
    m_settings = *settings;
    if (m_settings.type != 0) {
        // This marker, matched in any letter case, stands for the remote host's own name.
        if (BK_API_STRCASECMP(m_settings.host.c_str(), "ProxySameWithRemoteName") == 0) {
            m_settings.host = m_host;
        }
        // The next layer is aimed at the proxy's address, not at the remote host. It is null when
        // the next settings have a non-zero type, and BeginConnect then refuses to start.
        m_next = CreateProxyWithInfo(m_settings.host.c_str(), m_settings.port, m_settings.next, useTls);
    }
}

BKXProxy::~BKXProxy() {
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "%p", static_cast<void*>(this));
}

bool BKXProxy::BeginConnect() {
    if (m_next == nullptr) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "You need set nextproxy for tcp/ip\n");
        return false;
    }
    // Listeners go on before the next layer starts, so an outcome reported during its BeginConnect
    // is not missed. The handlers are virtual, so a derived proxy can step in at a stage, for
    // example to talk to its server once connected.
    m_next->AddListener(BKXProxyEvent::kConnected, Delegate::ForMember<BKXProxy>(this, &BKXProxy::OnConnectSuccess));
    m_next->AddListener(BKXProxyEvent::kFailed, Delegate::ForMember<BKXProxy>(this, &BKXProxy::OnConnectFailed));
    m_next->AddListener(BKXProxyEvent::kDisconnected, Delegate::ForMember<BKXProxy>(this, &BKXProxy::OnDisconnect));
    m_next->AddListener(BKXProxyEvent::kVerificationFailed,
                        Delegate::ForMember<BKXProxy>(this, &BKXProxy::OnProxyVerificationFailed));
    m_next->AddListener(BKXProxyEvent::kDataReceived, Delegate::ForMember<BKXProxy>(this, &BKXProxy::OnDataRecvSuccess));
    m_next->AddListener(BKXProxyEvent::kSendComplete, Delegate::ForMember<BKXProxy>(this, &BKXProxy::OnDataSendSuccess));
    return m_next->BeginConnect();
}

void BKXProxy::OnConnectSuccess(EventDispatcher&, BKXEvent& event) {
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, " ");
    Dispatch(event);
}

void BKXProxy::OnDataRecvSuccess(EventDispatcher&, BKXEvent& event) {
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, " ");
    Dispatch(event);
}

void BKXProxy::OnDataSendSuccess(EventDispatcher&, BKXEvent& event) {
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, " ");
    Dispatch(event);
}

// Builds a new event rather than forwarding the old one, so each link can put its own address in
// front of the text: host "p", port 8080 and an inner "X" give "[p:8080]X". The inner and settings
// pointers refer to the caller's event and to this object, so a listener must copy what it wants
// to keep past the dispatch.
void BKXProxy::Translate(int32_t code, BKXEvent& event) {
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, " ");
    BKXProxyEvent translated(code);
    const auto* proxyEvent = dynamic_cast<const BKXProxyEvent*>(&event);
    translated.description = DescribeProxy() + (proxyEvent == nullptr ? "" : proxyEvent->description);
    translated.settings = &m_settings;
    translated.inner = &event;
    Dispatch(translated);
}

void BKXProxy::OnConnectFailed(EventDispatcher&, BKXEvent& event) {
    Translate(BKXProxyEvent::kFailed, event);
}

void BKXProxy::OnDisconnect(EventDispatcher&, BKXEvent& event) {
    Translate(BKXProxyEvent::kDisconnected, event);
}

void BKXProxy::OnProxyVerificationFailed(EventDispatcher&, BKXEvent& event) {
    Translate(BKXProxyEvent::kVerificationFailed, event);
}

std::string BKXProxy::DescribeProxy() const {
    if (m_settings.type != 0 && !m_settings.host.empty()) {
        return "[" + m_settings.host + ":" + std::to_string(m_settings.port) + "]";
    }
    return "No proxy";
}

BKXProxyNone::BKXProxyNone(const char* host, uint16_t port, const ProxyInfo* settings, bool useTls)
    : BKXProxy(host, port, settings, useTls) {}

// Defined here because the header only forward-declares the session class, and deleting it needs
// the full type.
BKXProxyNone::~BKXProxyNone() {
    m_session.reset();
}

bool BKXProxyNone::BeginConnect() {
    const SessionParam parameters(m_host.c_str(), m_port, m_useTls ? SessionParam::kTypeTls : SessionParam::kTypeTcp);
    if (m_session != nullptr) {
        // Order matters: Stop drops unsent buffers, closes the old socket and returns the session
        // to idle, the one status from which Start acts. The listeners from the first call stay
        // attached, so they are not added again.
        m_session->SetParameters(parameters);
        m_session->Stop();
        m_session->Start();
        return true;
    }
    m_session = std::make_unique<BKXSessionTcp>(parameters);
    // A null host or port 0 ends here, before any listener is attached.
    if (m_session->GetStatus() == BKXSession::kStatusError) {
        return false;
    }
    m_session->AddListener(BKXSessionEvent::kConnectSuccess,
                           Delegate::ForMember(this, &BKXProxyNone::OnTcpConnectSuccess));
    m_session->AddListener(BKXSessionEvent::kDataRecv, Delegate::ForMember(this, &BKXProxyNone::OnTcpDataRecv));
    m_session->AddListener(BKXSessionEvent::kIoError, Delegate::ForMember(this, &BKXProxyNone::OnSocketIoError));
    m_session->AddListener(BKXSessionEvent::kDisconnect, Delegate::ForMember(this, &BKXProxyNone::OnSessionDisconnect));
    m_session->AddListener(BKXSessionEvent::kSendComplete,
                           Delegate::ForMember(this, &BKXProxyNone::OnTcpSendComplete));
    m_session->Start();
    return true;
}

bool BKXProxyNone::BeginSend(const char* data, size_t length) {
    if (m_session == nullptr) {
        BK_LOG(Log::BKONLINE_LOG_WARNING, "Session is NULL.");
        return false;
    }
    // Only queues; the bytes go out during later Update calls. 150,000 bytes become buffers of
    // 65,535, 65,535 and 18,930, and each one finished raises its own send-complete event. A
    // length of 0 queues nothing.
    for (size_t offset = 0; offset < length; offset += kLargestSend) {
        auto buffer = std::make_unique<ByteBuffer>();
        buffer->Write(data + offset, static_cast<uint32_t>(std::min(kLargestSend, length - offset)));
        m_session->Enqueue(std::move(buffer));
    }
    return false;
}

void BKXProxyNone::Close() {
    if (m_session != nullptr) {
        m_session->Stop();
    }
}

bool BKXProxyNone::Update() {
    if (m_session != nullptr) {
        m_session->Update();
    }
    return true;
}

void BKXProxyNone::OnTcpConnectSuccess(EventDispatcher&, BKXEvent&) {
    BKXProxyEvent event(BKXProxyEvent::kConnected);
    Dispatch(event);
}

void BKXProxyNone::OnSocketIoError(EventDispatcher&, BKXEvent& event) {
    BKXProxyEvent translated(BKXProxyEvent::kFailed);
    translated.description = "BKXProxyNone::OnSocketIoError";
    // The cast holds because the session raises this code only with an event derived from
    // BKXSessionEvent.
    translated.errorCode = static_cast<BKXSessionEvent&>(event).GetErrorCode();
    Dispatch(translated);
}

void BKXProxyNone::OnSessionDisconnect(EventDispatcher&, BKXEvent&) {
    BKXProxyEvent event(BKXProxyEvent::kDisconnected);
    event.description = "BKXProxyNone::OnDisconnect";
    Dispatch(event);
}

void BKXProxyNone::OnTcpSendComplete(EventDispatcher&, BKXEvent&) {
    BKXProxyEvent event(BKXProxyEvent::kSendComplete);
    event.description = "BKXProxyNone::OnTcpSendComplete";
    Dispatch(event);
}

void BKXProxyNone::OnTcpDataRecv(EventDispatcher&, BKXEvent& event) {
    const ByteBuffer& buffer = static_cast<BKXSessionEventDataRecv&>(event).GetBuffer();
    // Copies the bytes out of the session's event, so listeners get the zero-terminated form.
    BKXProxyEventReceiveData received(reinterpret_cast<const char*>(buffer.data()),
                                      static_cast<int32_t>(buffer.size()));
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "Received [%d] bytes", received.GetLength());
    Dispatch(received);
}

// Callers must check for null: settings with a non-zero type produce no proxy object.
std::unique_ptr<BKXProxy> CreateProxyWithInfo(const char* host, uint16_t port, const ProxyInfo* settings,
                                              bool useTls) {
    if (settings == nullptr || settings->type == 0) {
        return std::make_unique<BKXProxyNone>(host, port, settings, useTls);
    }
    return nullptr;
}

std::unique_ptr<BKXProxy> CreateProxy(const char* host, uint16_t port, bool useTls) {
    return CreateProxyWithInfo(host, port, g_proxySettings, useTls);
}

} // namespace BKBaseLib

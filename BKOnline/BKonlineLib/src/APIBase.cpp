/*
 * Sends HTTP requests for a service client one at a time and hands their outcomes to listeners
 * through a queue. A send needs the ready state, moves to waiting and remembers one op code; a
 * reply, an error or a time-out moves back to ready and queues an event under that op code.
 * Listeners run later, from Update, which pumps the transport, checks the time-outs and then
 * delivers at most one event, so it has to be called steadily.
 */
#include "BKOnline/BKonlineLib/src/APIBase.h"

#include "BKOnline/BKBaseLib/src/BaseLib/BKApi.h"
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKBaseLib/src/BaseLib/SafePoint.h"
#include "BKOnline/BKonlineLib/src/APIBaseEvent.h"

#include <cstdio>

namespace BKonlineLib {

using BKBaseLib::BKXEvent;
using BKBaseLib::BKXHttpEvent;
using BKBaseLib::BKXHttpEventResponseReady;
using BKBaseLib::Delegate;
using BKBaseLib::EventDispatcher;
using BKBaseLib::Log;

std::string MakeClientId(const AuthorizeParam& parameters) {
    char text[100] = {};
    std::snprintf(text, sizeof text, "%d:%d:%s:%s", parameters.clientIdNumber1, parameters.clientIdNumber2,
                  parameters.clientVersion.c_str(), parameters.clientPlatform.c_str());
    return text;
}

APIBase::APIBase() : m_stateTime(BK_API_TIME()) {}

APIBase::~APIBase() {
    m_http.reset();
    // Events still queued are released undelivered.
    std::unique_ptr<BKXEvent> event;
    while (m_events.Dequeue(event, 0) == 0) {
        event.reset();
    }
}

bool APIBase::Initialize(const AuthorizeParam&, int idleSeconds) {
    m_idleSeconds = idleSeconds;
    return true;
}

bool APIBase::Dispatch(BKXEvent& event) {
    m_events.Enqueue(event.Clone());
    return true;
}

// Restarts the clock even when the state stays the same; the idle time and the request time-out
// both count from the last call.
void APIBase::SetState(int32_t state) {
    m_state = state;
    m_stateTime = BK_API_TIME();
}

void APIBase::SetHostPort(const std::string& host, int port) {
    m_hostText = host;
    if (port != 80) {
        char digits[34] = {};
        m_hostText += ":" + std::string(BK_API_ITOA(port, digits, 10));
    }
}

bool APIBase::InitHttp() {
    if (m_http == nullptr) {
        m_http = BKBaseLib::CreateHttpComponent();
        m_http->AddListener(BKXHttpEvent::kResponseReady, Delegate::ForMember<APIBase>(this, &APIBase::OnResponse));
        m_http->AddListener(BKXHttpEvent::kIoError, Delegate::ForMember<APIBase>(this, &APIBase::OnIoError));
        m_http->AddListener(BKXHttpEvent::kRequestTimeout,
                            Delegate::ForMember<APIBase>(this, &APIBase::OnRequestTimeout));
    }
    return m_http != nullptr;
}

void APIBase::Raise(int32_t type, int32_t errorCode, const std::string& message, const std::string& response) {
    APIBaseEvent event(type);
    event.SetOpCode(m_currentOpCode);
    event.SetErrorCode(errorCode);
    event.SetErrorMsg(message);
    event.SetResponse(response);
    Dispatch(event);
}

bool APIBase::Send(bool post, int32_t opCode, const std::string& url, const std::string& body,
                   const TextMap& parameters, const TextMap& headers) {
    // A false from here comes without an event, unlike a refusal by the transport below, which
    // also queues a failure.
    if (!IsReady() || !InitHttp()) {
        return false;
    }
    m_currentOpCode = opCode;
    TextMap sentHeaders = headers;
    if (m_idleSeconds == -1) {
        // emplace keeps a Connection header that the caller already gave.
        sentHeaders.emplace("Connection", "Keep-Alive");
    }
    // Set before the call, so that an answer arriving inside it, which sets ready, is not
    // overwritten with waiting.
    SetState(kStateWaiting);
    const bool accepted =
        post ? m_http->SendByPost(url, body, parameters, sentHeaders) : m_http->SendByGet(url, parameters, sentHeaders);
    if (!accepted) {
        // Nothing will answer a refused request: ready again at once, with its failure reported.
        SetState(kStateReady);
        Raise(APIBaseEvent::EventFailure, 1, "Request refused", "");
    }
    return accepted;
}

bool APIBase::SendPost(int32_t opCode, const std::string& url, const std::string& body, const TextMap& parameters,
                       const TextMap& headers) {
    return Send(true, opCode, url, body, parameters, headers);
}

bool APIBase::SendGet(int32_t opCode, const std::string& url, const TextMap& parameters, const TextMap& headers) {
    return Send(false, opCode, url, "", parameters, headers);
}

bool APIBase::SendGet(int32_t opCode, const std::string& url, const TextMap& parameters) {
    return SendGet(opCode, url, parameters, TextMap());
}

bool APIBase::SendGet(int32_t opCode, const std::string& url) {
    return SendGet(opCode, url, TextMap(), TextMap());
}

void APIBase::OnResponse(EventDispatcher&, BKXEvent& event) {
    SetState(kStateReady);
    BKXHttpEventResponseReady response = static_cast<BKXHttpEventResponseReady&>(event);
    if (response.GetStatusCode() == 200) {
        OnResponseSuccess(response);
        return;
    }
    // Raise reads the current op code after this hook, so a request sent from the hook would put
    // its own op code on the failure event.
    OnRequestFailed();
    Raise(APIBaseEvent::EventFailure, response.GetStatusCode(), response.GetHeader("response_msg"), response.GetBody());
}

void APIBase::OnIoError(EventDispatcher&, BKXEvent&) {
    m_http->Close();
    SetState(kStateReady);
    BK_LOG(Log::BKONLINE_LOG_ERROR, " ");
    OnRequestFailed();
    Raise(APIBaseEvent::EventIoError, 3, "", "");
}

void APIBase::OnRequestTimeout(EventDispatcher&, BKXEvent&) {
    m_http->Close();
    SetState(kStateReady);
    BK_LOG(Log::BKONLINE_LOG_ERROR, " ");
    OnRequestFailed();
    Raise(APIBaseEvent::EventTimeout, 2, "", "");
}

bool APIBase::Update() {
    // Declared first and so destroyed last: whatever a listener hands to DeleteLater, this client
    // included, lives until Update has finished with it.
    const BKBaseLib::SafePoint pump;
    if (m_http != nullptr) {
        m_http->Update();
        // Strictly greater: with 8 idle seconds, a connection ready since second 100 is closed at
        // 109, not at 108.
        if (m_state == kStateReady && m_idleSeconds != -1 && BK_API_TIME() - m_stateTime > m_idleSeconds) {
            BK_LOG(Log::BKONLINE_LOG_WARNING, "IDLE Timeout(%ds), Closing HTTP", m_idleSeconds);
            // The move empties m_http at once, so the next request makes a new component; the old
            // one lives until the outermost SafePoint closes.
            BKBaseLib::SafePoint::DeleteLater(std::move(m_http));
        }
    }
    // Covers a component that reports nothing: a request sent at second 100 is given up at 131,
    // and its component goes with it.
    if (m_state == kStateWaiting && BK_API_TIME() - m_stateTime >= kRequestTimeoutSeconds) {
        BK_LOG(Log::BKONLINE_LOG_WARNING, "Request Timeout(%ds), Closing HTTP", 30);
        if (m_http != nullptr) {
            BKBaseLib::SafePoint::DeleteLater(std::move(m_http));
        }
        SetState(kStateReady);
        OnRequestFailed();
        Raise(APIBaseEvent::EventTimeout, 2, "Request timeout", "");
    }
    std::unique_ptr<BKXEvent> event;
    if (m_events.Dequeue(event, 0) != 0) {
        return true;
    }
    // The qualified call reaches the base dispatcher; this class's own Dispatch would only queue
    // the event again.
    return EventDispatcher::Dispatch(*event);
}

} // namespace BKonlineLib

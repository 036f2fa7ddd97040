/*
 * Stores and reads keyed data on the storage service, after a chain of start-up steps driven by
 * two sub-clients. Initialize creates both; the sign-in client's ready event triggers the
 * authorization, its token is kept, and the locator is then asked for the storage host. Once the
 * host is known, listeners get a success event with OpStorageReady, the signal to wait for before
 * the first put or get. HandleResponse moves the chain on, and Update has to keep running for it
 * to advance.
 */
#include "BKOnline/BKonlineLib/src/QuorraComponent.h"

#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttpProtocol.h"
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKBaseLib/src/BaseLib/SafePoint.h"
#include "BKOnline/BKonlineLib/src/APIBaseEvent.h"

namespace BKonlineLib {

using BKBaseLib::BKXEvent;
using BKBaseLib::Delegate;
using BKBaseLib::EventDispatcher;
using BKBaseLib::Log;

namespace {

constexpr const char* kStorageServiceName = "storage";

} // namespace

QuorraComponent::QuorraComponent() {
    m_scopeName = kStorageServiceName;
    m_serviceName = kStorageServiceName;
}

QuorraComponent::~QuorraComponent() {
    // Either sub-client may be the sender of the event being handled: they go when the chain is over.
    BKBaseLib::SafePoint::DeleteLater(std::move(m_locator));
    BKBaseLib::SafePoint::DeleteLater(std::move(m_tollan));
}

Quorra* CreateQuorra() {
    return new QuorraComponent();
}

// Returns false with nothing changed when a sign-in text is missing. Calling it again replaces
// both sub-clients and starts the chain over.
bool QuorraComponent::Initialize(const AuthorizeParam& parameters, int idleSeconds) {
    if (!parameters.isInit()) {
        return false;
    }
    m_signIn = parameters;
    // The old client may be the sender of the event being handled, so its deletion waits for that
    // call chain to end; the pointer is free for the new one at once.
    BKBaseLib::SafePoint::DeleteLater(std::move(m_locator));
    m_locator = std::make_unique<MerrowComponent>();
    ListenToEveryType(*m_locator, this, &QuorraComponent::HandleResponse);
    BKBaseLib::SafePoint::DeleteLater(std::move(m_tollan));
    m_tollan = std::make_unique<TollanComponent>();
    ListenToEveryType(*m_tollan, this, &QuorraComponent::HandleResponse);
    m_tollan->Initialize(parameters, kSignInIdleSeconds);
    SetState(kStateInitializing);
    APIBase::Initialize(parameters, idleSeconds);
    return true;
}

void QuorraComponent::HandleResponse(EventDispatcher& sender, BKXEvent& event) {
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, " ");
    // A sub-client replaced meanwhile reports nothing.
    if (&sender != m_locator.get() && &sender != m_tollan.get()) {
        return;
    }
    // A failure of either sub-client stops the chain, and a copy goes to this client's listeners
    // with the sub-client's own op code, which tells them the step that failed.
    if (event.GetType() != APIBaseEvent::EventSuccess) {
        SetState(kStateIdle);
        Dispatch(event);
        return;
    }
    switch (static_cast<APIBaseEvent&>(event).GetOpCode()) {
    case APIBaseEvent::OpServiceReady:
        SetState(kStateReady);
        m_tollan->SendAuthorize(m_signIn, m_scopeName, "", "");
        break;
    case APIBaseEvent::OpAuthorize:
        // Kept here because each put and get sends it as a parameter.
        m_accessToken = m_tollan->GetAccessToken();
        SetState(kStateReady);
        m_locator->Sendlocate(m_serviceName);
        // The token itself is a secret: only that it came is logged.
        BK_LOG(Log::BKONLINE_LOG_WARNING, "GetAccessToken");
        break;
    case APIBaseEvent::OpLocate: {
        SetHostPort(m_locator->GetHost(), m_locator->GetPort());
        SetState(kStateReady);
        BK_LOG(Log::BKONLINE_LOG_WARNING, "GetHostPort: [%s]", m_hostText.c_str());
        // The locator's own success event is not passed on; this one takes its place.
        APIBaseEvent ready(APIBaseEvent::EventSuccess);
        ready.SetOpCode(APIBaseEvent::OpStorageReady);
        Dispatch(ready);
        break;
    }
    default:
        break;
    }
}

bool QuorraComponent::Update() {
    bool pumped = true;
    if (m_locator != nullptr) {
        pumped = m_locator->Update();
    }
    // The sign-in client is pumped even when the locator returned false. This client's own queue
    // is served only if both returned true; otherwise its events wait for a later Update. Coming
    // last, it can deliver in the same call what HandleResponse has just queued.
    if (m_tollan != nullptr && !m_tollan->Update()) {
        pumped = false;
    }
    return pumped ? APIBase::Update() : false;
}

// Owner "player:ann" and key "slot1" give the path /data/player%3Aann/slot1 on the located host.
std::string QuorraComponent::DataUrl(const std::string& owner, const std::string& key) const {
    // A player's owner text is "type:name"; its colon travels as %3A and no "/" in it can change the path.
    return "https://" + m_hostText + "/data/" + BKBaseLib::BKXHttpProtocol::EncodePathSegment(owner) + "/" +
           BKBaseLib::BKXHttpProtocol::EncodePathSegment(key);
}

bool QuorraComponent::SendQuorraPutData(const std::string& key, const std::string& data, const std::string& owner,
                                        bool isPublic) {
    const std::string url = DataUrl(owner, key);
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "SendQuorraPutData: %s", url.c_str());
    // The data travels as a parameter and the body stays empty. The line logged above holds the
    // URL alone, without the token or the data.
    const TextMap query{
        {"visibility", isPublic ? "public" : "private"}, {"access_token", m_accessToken}, {"data", data}};
    return SendPost(APIBaseEvent::OpPutData, url, "", query, TextMap());
}

bool QuorraComponent::SendQuorraGetData(const std::string& key, const std::string& owner) {
    const std::string url = DataUrl(owner, key);
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "SendQuorraGetData: %s", url.c_str());
    return SendGet(APIBaseEvent::OpGetData, url, {{"access_token", m_accessToken}});
}

void QuorraComponent::OnResponseSuccess(BKBaseLib::BKXHttpEventResponseReady& response) {
    const std::string& body = response.GetBody();
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "%s", body.c_str());
    // With one request out at a time, the current op code is that of the request answered here.
    if (m_currentOpCode == APIBaseEvent::OpPutData) {
        Raise(APIBaseEvent::EventSuccess, 0, "", body);
    } else if (m_currentOpCode == APIBaseEvent::OpGetData) {
        // Built by hand because Raise makes a plain APIBaseEvent, which has no GetData. The body
        // goes into both fields, and Clone keeps the derived type through the queue.
        QuorraGetDataEvent event(APIBaseEvent::EventSuccess);
        event.SetOpCode(APIBaseEvent::OpGetData);
        event.SetResponse(body);
        event.SetData(body);
        Dispatch(event);
    }
}

} // namespace BKonlineLib

#include "IO/Network/ConclaveManager/CTollan.h"

#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKBaseLib/src/BaseLib/SafePoint.h"
#include "BKOnline/BKonlineLib/src/APIBaseEvent.h"
#include "BKOnline/BKonlineLib/src/TollanComponent.h"
#include "IO/Network/ConclaveManager/CYsolde.h"

#include <random>

using BKBaseLib::Log;
using BKonlineLib::APIBaseEvent;

namespace {

// Six decimal digits, drawn afresh for each sign-in so that an answer to an old one cannot be replayed. They come
// from the system's entropy: a nonce is no game chance, and one that repeated from run to run would defeat it.
std::string DrawNonce() {
    std::random_device source; // check-random: allowed (a sign-in nonce must differ between runs)
    std::uniform_int_distribution<int> digit(0, 9);
    std::string nonce(6, '0');
    for (char& c : nonce) {
        c = static_cast<char>('0' + digit(source));
    }
    return nonce;
}

} // namespace

CTollan::CTollan(const BKonlineLib::AuthorizeParam& parameters)
    : m_parameters(parameters), m_component(BKonlineLib::CreateTollan()) {
    BKonlineLib::ListenToEveryType(*m_component, this, &CTollan::HandleResponse);
}

CTollan::~CTollan() {
    BKBaseLib::SafePoint::DeleteLater(std::move(m_component));
}

void CTollan::Initialize() {
    m_nonce = DrawNonce();
    // A locate that cannot be sent (no locator in the configuration) ends the authorisation at once: nothing
    // would ever answer it.
    if (m_component != nullptr && !m_component->Initialize(m_parameters, kServiceIdleSeconds)) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "The authorisation cannot locate its service");
        m_failed = 1;
        m_done = 1;
    }
}

bool CTollan::SendAuthorize() {
    return m_component->SendAuthorize(m_parameters, "auth", "", "");
}

void CTollan::HandleResponse(BKBaseLib::EventDispatcher&, BKBaseLib::BKXEvent& event) {
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "EventType:%d ", event.GetType());
    const auto& result = static_cast<const APIBaseEvent&>(event);
    if (event.GetType() != APIBaseEvent::EventSuccess && result.GetErrorCode() != 0) {
        LogServiceFailure(event);
        // The client is the sender of this event: it goes once the dispatch is over.
        BKBaseLib::SafePoint::DeleteLater(std::move(m_component));
        m_failed = 1;
        m_done = 1;
        return;
    }
    const std::string& user = m_parameters.username;
    const std::string& password = m_parameters.password;
    const std::string& type = m_parameters.credentialType;
    switch (result.GetOpCode()) {
    case APIBaseEvent::OpServiceReady:
        m_located = 1;
        SendAuthorize();
        break;
    case APIBaseEvent::OpAuthorize:
        m_accessToken = m_component->GetAccessToken();
        m_component->SendCheckAccountExists(user, type);
        break;
    case APIBaseEvent::OpCheckAccountExists:
        BK_LOG(Log::BKONLINE_LOG_WARNING, "The Account Is Exist");
        m_component->AddCredentials(user, password, type, m_parameters);
        break;
    case APIBaseEvent::OpAddCredentials:
    case APIBaseEvent::OpAddPermission:
        m_component->SendAuthenticate(user, password, type);
        break;
    case APIBaseEvent::OpAuthenticate:
        m_component->SendEncyptToken(m_accessToken, m_nonce);
        break;
    case APIBaseEvent::OpEncryptToken:
        m_component->SendVerifyToken(
            static_cast<const BKonlineLib::TollanEncryptTokenEvent&>(event).GetEncryptedToken(), m_nonce);
        break;
    case APIBaseEvent::OpVerifyToken:
        BK_LOG(Log::BKONLINE_LOG_WARNING, "Verify Token Success");
        m_done = 1;
        break;
    case APIBaseEvent::OpCreateAccount:
        m_done = 1;
        m_component->SendAuthenticate(user, password, type);
        break;
    default:
        m_done = 1;
        break;
    }
}

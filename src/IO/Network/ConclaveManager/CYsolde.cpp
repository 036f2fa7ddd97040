/*
 * Asks the process-wide configuration client for the game's settings and turns its answer into a
 * ready or a failed flag. The constructor registers HandleResponse for the client's event types,
 * Initialize clears the flags and sends the request, and the answer comes back through
 * HandleResponse. The client is borrowed, not owned, so the destructor has to take the listeners
 * off it.
 */
#include "IO/Network/ConclaveManager/CYsolde.h"

#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKonlineLib/src/APIBaseEvent.h"
#include "BKOnline/BKonlineLib/src/YsoldeComponent.h"

using BKBaseLib::Log;
using BKonlineLib::APIBaseEvent;

// The cast is unchecked: pass only events that really are APIBaseEvent objects, as those of the
// service clients are.
void LogServiceFailure(const BKBaseLib::BKXEvent& event) {
    const auto& failure = static_cast<const APIBaseEvent&>(event);
    BK_LOG(Log::BKONLINE_LOG_ERROR, "There happened a ERROR: [opcode:%d, errorcode:%d, errormsg:%s ] %s",
           failure.GetOpCode(), failure.GetErrorCode(), failure.GetErrorMsg().c_str(),
           failure.GetResponse().c_str());
}

CYsolde::CYsolde(const BKonlineLib::AuthorizeParam& parameters)
    : m_parameters(parameters), m_component(&BKonlineLib::ServerConfig::Instance()) {
    BKonlineLib::ListenToEveryType(*m_component, this, &CYsolde::HandleResponse);
}

CYsolde::~CYsolde() {
    // The configuration client outlives the handler: it must not call back into it.
    for (int32_t type = APIBaseEvent::EventSuccess; type <= APIBaseEvent::EventIoError; ++type) {
        m_component->RemoveListener(type);
    }
}

void CYsolde::Initialize() {
    m_ready = 0;
    m_failed = 0;
    // A request that cannot be sent (a refused address, no client id) fails the configuration at once:
    // nothing would ever answer it.
    if (!m_component->Initialize(m_parameters, kServiceIdleSeconds)) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "The configuration cannot be asked for");
        m_failed = 1;
    }
}

void CYsolde::HandleResponse(BKBaseLib::EventDispatcher&, BKBaseLib::BKXEvent& event) {
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "EventType:%d ", event.GetType());
    const auto& result = static_cast<const APIBaseEvent&>(event);
    // Both conditions must hold for a failure; an event of another type whose error code is 0 goes
    // on to the opcode test.
    if (event.GetType() != APIBaseEvent::EventSuccess && result.GetErrorCode() != 0) {
        LogServiceFailure(event);
        m_failed = 1;
        return;
    }
    if (result.GetOpCode() != APIBaseEvent::OpGetConfig) {
        return;
    }
    if (m_component->GetMerrowUrl().empty()) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "The configuration service has no settings for this game identifier");
        return;
    }
    // Reached only by a configuration answer that left a non-empty Merrow URL in the client.
    m_ready = 1;
}

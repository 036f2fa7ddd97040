/*
 * Asks the locator for a service's address and keeps the host and port from its reply. The host
 * rule is applied twice, to the locator before anything is sent and to the located host before it
 * is stored. The outcome of a request is queued as an event, and listeners then read the address
 * through the getters.
 */
#include "BKOnline/BKonlineLib/src/MerrowComponent.h"

#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttpProtocol.h"
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKonlineLib/src/APIBaseEvent.h"
#include "BKOnline/BKonlineLib/src/ServiceHostPolicy.h"
#include "BKOnline/BKonlineLib/src/YsoldeComponent.h"

#include <cstdlib>

namespace BKonlineLib {

using BKBaseLib::Log;

MerrowComponent::MerrowComponent() {
    SetState(kStateReady);
}

bool MerrowComponent::Sendlocate(const std::string& service) {
    const std::string& base = ServerConfig::Instance().GetMerrowUrl();
    if (base.empty()) {
        BK_LOG(Log::BKONLINE_LOG_WARNING, "Get merrow url error, you MUST first initialize ServerConfig::Instance().");
        return false;
    }
    if (!ServiceHostPolicy::IsAllowedHost(ServiceHostPolicy::HttpsHost(base))) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "The locator is refused: %s is not https on an allowed host", base.c_str());
        return false;
    }
    const std::string url = base + "/locate";
    // Forgets the previous address first, so that after a failed lookup the getters give an empty
    // host and port 0, not the address of an earlier service.
    m_host.clear();
    m_port = 0;
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "%s", url.c_str());
    return SendGet(APIBaseEvent::OpLocate, url, {{"service", service}});
}

void MerrowComponent::OnResponseSuccess(BKBaseLib::BKXHttpEventResponseReady& response) {
    const std::string& body = response.GetBody();
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "%s", body.c_str());
    const std::vector<std::string> pieces = BKBaseLib::BKXHttpProtocol::Split(body, ":", "", -1);
    // A port outside 1..65535 is no port (70000 would otherwise wrap to another one).
    // Read as atoi does (leading blanks, a sign, up to the first non-digit), but in full width.
    const long port = pieces.size() == 2 ? std::strtol(pieces[1].c_str(), nullptr, 10) : 0;
    // Exactly two pieces are needed, so a bare host fails, and so does a port text without leading
    // digits, which reads as 0. A port of "443abc" reads as 443 and passes.
    if (pieces.size() != 2 || port < 1 || port > 65535) {
        Raise(APIBaseEvent::EventFailure, 1, "", body);
        return;
    }
    if (!ServiceHostPolicy::IsAllowedHost(pieces[0])) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "The located service is refused: %s is not an allowed host",
               pieces[0].c_str());
        Raise(APIBaseEvent::EventFailure, 1, "", body);
        return;
    }
    m_host = pieces[0];
    m_port = static_cast<uint16_t>(port);
    Raise(APIBaseEvent::EventSuccess, 0, "", body);
}

} // namespace BKonlineLib

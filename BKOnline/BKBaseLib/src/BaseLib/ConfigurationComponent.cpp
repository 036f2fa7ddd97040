/*
 * Passes the CA file path to and from the process-wide trust anchor setting; m_path is only a
 * local copy, refreshed on each access.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/ConfigurationComponent.h"

#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "platform/net/TrustAnchors.h"

namespace BKBaseLib {

ConfigurationComponent& ConfigurationComponent::Instance() {
    static ConfigurationComponent configuration;
    return configuration;
}

const std::string& ConfigurationComponent::SetCAFileFullPath(const char* path) {
    platform::net::SetTrustAnchorFile(path == nullptr ? "" : path);
    // The path is read back so that the answer is what the setting holds. The returned reference
    // is to m_path, which later calls of either path method rewrite.
    m_path = platform::net::TrustAnchorFile();
    return m_path;
}

std::string ConfigurationComponent::GetCAFileFullPath() {
    m_path = platform::net::TrustAnchorFile();
    if (m_path.empty()) {
        BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "Because you use HTTPS to connect server, so you need call "
                                            "sConfiguration.SetCAFileFullPath to set CA file path.");
        BK_LOG(Log::BKONLINE_LOG_TRACE_ALL,
               "You can copy CA file from [\"trunk/cert/BrenmarkCA.pem\"] to  your project.");
    }
    return m_path;
}

} // namespace BKBaseLib

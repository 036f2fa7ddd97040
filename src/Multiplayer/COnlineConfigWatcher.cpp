#include "Multiplayer/COnlineConfigWatcher.h"

#include "bkf/DebugOutput.h"

namespace {

// Without the configuration the game plays offline: a web service that does not answer is no fault of the
// program (the sample bundle's host is a port nothing listens on), so the line tells what follows.
void LogConfigFailure(int32_t errorId) {
    bkf::Printf("[online] no server configuration (code %d): playing offline", static_cast<int>(errorId));
}

} // namespace

COnlineConfigWatcher::COnlineConfigWatcher(const char* gameVersion, int32_t gameId)
    : m_config(std::make_unique<BKXPlayerSereverConfig>(gameVersion, gameId)) {
    m_config->SetObserver(this);
}

void COnlineConfigWatcher::Request() {
    int status = 0;
    m_errorId = 0;
    if (m_config->GetWebConfig(status) == 0) {
        m_state = kStateIdle;
        m_errorId = status;
        return;
    }
    m_state = status == 1 ? kStateReady : kStateWaiting;
}

void COnlineConfigWatcher::Update() {
    m_config->Update();
}

void COnlineConfigWatcher::OnNetworkError() {
    m_state = kStateIdle;
    m_errorId = kErrorNetwork;
    LogConfigFailure(m_errorId);
}

void COnlineConfigWatcher::OnRequestTimeout(int function) {
    if (function == BKXPlayerSereverConfig::kFunctionConfig) {
        m_errorId = kErrorTimeout;
        m_state = kStateIdle;
        LogConfigFailure(m_errorId);
    }
}

void COnlineConfigWatcher::OnRequestSuccess(int function, const char* /*text*/, int /*length*/) {
    if (function == BKXPlayerSereverConfig::kFunctionConfig) {
        m_errorId = 0;
        m_state = kStateReady;
    }
}

void COnlineConfigWatcher::OnRequestFailure(int function, int code) {
    if (function == BKXPlayerSereverConfig::kFunctionConfig) {
        m_errorId = code;
        m_state = kStateIdle;
        LogConfigFailure(m_errorId);
    }
}

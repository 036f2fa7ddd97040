#include "Multiplayer/COnlineHub.h"

#include <algorithm>
#include <cstring>

COnlineHub* COnlineHub::s_instance = nullptr;

COnlineHub::COnlineHub() {
    s_instance = this;
}

COnlineHub::~COnlineHub() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void COnlineHub::Init(const char* gameVersion, int32_t gameId) {
    m_onlineReady = false;
    m_configWatcher = std::make_unique<COnlineConfigWatcher>(gameVersion, gameId);
    m_configWatcher->Request();
}

bool COnlineHub::IsReady() {
    if (m_configWatcher == nullptr) {
        return m_onlineReady;
    }
    if (m_configWatcher->state() == COnlineConfigWatcher::kStateReady) {
        return true;
    }
    if (m_configWatcher->state() == COnlineConfigWatcher::kStateIdle &&
        (m_configWatcher->errorId() == 0 || m_configWatcher->errorId() == -1)) {
        m_configWatcher->Request();
        return m_configWatcher->state() == COnlineConfigWatcher::kStateReady;
    }
    return m_onlineReady;
}

void COnlineHub::Update() {
    if (m_configWatcher != nullptr) {
        m_configWatcher->Update();
        if (m_configWatcher->state() == COnlineConfigWatcher::kStateReady) {
            m_configWatcher.reset();
            m_signIn = std::make_unique<COnlineSignIn>();
            m_onlineReady = true;
        }
    }
    if (m_signIn != nullptr) {
        m_signIn->Update();
    }
    m_lobby->Update();
}

void COnlineHub::LoadLoginInfo(const char* name, const char* password) {
    m_userName.assign(name != nullptr ? name : "", name != nullptr ? strnlen(name, kLoginFieldBytes) : 0);
    m_password.assign(password != nullptr ? password : "",
                      password != nullptr ? strnlen(password, kLoginFieldBytes) : 0);
    m_rememberMe = !m_password.empty();
}

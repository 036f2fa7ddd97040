/*
 * Holds the game's online layer together across two phases. Init starts a configuration request
 * held by a watcher; the Update that finds it ready destroys the watcher, creates the account
 * object, reads the stored login and marks the hub ready. Later Updates pump the account, the
 * match services if they were created, and the lobby. The login texts live here and reach storage
 * through the host's callbacks, so the host has to be set before the configuration arrives for a
 * stored login to be found.
 */
#include "Multiplayer/COnlineHub.h"

#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"

#include "bkf/DebugOutput.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstring>

COnlineHub* COnlineHub::s_instance = nullptr;

COnlineHub::COnlineHub() {
    s_instance = this;
}

COnlineHub::~COnlineHub() {
    if (!m_password.empty()) {
        OPENSSL_cleanse(m_password.data(), m_password.size());
    }
    // A hub made later may have published itself already; its pointer must survive the end of this
    // one.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

void COnlineHub::Init(const char* gameVersion, int32_t gameId) {
    s_instance = this;
    m_onlineReady = false;
    m_configWatcher = std::make_unique<COnlineConfigWatcher>(gameVersion, gameId);
    m_configWatcher->Request();
}

void COnlineHub::Shutdown() {
    m_configWatcher.reset();
    m_kelvo.reset();
    m_matchServices.reset();
    // Replaced rather than reset, because Update and SetTournamentId use m_lobby without a null
    // check.
    m_lobby = std::make_unique<CLobbySkin>();
    m_onlineReady = false;
    // The online library's shared state: the host names it looked up.
    SockUtility::ClearHostCache();
}

bool COnlineHub::IsReady() {
    if (m_configWatcher == nullptr) {
        return m_onlineReady;
    }
    // True can come one step before the account exists: the next Update creates it, so GetKelvo
    // may still return null.
    if (m_configWatcher->state() == COnlineConfigWatcher::kStateReady) {
        return true;
    }
    // Id 0 or -1 allows another request. Ids such as -2 (network) or 41 (time-out) block it until
    // ClearConfigError sets the id to 0, so a failed service is not asked on every call.
    if (m_configWatcher->state() == COnlineConfigWatcher::kStateIdle &&
        (m_configWatcher->errorId() == 0 || m_configWatcher->errorId() == -1)) {
        m_configWatcher->Request();
        return m_configWatcher->state() == COnlineConfigWatcher::kStateReady;
    }
    return m_onlineReady;
}

int32_t COnlineHub::GetConfigState() const {
    if (m_configWatcher != nullptr) {
        return m_configWatcher->state();
    }
    return m_onlineReady ? COnlineConfigWatcher::kStateReady : COnlineConfigWatcher::kStateIdle;
}

int32_t COnlineHub::GetConfigError() const {
    return m_configWatcher != nullptr ? m_configWatcher->errorId() : 0;
}

void COnlineHub::ClearConfigError() {
    if (m_configWatcher != nullptr) {
        m_configWatcher->ClearError();
    }
}

void COnlineHub::Update() {
    if (m_configWatcher != nullptr) {
        m_configWatcher->Update();
        if (m_configWatcher->state() == COnlineConfigWatcher::kStateReady) {
            // With the watcher gone, IsReady and GetConfigState answer from m_onlineReady, which
            // is set a few lines below.
            m_configWatcher.reset();
            bkf::Printf("[online] config ok");
            m_kelvo = std::make_unique<CKelvo>();
            ReadUserInfo();
            m_onlineReady = true;
        }
    }
    if (m_kelvo != nullptr) {
        m_kelvo->Update();
    }
    if (m_matchServices != nullptr) {
        m_matchServices->Update();
    }
    m_lobby->Update();
}

CMatchServices& COnlineHub::CreateMatchServices(bool secure) {
    m_matchServices = std::make_unique<CMatchServices>(secure);
    // SetTournamentId reaches only services that exist at that moment, so new ones are given the
    // stored id here.
    m_matchServices->matchWeb().SetTournamentId(m_tournamentId);
    return *m_matchServices;
}

void COnlineHub::SetTournamentId(int32_t id) {
    m_tournamentId = id;
    if (m_matchServices != nullptr) {
        m_matchServices->matchWeb().SetTournamentId(id);
    }
    m_lobby->SetTournamentId(id);
}

void COnlineHub::LoadLoginInfo(const char* name, const char* password) {
    m_userName.assign(name != nullptr ? name : "", name != nullptr ? strnlen(name, kLoginFieldBytes) : 0);
    m_password.assign(password != nullptr ? password : "",
                      password != nullptr ? strnlen(password, kLoginFieldBytes) : 0);
    m_rememberMe = !m_password.empty();
}

void COnlineHub::SetLoginInfo(const std::string& name, const std::string& password, bool rememberMe) {
    m_userName = name.substr(0, kLoginFieldBytes);
    if (!m_password.empty()) {
        OPENSSL_cleanse(m_password.data(), m_password.size());
    }
    m_password = password.substr(0, kLoginFieldBytes);
    m_rememberMe = rememberMe;
}

namespace {

SOnlineHubHost g_host;

} // namespace

void COnlineHub::SetHost(const SOnlineHubHost& host) {
    g_host = host;
}

const SOnlineHubHost& COnlineHub::GetHost() {
    return g_host;
}

bool COnlineHub::ReadUserInfo() {
    // The extra byte and the zero fill keep a text of full length terminated.
    std::array<char, kLoginFieldBytes + 1> name{};
    std::array<char, kLoginFieldBytes + 1> password{};
    const SOnlineHubHost& host = GetHost();
    const bool read = host.readUserInfo != nullptr &&
                      host.readUserInfo(name.data(), name.size(), password.data(), password.size());
    if (read) {
        LoadLoginInfo(name.data(), password.data());
    }
    OPENSSL_cleanse(password.data(), password.size());
    return read;
}

bool COnlineHub::SaveUserInfo() {
    const SOnlineHubHost& host = GetHost();
    return host.saveUserInfo != nullptr && host.saveUserInfo(m_rememberMe, m_userName.c_str(), m_password.c_str());
}

// Packs a version into one number that compares in version order: "1.2.3b" gives 1000000 + 20000 +
// 300 + 2 = 1020302. The length limits are those of "1.2.3" and "10.20.30b".
int32_t COnlineHub::VersionValue(const std::string& text) {
    if (text.size() < 5 || text.size() > 9) {
        return -1;
    }
    int32_t parts[3] = {};
    int letter = 0;
    size_t at = 0;
    for (int part = 0; part < 3; ++part) {
        int digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            // Two digits at most keep each part below 100, so no part spills into the next one's
            // range.
            if (++digits > 2) {
                return -1;
            }
            parts[part] = parts[part] * 10 + (text[at] - '0');
            ++at;
        }
        if (digits == 0) {
            return -1;
        }
        if (part < 2) {
            if (at >= text.size() || text[at] != '.') {
                return -1;
            }
            ++at;
        }
    }
    if (at < text.size()) {
        const char c = text[at];
        // A single letter may follow, and only as the last character.
        if (at + 1 != text.size() || !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            return -1;
        }
        letter = c - 96;
    }
    return parts[0] * 1000000 + parts[1] * 10000 + parts[2] * 100 + letter;
}

bool COnlineHub::IsNewVersionAvailable() {
    // An empty or malformed version gives -1 on either side, and the answer is then false.
    const int32_t latest = VersionValue(GetLatestVersion());
    const int32_t running = VersionValue(GetConfigGameVersion());
    return latest >= 0 && running >= 0 && latest > running;
}

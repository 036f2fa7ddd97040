/*
 * Keeps the library's settings in two separate maps, one for the service's values and one for the
 * bundle's. The free functions at the end are shortcuts that read the single instance. Look-ups
 * return references into the maps, so a caller that needs a text past the next change or clear
 * must copy it.
 */
#include "BKXPlayer/src/Online/ServerConfigStore.h"

namespace {

// Gives look-ups of an absent key something to refer to that outlives the call.
const std::string kEmpty;
constexpr size_t kMaxGameVersion = 49;

} // namespace

ServerConfigStore& ServerConfigStore::Instance() {
    static ServerConfigStore store;
    return store;
}

// Assigning a fresh store resets each member, the loaded flag and game identity included, which
// ClearValues leaves alone.
void ServerConfigStore::Clear() {
    *this = ServerConfigStore();
}

void ServerConfigStore::setGameVersion(const std::string& version) {
    m_gameVersion = version.substr(0, kMaxGameVersion);
}

const std::string& ServerConfigStore::GetValue(const std::string& key) const {
    const auto found = m_values.find(key);
    return found == m_values.end() ? kEmpty : found->second;
}

void ServerConfigStore::SetValue(const std::string& key, const std::string& value) {
    m_values[key] = value;
    // Keeps the flag in step with the map: exactly "1" sets it, another value resets it.
    if (key == "configured") {
        m_configured = value == "1";
    }
}

bool ServerConfigStore::IsComplete() const {
    // Only presence counts; a key stored with an empty value passes.
    return m_values.count("XplayerURL") != 0 && m_values.count("type") != 0 && m_values.count("XPPHPVerNo") != 0;
}

const std::string& ServerConfigStore::GetBundleSetting(const std::string& key) const {
    const auto found = m_bundleSettings.find(key);
    return found == m_bundleSettings.end() ? kEmpty : found->second;
}

void ServerConfigStore::SetBundleSetting(const std::string& key, const std::string& value) {
    m_bundleSettings[key] = value;
}

const std::string& GetConfigValue(const std::string& key) {
    return ServerConfigStore::Instance().GetValue(key);
}

const std::string& GetLatestVersion() {
    return GetConfigValue("latest");
}

const std::string& GetPhpVersion() {
    return GetConfigValue("XPPHPVerNo");
}

const std::string& GetXplayerURL() {
    return GetConfigValue("XplayerURL");
}

int32_t GetConfigGameId() {
    return ServerConfigStore::Instance().gameId();
}

const std::string& GetConfigGameVersion() {
    return ServerConfigStore::Instance().gameVersion();
}

int IsCcMissing() {
    const ServerConfigStore& store = ServerConfigStore::Instance();
    // An empty store answers 0, so "cc" is not reported missing before any value has arrived.
    return !store.values().empty() && store.GetValue("cc").empty() ? 1 : 0;
}

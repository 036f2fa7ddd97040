#pragma once

#include <cstdint>
#include <map>
#include <string>

// The process-wide store of the library's settings: the web service's address, protocol version and the
// game's identity, filled from the configuration reply or the saved "serverConfig.sav", and the
// bundle's "oconf.bar" settings (hosts, ports, game id, "CAFilePath"). Values are never logged.
class ServerConfigStore {
public:
    static ServerConfigStore& Instance();
    // Empties the store and the bundle settings (tests; a new configuration request).
    void Clear();

    bool loaded() const { return m_loaded; }
    void setLoaded(bool loaded) { m_loaded = loaded; }
    int32_t gameId() const { return m_gameId; }
    void setGameId(int32_t gameId) { m_gameId = gameId; }
    const std::string& gameVersion() const { return m_gameVersion; }
    // At most 49 characters are kept.
    void setGameVersion(const std::string& version);
    bool configured() const { return m_configured; }

    // The value of a key, or the empty text.
    const std::string& GetValue(const std::string& key) const;
    void SetValue(const std::string& key, const std::string& value);
    const std::map<std::string, std::string>& values() const { return m_values; }
    // Empties the service settings (a new configuration request).
    void ClearValues() {
        m_values.clear();
        m_configured = false;
    }
    // The three keys a complete configuration holds.
    bool IsComplete() const;

    // The bundle's settings ("oconf.bar"), read by ReadBundleSettings.
    const std::string& GetBundleSetting(const std::string& key) const;
    void SetBundleSetting(const std::string& key, const std::string& value);
    void ClearBundleSettings() { m_bundleSettings.clear(); }

private:
    bool m_loaded = false;
    int32_t m_gameId = 0;
    std::string m_gameVersion;
    std::map<std::string, std::string> m_values;
    bool m_configured = false;
    std::map<std::string, std::string> m_bundleSettings;
};

const std::string& GetConfigValue(const std::string& key);
const std::string& GetLatestVersion();
const std::string& GetPhpVersion();
const std::string& GetXplayerURL();
int32_t GetConfigGameId();
const std::string& GetConfigGameVersion();
// 1 when the store is not empty and "cc" is absent or empty; else 0.
int IsCcMissing();

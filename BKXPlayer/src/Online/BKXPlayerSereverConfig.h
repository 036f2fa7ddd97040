#pragma once

#include "BKXPlayer/src/Online/BKXPlayerWebComponent.h"

#include <cstdint>

// Fetches the service settings (function 1) from the configuration endpoint into the settings store,
// saves them to "serverConfig.sav" and falls back to that saved copy when the endpoint fails or is too
// slow. The endpoint is the bundle's "ServerConfigScheme" (default https) and "ServerConfigHost" with the
// path "/ope/ServerConfig.php"; the game id comes from the bundle's "PRX" setting.
class BKXPlayerSereverConfig : public BKXPlayerWebComponent {
public:
    enum : int { kFunctionConfig = 1 };
    static constexpr int32_t kDefaultGameId = 18154;
    static constexpr int kIncompleteConfig = 40;
    static constexpr int kOutdatedClient = 101;
    static constexpr const char* kSchemeSetting = "ServerConfigScheme";
    static constexpr const char* kHostSetting = "ServerConfigHost";
    static constexpr const char* kDefaultHost = "config.vesk3.net";
    static constexpr const char* kEndpointPath = "/ope/ServerConfig.php";

    struct Date {
        int32_t yearsSince1900 = 0;
        int32_t dayOfYear = 0;
    };

    BKXPlayerSereverConfig(const char* gameVersion, int32_t gameId);

    void Update() override;
    int OnResponse(int function) override;
    int OnError(int function) override;
    int LoadServerConfig() override;

    // 1 when the request was sent or is not needed, 0 when it cannot be made; status -1 no game id, -2 a
    // malformed game version, 1 already loaded, 0 sent.
    int GetWebConfig(int& status);
    int loadConfigFromLocal();
    int SaveProfile();

    const Date& savedDate() const { return m_savedDate; }
    const Date& currentDate() const { return m_currentDate; }

    // Whether a game version has the accepted form: "a.b.c", a and b of one or two digits, c of one or two
    // digits optionally followed by a letter, five to nine characters in all.
    static bool IsValidGameVersion(const std::string& version);

private:
    // Reads key and value fields until an empty key; "configured" is taken only when asked.
    void ReadPairs(bool takeConfigured);
    bool FallBackToSaved(int function);

    Date m_savedDate;
    Date m_currentDate;
};

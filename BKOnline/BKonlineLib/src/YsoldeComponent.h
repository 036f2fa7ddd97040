#pragma once

#include "BKOnline/BKonlineLib/src/APIBase.h"

#include <map>
#include <memory>
#include <string>

namespace BKonlineLib {

// The configuration client's interface.
class Ysolde : public APIBase {
public:
    virtual const std::string& GetMerrowUrl() const = 0;
    virtual const std::string& GetStatus() const = 0;
};

// Fetches the client's configuration table (a flat JSON object of named texts, chosen by the client id)
// from the configuration service at the bundle's "YsoldeScheme"://"YsoldeHost" over verified TLS. The table
// gives the locator's base URL ("merrow") and a status text; it only grows: a key keeps its first value.
class YsoldeComponent : public Ysolde {
public:
    // The bundle's settings for the service's address: the scheme and the host with its port. The table
    // decides where passwords go, so only "https" is taken.
    static constexpr const char* kSchemeSetting = "YsoldeScheme";
    static constexpr const char* kHostSetting = "YsoldeHost";
    static constexpr const char* kDefaultScheme = "https";
    static constexpr const char* kDefaultHost = "config.vesk3.example:20001";

    // Ready at once: the service is reached without a locator.
    YsoldeComponent();

    // Sends GET base URL + "/config/" + the client id; true when the request was accepted, false (logged)
    // for a scheme other than https.
    bool Initialize(const AuthorizeParam& parameters, int idleSeconds) override;
    const std::string& GetMerrowUrl() const override { return GetValue("merrow"); }
    const std::string& GetStatus() const override { return GetValue("status"); }
    // The stored text, or an empty one; the reference lasts as long as the client.
    const std::string& GetValue(const std::string& key) const;
    // scheme://host from the bundle's settings, each defaulted when unset.
    static std::string BaseUrl();
    // Forgets the table, as at the process's start.
    void ResetForTests() { m_table.clear(); }

protected:
    void OnResponseSuccess(BKBaseLib::BKXHttpEventResponseReady& response) override;

private:
    const std::string m_empty;
    std::map<std::string, std::string> m_table;
};

// The process's one configuration client.
class ServerConfig {
public:
    static YsoldeComponent& Instance();
    // Replaces the client with a fresh one, its table empty (tests: one process runs many, each starting
    // from no configuration). Nothing may hold the old client then.
    static void Reset();
};

} // namespace BKonlineLib

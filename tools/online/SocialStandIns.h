#pragma once

#include "tests/support/KelvoWebServiceStandIn.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/SocialStandIn.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tools::online {

// The social feature's servers of an online run, on 127.0.0.1: the social web application over TLS (the
// pages of the four tabs and the account page, each titled; its start page opens the enciphered start
// query) and the social web service the feature's bridge copies saves to (over TLS too). Each request
// leaves one log line: the page's path, and of a start query only the language, the remember flag and the
// device address; of the service only the function and the store key.
class SocialStandIns {
public:
    using LogLine = std::function<void(const std::string&)>;
    // The start query's key the program is told in the settings.
    static constexpr const char* kQueryKey = "St4ndKey";
    // A link on the page's own host that leaves for another host: there the upload signal's path is a
    // plain page.
    static constexpr const char* kAwayPath = "/kelvo/away/";

    SocialStandIns(const vesk::testing::LocalHttpServer::TlsFiles& tls, LogLine log);

    bool IsRunning() const;
    // "https://localhost:PORT": the social web address setting (the test CA's server certificate
    // names localhost and 127.0.0.1).
    std::string WebAddress() const;
    // Writes the social settings: the web address and query key into the bundle's "oconf.bar" text given
    // (returned with them), the service's address into both builds' resource folders.
    std::string WithSettings(const std::string& settings, const std::filesystem::path& bundle) const;
    // Logs the requests that arrived since the last call; the saves the service got go to the folder.
    void Poll(const std::filesystem::path& storeFolder);

private:
    void ServePages();

    LogLine m_log;
    vesk::testing::SocialStandIn m_web;
    vesk::testing::KelvoWebServiceStandIn m_service;
    std::size_t m_webLogged = 0;
    std::size_t m_serviceLogged = 0;
};

} // namespace tools::online

#include "tools/online/SocialStandIns.h"

#include "tools/online/OnlineSandbox.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace tools::online {
namespace {

// The social feature's client of the web service reads its settings in the resource folder of its build.
const char* const kResourceFolders[] = {"KELVO_RES", "KELVO_RES_IPAD"};
// The settings' game id of the service's requests.
constexpr int kServiceGameId = 18154;
// The start query's fields a log line may show: never the login, the password or the push token.
const char* const kLoggedStartFields[] = {"lg", "remember_me", "udid"};

std::string StartQueryLine(const vesk::testing::SocialStandIn::Request& request) {
    std::string line = " start";
    for (const char* key : kLoggedStartFields) {
        std::string value = "(missing)";
        for (const auto& [name, field] : request.startFields) {
            if (name == key) {
                value = field;
            }
        }
        line += std::string(" ") + key + "=" + value;
    }
    return line + (request.startQueryValid ? " valid" : " invalid");
}

} // namespace

SocialStandIns::SocialStandIns(const vesk::testing::LocalHttpServer::TlsFiles& tls, LogLine log)
    : m_log(std::move(log)), m_web(tls, kQueryKey), m_service(tls) {
    ServePages();
}

void SocialStandIns::ServePages() {
    m_web.setPage("/kelvo/", "Home");
    m_web.setPage("/kelvo/messages/", "Messages");
    m_web.setPage("/kelvo/friends/", "Friends");
    m_web.setPage("/kelvo/games/", "Games");
    m_web.setPage("/kelvo/account/", "Account");
    // On the other host the upload signal's path is no signal: a page that says so.
    m_web.setPage("/kelvo/account/signal-upload", "Elsewhere");
    m_web.setRedirect(kAwayPath, "https://127.0.0.1:" + std::to_string(m_web.port()) + "/kelvo/account/signal-upload");
}

bool SocialStandIns::IsRunning() const {
    return m_web.isRunning();
}

std::string SocialStandIns::WebAddress() const {
    return "https://localhost:" + std::to_string(m_web.port());
}

std::string SocialStandIns::WithSettings(const std::string& settings, const std::filesystem::path& bundle) const {
    for (const char* folder : kResourceFolders) {
        if (!vesk::online::WriteWholeFile(bundle / folder / "oconf.bar", m_service.settings(kServiceGameId))) {
            return std::string();
        }
    }
    return vesk::online::WithSettings(settings, {{"KelvoWebAddress", WebAddress()}, {"KelvoQueryKey", kQueryKey}});
}

void SocialStandIns::Poll(const std::filesystem::path& storeFolder) {
    // The new requests of both servers, logged in the order they came (a page asked for after a save's upload
    // was answered follows it, however late this poll runs).
    struct Line {
        std::chrono::steady_clock::time_point arrived;
        std::string text;
    };
    std::vector<Line> lines;
    const std::vector<vesk::testing::SocialStandIn::Request> pages = m_web.requests();
    for (std::size_t i = m_webLogged; i < pages.size(); ++i) {
        const auto& request = pages[i];
        lines.push_back({request.arrived, "social " + request.method + " " + request.path +
                                              (request.parameters.count("data") != 0 ? StartQueryLine(request)
                                                                                     : std::string())});
    }
    m_webLogged = pages.size();
    const std::vector<vesk::testing::KelvoWebServiceStandIn::Seen> calls = m_service.requests();
    for (std::size_t i = m_serviceLogged; i < calls.size(); ++i) {
        const auto& fields = calls[i].fields;
        const auto function = fields.find("f");
        const auto key = fields.find("k");
        lines.push_back({calls[i].arrived, "social-service " +
                                               (function != fields.end() ? function->second : std::string("?")) +
                                               (key != fields.end() ? " " + key->second : std::string())});
        if (function != fields.end() && function->second == "66" && key != fields.end()) {
            vesk::online::WriteWholeFile(storeFolder / ("social-store-" + key->second),
                                         m_service.storeValue(key->second));
        }
    }
    m_serviceLogged = calls.size();
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.arrived < b.arrived; });
    for (const Line& line : lines) {
        m_log(line.text);
    }
}

} // namespace tools::online

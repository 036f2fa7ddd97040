#pragma once

#include "tests/support/BackEndServicesStandIn.h"
#include "tests/support/LobbyStandIn.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TrackingServerStandIn.h"
#include "tests/support/WebServiceStandIn.h"
#include "tools/online/SocialStandIns.h"
#include "tools/online/StandInFaults.h"
#include "tools/online/StandInTokens.h"
#include "tools/online/UserWebAnswers.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tools::online {

// The servers a run of the program talks to, all on 127.0.0.1 at ports they pick: the web service (its
// configuration, sign-in, keep-alive and lobby server address, and the user, friend, message and news
// functions of UserWebAnswers) over TLS with a CA made at start, the lobby (LobbyAnswers: the sign-in, a room
// list of the given size, the join, the ready and the keep-alive), the back end (its configuration service, and
// its locator, authentication and storage over TLS), the store's price list (over TLS), tracking, and the social
// feature's web application and service (SocialStandIns). Each request leaves one line in the log: the service,
// the function or path and the outcome (ok, refused, cut, unanswered, hostile); never a password, token or body.
// The fault switches act on web, lobby, backend and tracking.
class OnlineStandIns {
public:
    using LogLine = std::function<void(const std::string&)>;

    // Certificates go into certificateFolder; false from Start when they could not be made.
    OnlineStandIns(std::filesystem::path certificateFolder, int roomCount, FaultSwitches faults, LogLine log);
    ~OnlineStandIns();
    OnlineStandIns(const OnlineStandIns&) = delete;
    OnlineStandIns& operator=(const OnlineStandIns&) = delete;

    bool Start();
    // The game server of the rooms' matches (on 127.0.0.1): with a port, the lobby launches the joined room's
    // match two seconds after the player is ready (from Poll), naming that server. 0 (the default): no match is
    // launched.
    void SetGameServerPort(uint16_t port) { m_gameServerPort = port; }
    // Hands the web service's records (unpacked), the lobby's frames and tracking's requests as they came
    // (tracking's identity deciphered) to the log of payloads; the HTTP servers' requests reach it through LocalHttpServer's tap.
    void SetPayloadLog(LogLine payloads) { m_payloads = std::move(payloads); }
    // Writes the sandbox's server settings ("oconf.bar") with these servers' addresses and the CA, keeping
    // the bundle's other settings; the CA goes beside it, the price list's address into the link settings
    // ("links.cfg"), the social service's settings into the social feature's resource folders.
    bool WriteSettings(const std::filesystem::path& sandbox) const;
    // Logs the social requests that arrived since the last call; the saves the social service got are
    // written to "online-social/social-store-KEY" beside the certificate folder.
    void Poll();
    // The back end's storage kept in the file between runs: KeepStorage (after Start) puts back what the file holds
    // (false, with a log line, for a file that is not a storage file: the storage then starts empty), and
    // SaveStorage writes what is stored now.
    bool KeepStorage(const std::filesystem::path& file);
    bool SaveStorage() const;
    // The CA and server certificate the servers show (made by Start).
    const vesk::testing::TestCertificates& Certificates() const { return m_certificates; }

private:
    vesk::testing::LocalHttpServer::Reply AnswerWeb(const std::string& record);
    std::string NormalWebReply(const std::string& record, const std::string& function, std::string& what);
    std::string AnswerLobby(int type, const std::string& body);
    // The answer's payload to a served request; refused tells whether it refuses the request.
    std::string NormalLobbyPayload(int type, const std::string& body, bool& refused) const;
    std::pair<vesk::testing::TrackingServerStandIn::Answer, std::string>
    AnswerTracking(const vesk::testing::TrackingServerStandIn::Request& request);
    vesk::testing::BackEndServicesStandIn::Delivery ObserveBackEnd(const std::string& method, const std::string& path,
                                                                   int status);

    std::filesystem::path m_certificateFolder;
    std::filesystem::path m_storageFile;
    int m_roomCount = 0;
    FaultSwitches m_faults;
    LogLine m_log;
    LogLine m_payloads;
    RequestCutter m_cutter;
    UserWebAnswers m_userAnswers;
    vesk::testing::TestCertificates m_certificates;
    std::unique_ptr<vesk::testing::WebServiceStandIn> m_web;
    std::unique_ptr<vesk::testing::LobbyStandIn> m_lobby;
    std::unique_ptr<vesk::testing::TrackingServerStandIn> m_tracking;
    std::unique_ptr<vesk::testing::BackEndServicesStandIn> m_backEnd;
    // The store's price list (HTTPS), named by the bundle's link settings ("links.cfg").
    std::unique_ptr<vesk::testing::LocalHttpServer> m_prices;
    std::unique_ptr<SocialStandIns> m_social;
    mutable std::mutex m_lock;
    std::string m_webUrl;
    // Packages tracking has seen, for --reject-packages.
    int m_packagesSeen = 0;
    uint16_t m_gameServerPort = 0;
    // The room the last served join entered (-1 before one); the lobby's thread alone reads and writes it.
    int m_joinedRoom = -1;
    // The launch Poll sends once its time has come: the room (-1 for none) and the time (under m_lock).
    static constexpr std::chrono::milliseconds kLaunchDelay{2000};
    int m_launchRoom = -1;
    std::chrono::steady_clock::time_point m_launchAt;
};

} // namespace tools::online

#pragma once

#include "tests/support/LobbyStandIn.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TrackingServerStandIn.h"
#include "tests/support/WebServiceStandIn.h"
#include "tools/online/SocialStandIns.h"
#include "tools/online/UserWebAnswers.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tools::online {

// Which parts of the stand-in misbehave, as the program's switches ask.
struct FaultSwitches {
    // The web service shows a certificate of a CA the program does not trust.
    bool rogueCertificate = false;
    // Services that take requests but never answer: "lobby", "tracking".
    std::set<std::string> silent;
    // The web service answers avatar requests with an empty reply, as for users without a picture.
    bool noAvatar = false;
};

// The servers a run of the program talks to, all on 127.0.0.1 at ports they pick: the web service (its
// configuration, sign-in, keep-alive and lobby server address, and the user, friend, message and news
// functions of UserWebAnswers) over TLS with a CA made at start, the lobby with a room list of the given
// size, tracking, and the social feature's web application and service (SocialStandIns). Each request leaves
// one line in the log: the service, the function or path and the
// outcome; never a password, token or body.
class OnlineStandIns {
public:
    using LogLine = std::function<void(const std::string&)>;

    // Certificates go into certificateFolder; false from Start when they could not be made.
    OnlineStandIns(std::filesystem::path certificateFolder, int roomCount, FaultSwitches faults, LogLine log);
    ~OnlineStandIns();
    OnlineStandIns(const OnlineStandIns&) = delete;
    OnlineStandIns& operator=(const OnlineStandIns&) = delete;

    bool Start();
    // Writes the sandbox's server settings ("oconf.bar") with these servers' addresses and the CA, keeping
    // the bundle's other settings; the CA goes beside it, the social service's settings into the social
    // feature's resource folders.
    bool WriteSettings(const std::filesystem::path& sandbox) const;
    // Logs the tracking and social requests that arrived since the last call; the saves the social
    // service got are written to "online-social/social-store-KEY" beside the certificate folder.
    void Poll();

private:
    std::string AnswerWeb(const std::string& record);
    std::string AnswerLobby(int type, const std::string& body);

    std::filesystem::path m_certificateFolder;
    int m_roomCount = 0;
    FaultSwitches m_faults;
    LogLine m_log;
    UserWebAnswers m_userAnswers;
    vesk::testing::TestCertificates m_certificates;
    std::unique_ptr<vesk::testing::WebServiceStandIn> m_web;
    std::unique_ptr<vesk::testing::LobbyStandIn> m_lobby;
    std::unique_ptr<vesk::testing::TrackingServerStandIn> m_tracking;
    std::unique_ptr<SocialStandIns> m_social;
    mutable std::mutex m_lock;
    std::string m_webUrl;
    size_t m_trackingLogged = 0;
};

} // namespace tools::online

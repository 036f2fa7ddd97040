/*
 * Runs local servers that answer a program's online requests, and writes the settings files that
 * point the program at them. Start makes the certificates and then the servers, whose callbacks
 * lead back into this class: web, lobby and tracking requests pass the fault switches before they
 * get a normal answer, while the back end answers by itself and only reports here. WriteSettings
 * and KeepStorage use the servers, so they come after a successful Start. Poll has to be called
 * again and again, since a match launch booked by the lobby callback is sent only from there. The
 * lock guards what the callbacks share with Start and Poll: the web address and the booked launch.
 */
#include "tools/online/OnlineStandIns.h"

#include "BKXPlayer/src/Online/String2Blob.h"
#include "tools/online/HostileReplies.h"
#include "tools/online/LobbyAnswers.h"
#include "tools/online/SignInRoadAnswers.h"
#include "tools/online/StandInStorageFile.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tools::online {
namespace {

// The tracking server's cipher key, named to the program by the settings.
constexpr std::array<uint8_t, 8> kTrackingKey = {'s', 't', 'a', 'n', 'd', 'i', 'n', 0};
// The same text as kTrackingKey without its closing zero byte. The tracking server is built with
// the array and the settings carry this string, so the two have to change together.
constexpr const char* kTrackingKeySetting = "standin";
// Used both as the file's name in the bundle and as the value of CAFilePath, which keeps the
// setting and the file in step.
constexpr const char* kCaFileName = "online-ca.pem";
// The store's price list: its path, and two packs' prices (the first one reduced).
constexpr const char* kPriceListPath = "/partners/offline_ingame/item_list.php";
constexpr const char* kPriceList =
    "<?xml version=\"1.0\"?><offline_item_prices><items>"
    "<item><price_value>100</price_value><previous_price_value>150</previous_price_value>"
    "</item><item><price_value>500</price_value></item></items></offline_item_prices>";
constexpr const char* kLinkSettingsFile = "links.cfg";
// The settings this stand-in writes; the bundle's others stay.
const char* const kOwnSettings[] = {"ServerConfigHost", "CAFilePath",   "TrackingLiveHost",
                                    "TrackingDesKey",   "YsoldeScheme", "YsoldeHost"};

// A file that is missing or can't be opened reads as an empty string, which WriteSettings relies
// on for a bundle that has no settings yet.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes to a ".part" file in the same folder and renames it over the target, so a reader finds
// the old contents or the new ones, not half of them.
bool WriteFile(const std::filesystem::path& path, const std::string& contents) {
    const std::filesystem::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << contents;
        // The flush brings out write errors while they can still be reported; a stream that failed
        // to open fails here too. The block then closes the file before the rename.
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

} // namespace

// The cutter and the user answers are built from m_faults, not from the parameter, which has been
// moved from by then. This needs m_faults to stay declared before both of them in the class.
OnlineStandIns::OnlineStandIns(std::filesystem::path certificateFolder, int roomCount, FaultSwitches faults,
                               LogLine log)
    : m_certificateFolder(std::move(certificateFolder)), m_roomCount(roomCount), m_faults(std::move(faults)),
      m_log(std::move(log)), m_cutter(m_faults), m_userAnswers(!m_faults.noAvatar) {}

OnlineStandIns::~OnlineStandIns() = default;

bool OnlineStandIns::Start() {
    if (!vesk::testing::TestCertificates::Make(m_certificateFolder, m_certificates)) {
        return false;
    }
    // Only the web service shows the rogue certificate when that switch is on; the price list and
    // the social servers below are given the regular one.
    const vesk::testing::CertificateFiles& shown =
        m_faults.rogueCertificate ? m_certificates.rogue : m_certificates.server;
    const vesk::testing::LocalHttpServer::TlsFiles tls{shown.certificatePath, shown.keyPath};
    m_web = std::make_unique<vesk::testing::WebServiceStandIn>(
        std::string(kDefaultBlobAlphabet),
        vesk::testing::WebServiceStandIn::ReplyScript([this](const std::string& record) { return AnswerWeb(record); }),
        &tls);
    {
        // The web server exists already and may be calling AnswerWeb, so the address it hands out
        // is stored under the lock that NormalWebReply takes to read it.
        std::lock_guard<std::mutex> hold(m_lock);
        m_webUrl = m_web->serviceUrl();
    }
    m_lobby = std::make_unique<vesk::testing::LobbyStandIn>(
        [this](int type, const std::string& body) { return AnswerLobby(type, body); });
    m_tracking = std::make_unique<vesk::testing::TrackingServerStandIn>(kTrackingKey);
    m_tracking->SetChooser(
        [this](const vesk::testing::TrackingServerStandIn::Request& request) { return AnswerTracking(request); });
    const vesk::testing::LocalHttpServer::TlsFiles pricesTls{m_certificates.server.certificatePath,
                                                             m_certificates.server.keyPath};
    m_prices = std::make_unique<vesk::testing::LocalHttpServer>(
        [this](const std::string& target) -> std::unique_ptr<std::string> {
            // A prefix match, so the path is served with a query string behind it as well.
            if (target.rfind(kPriceListPath, 0) != 0) {
                // The query string is left out of the log; without a '?' find gives npos and
                // substr keeps the whole target.
                m_log("prices " + target.substr(0, target.find('?')) + " refused");
                return nullptr;
            }
            m_log("prices list ok");
            return std::make_unique<std::string>(kPriceList);
        },
        nullptr, &pricesTls);
    m_backEnd = std::make_unique<vesk::testing::BackEndServicesStandIn>(m_certificates);
    m_backEnd->setNeverAnswer(m_faults.silent.count("backend") != 0);
    if (m_faults.silentStorage) {
        m_backEnd->holdRequestsStartingWith("POST /data/");
    }
    if (m_faults.storageLosesAnswers) {
        m_backEnd->holdAnswersAfterStoring("POST /data/");
    }
    if (m_faults.hostile.count("backend") != 0) {
        m_backEnd->setAuthorizeReply(HostileAuthorizeReply());
    }
    m_backEnd->setObserver([this](const std::string& method, const std::string& path, int status) {
        return ObserveBackEnd(method, path, status);
    });
    const vesk::testing::LocalHttpServer::TlsFiles socialTls{m_certificates.server.certificatePath,
                                                             m_certificates.server.keyPath};
    m_social = std::make_unique<SocialStandIns>(socialTls, m_log);
    // The result covers these four servers; the lobby and tracking have no part in it.
    return m_web->isRunning() && m_prices->isRunning() && m_backEnd->isRunning() && m_social->IsRunning();
}

// The path is stored before the file is read, so SaveStorage writes to it later even when the
// contents are refused here. Needs the back end that Start makes.
bool OnlineStandIns::KeepStorage(const std::filesystem::path& file) {
    m_storageFile = file;
    std::map<std::string, std::string> records;
    std::string why;
    if (!ReadStorageFile(file, records, why)) {
        m_log("backend storage file refused: " + why);
        return false;
    }
    if (!records.empty()) {
        m_log("backend storage kept, records " + std::to_string(records.size()));
    }
    m_backEnd->restoreRecords(std::move(records));
    return true;
}

bool OnlineStandIns::SaveStorage() const {
    // With no file chosen or no back end made there is nothing to save, and that counts as
    // success.
    if (m_storageFile.empty() || m_backEnd == nullptr) {
        return true;
    }
    if (!WriteStorageFile(m_storageFile, m_backEnd->records())) {
        m_log("backend storage not written");
        return false;
    }
    return true;
}

vesk::testing::LocalHttpServer::Reply OnlineStandIns::AnswerWeb(const std::string& record) {
    const std::string function = vesk::testing::WebServiceStandIn::Field(record, 1);
    if (m_payloads) {
        m_payloads("web record " + record);
    }
    // Asked before the switches are looked at, so the cutter hears of each web record, including
    // those left unanswered. When several faults apply, silence wins over a hostile reply and a
    // hostile reply over a cut.
    const bool cut = m_cutter.TakeCut("web");
    vesk::testing::LocalHttpServer::Reply reply;
    if (m_faults.silent.count("web") != 0) {
        m_log("web function " + function + " unanswered");
        reply.neverAnswer = true;
        return reply;
    }
    std::string what;
    // Runs even when a hostile reply will replace the body, because it also fills in the name used
    // in the log line.
    reply.body = NormalWebReply(record, function, what);
    if (m_faults.hostile.count("web") != 0) {
        reply.body = HostileWebReply(function);
        m_log("web " + what + " hostile");
    } else if (cut) {
        reply.cutHalfway = true;
        m_log("web " + what + " cut");
    } else {
        // The outcome is read from the reply text itself: "f|16|r|s|" contains the success mark
        // and logs ok, while "f|99|r|e|1|" does not and logs refused. A new kind of reply needs
        // that mark to be logged as ok.
        m_log("web " + what + (reply.body.find("|r|s|") != std::string::npos ? " ok" : " refused"));
    }
    return reply;
}

std::string OnlineStandIns::NormalWebReply(const std::string& record, const std::string& function, std::string& what) {
    std::string url;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Copied out so that the lock is not held while the reply is put together.
        url = m_webUrl;
    }
    std::string reply;
    if (function == "1") {
        what = "config";
        reply = ConfigReply(url, m_faults.newerVersion);
    } else if (function == "15") {
        what = "login";
        // The signed-in name is the record's user field.
        reply = LoginReply(vesk::testing::WebServiceStandIn::Field(record, 5), kStandInWebToken, m_faults.unknownUser);
    } else if (function == "16") {
        what = "keep-alive";
        reply = "f|16|r|s|";
    } else if (function == "112" || function == "170" || function == "171") {
        // The game's own functions ("g" records, answered "g"): the player's ranking, the tournament list and
        // the tournament matches with prizes waiting (none, or the one of --prize).
        what = function == "112" ? "ranking" : function == "170" ? "tournaments" : "prizes";
        // Function 112 gives "g|112|r|s|n|" and 170 gives "g|170|r|s|"; 171 depends on the prize
        // switch.
        reply = function == "171" ? PrizesReply(m_faults.prize)
                                  : "g|" + function + (function == "112" ? "|r|s|n|" : "|r|s|");
    } else if (function == "172") {
        what = "prize claim";
        reply = PrizeClaimReply();
    } else if (function == "107") {
        what = "lobby server";
        // Start makes the web service before the lobby, so a request in between finds no lobby and
        // is told port 0.
        reply = "f|107|r|s|127.0.0.1:" + std::to_string(m_lobby != nullptr ? m_lobby->port() : 0);
    } else if (std::optional<UserWebAnswers::Answer> answer = m_userAnswers.Reply(record)) {
        what = answer->what;
        reply = answer->reply;
    } else {
        // Reached when UserWebAnswers has no answer for the record either. The error reply lacks
        // the success mark, so AnswerWeb logs it as refused.
        what = "function " + function;
        reply = "f|" + function + "|r|e|1|";
    }
    return reply;
}

// Checks go from silence to unknown type to hostile to cut, and each one returns early. The joined
// room and the launch are therefore recorded only for requests answered in full.
std::string OnlineStandIns::AnswerLobby(int type, const std::string& body) {
    using vesk::testing::LobbyStandIn;
    if (m_payloads) {
        m_payloads("lobby " + std::to_string(type) + "\n" + body);
    }
    const bool cut = m_cutter.TakeCut("lobby");
    if (m_faults.silent.count("lobby") != 0) {
        m_log("lobby " + std::to_string(type) + " unanswered");
        return {};
    }
    // Looked up before the hostile case, which still frames its payload with the request's proper
    // answer type.
    const LobbyRequestKind* kind = FindLobbyRequest(type);
    if (kind == nullptr) {
        m_log("lobby " + std::to_string(type) + " not served");
        return {};
    }
    if (m_faults.hostile.count("lobby") != 0) {
        m_log("lobby " + std::to_string(type) + " hostile");
        return LobbyStandIn::Frame(kind->answerType, HostileLobbyPayload());
    }
    bool refused = false;
    const std::string frame = LobbyStandIn::Frame(kind->answerType, NormalLobbyPayload(type, body, refused));
    if (cut) {
        // Half the frame, then the connection closes.
        m_log(std::string("lobby ") + kind->name + " cut");
        m_lobby->hangUp();
        return frame.substr(0, frame.size() / 2);
    }
    m_log(std::string("lobby ") + kind->name + (refused ? " refused" : " ok") +
          (type == 128 ? ", rooms " + std::to_string(m_roomCount) : ""));
    // A refused join leaves the room of the last successful one in place.
    if (type == 15 && !refused) {
        m_joinedRoom = LobbyJoinedRoom(body);
    }
    // A launch is booked only with a game server to name and a room already joined.
    if (type == 39 && m_gameServerPort != 0 && m_joinedRoom >= 0) {
        // The room's host launches the match a while after the player is ready, as a host who sees everyone
        // ready would (Poll sends it), so that the waiting room shows first.
        std::lock_guard<std::mutex> hold(m_lock);
        // Being ready again before the launch has gone out replaces the booking and starts the
        // delay afresh.
        m_launchRoom = m_joinedRoom;
        m_launchAt = std::chrono::steady_clock::now() + kLaunchDelay;
    }
    return frame;
}

// Only a join can set refused; the other types leave it as the caller set it, which is false.
std::string OnlineStandIns::NormalLobbyPayload(int type, const std::string& body, bool& refused) const {
    switch (type) {
    case 134:
        return LobbyLoginAnswer();
    case 128:
        return LobbyRoomListAnswer(m_roomCount);
    case 15:
        return LobbyJoinAnswer(body, m_roomCount, refused);
    case 39:
    case 9:
        return LobbySuccess();
    default:
        // The connection's opening: no payload.
        return {};
    }
}

// The string of the pair is filled only with Raw, where it is the reply itself; the other answers
// leave it empty.
std::pair<vesk::testing::TrackingServerStandIn::Answer, std::string>
OnlineStandIns::AnswerTracking(const vesk::testing::TrackingServerStandIn::Request& request) {
    using Answer = vesk::testing::TrackingServerStandIn::Answer;
    if (m_payloads) {
        m_payloads("tracking " + request.requestLine + "\n" + request.body + "\ndevice id: " + request.deviceId +
                   "\nmac: " + request.mac);
    }
    const bool cut = m_cutter.TakeCut("tracking");
    const std::string what =
        request.packageId.empty() ? "tracking " + request.path : "tracking package " + request.packageId;
    if (m_faults.silent.count("tracking") != 0) {
        m_log(what + " unanswered");
        return {Answer::Silent, {}};
    }
    if (m_faults.hostile.count("tracking") != 0) {
        m_log(what + " hostile");
        return {Answer::Raw, HostileTrackingReply()};
    }
    if (cut) {
        m_log(what + " cut");
        return {Answer::Cut, {}};
    }
    // Every other package from the first, as they arrive (the chooser runs on tracking's one thread).
    const bool refused = !request.packageId.empty() && m_packagesSeen++ % 2 == 0;
    // The count moves on whether or not the switch is set: counts 0, 1, 2 give refused, accepted,
    // refused. Requests without a package id don't advance it, nor do those that returned above as
    // silent, hostile or cut.
    if (m_faults.rejectPackages && refused) {
        m_log(what + " refused");
        return {Answer::Refuse, {}};
    }
    m_log(what + " ok");
    return {Answer::Normal, {}};
}

vesk::testing::BackEndServicesStandIn::Delivery OnlineStandIns::ObserveBackEnd(const std::string& method,
                                                                               const std::string& path, int status) {
    using Delivery = vesk::testing::BackEndServicesStandIn::Delivery;
    const std::string what = "backend " + method + " " + path;
    // Status 0 stands for a request the back end left without an answer. The cutter is not asked
    // then, so no cut is spent on it.
    if (status == 0) {
        m_log(what + " unanswered");
        return Delivery::Whole;
    }
    if (m_cutter.TakeCut("backend")) {
        m_log(what + " cut");
        return Delivery::CutHalfway;
    }
    m_log(what + (status == 200 ? " ok" : " refused") +
          (m_faults.hostile.count("backend") != 0 && path == "/authorize" ? " hostile" : ""));
    return Delivery::Whole;
}

// Takes its ports and addresses from the running servers. It can be run again on the same sandbox:
// its own lines are dropped and written anew, not piled up.
bool OnlineStandIns::WriteSettings(const std::filesystem::path& sandbox) const {
    const std::filesystem::path bundle = sandbox / "Vesk3.app";
    std::error_code error;
    std::filesystem::create_directories(bundle, error);
    // A bundle folder that could not be made is noticed here, as the write into it fails.
    if (!WriteFile(bundle / kCaFileName, ReadFile(m_certificates.caPath))) {
        return false;
    }
    std::istringstream kept(ReadFile(bundle / "oconf.bar"));
    std::string settings;
    for (std::string line; std::getline(kept, line);) {
        bool own = false;
        for (const char* key : kOwnSettings) {
            // The colon is part of the match, so a longer key that merely begins with one of these
            // names is kept.
            own = own || line.rfind(std::string(key) + ":", 0) == 0;
        }
        if (!own && !line.empty()) {
            settings += line + "\n";
        }
    }
    // Added at the top only when the text is nowhere in the kept lines, so a value already in the
    // bundle stays.
    if (settings.find("PRX:") == std::string::npos) {
        settings = "PRX: 18154\n" + settings;
    }
    settings += "ServerConfigHost: 127.0.0.1:" + std::to_string(m_web->port()) + "\n";
    settings += std::string("CAFilePath: ") + kCaFileName + "\n";
    settings += "TrackingLiveHost: " + m_tracking->host() + "\n";
    settings += std::string("TrackingDesKey: ") + kTrackingKeySetting + "\n";
    settings += "YsoldeScheme: https\nYsoldeHost: " + m_backEnd->configHost() + "\n";
    // An empty result counts as failure, and the settings file is then left as it was.
    settings = m_social->WithSettings(settings, bundle);
    if (settings.empty() || !WriteFile(bundle / "oconf.bar", settings)) {
        return false;
    }
    // The link settings keep their other lines ("KEY=VALUE").
    std::istringstream links(ReadFile(bundle / kLinkSettingsFile));
    std::string linkSettings;
    for (std::string line; std::getline(links, line);) {
        // The earlier price list line is dropped here, since the server's address may differ from
        // the last run's.
        if (!line.empty() && line.rfind("prices", 0) != 0) {
            linkSettings += line + "\n";
        }
    }
    linkSettings += "prices=" + m_prices->base() + "\n";
    return WriteFile(bundle / kLinkSettingsFile, linkSettings);
}

void OnlineStandIns::Poll() {
    if (m_social != nullptr) {
        m_social->Poll(m_certificateFolder.parent_path() / "online-social");
    }
    int room = -1;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_launchRoom >= 0 && std::chrono::steady_clock::now() >= m_launchAt) {
            // Takes the room and clears the booking in one step under the lock: with room 3
            // booked, room becomes 3 and m_launchRoom -1, so the next Poll doesn't launch it
            // again.
            std::swap(room, m_launchRoom);
        }
    }
    // The lock is released by now, so the lobby's thread can go on booking in AnswerLobby while
    // the push is under way.
    if (room >= 0 && m_lobby != nullptr) {
        // The launch, then its game server.
        m_log("lobby launch " + std::to_string(room) + ", game server 127.0.0.1:" + std::to_string(m_gameServerPort));
        // Both frames go out in a single push, which keeps the launch ahead of the server
        // announcement.
        m_lobby->push(
            vesk::testing::LobbyStandIn::Frame(44) +
            vesk::testing::LobbyStandIn::Frame(50, LobbyGameServerAnnouncement("127.0.0.1", m_gameServerPort, room)));
    }
}

} // namespace tools::online

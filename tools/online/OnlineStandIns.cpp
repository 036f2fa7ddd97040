#include "tools/online/OnlineStandIns.h"

#include "BKXPlayer/src/Online/String2Blob.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tools::online {
namespace {

// Big-endian fields of the lobby protocol.
std::string Int(int32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}
std::string Short(uint16_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value)};
}
std::string Byte(uint8_t value) {
    return std::string(1, static_cast<char>(value));
}
std::string Text(const std::string& text) {
    return Short(static_cast<uint16_t>(text.size())) + text;
}

const std::string kSuccess = Int(0);
constexpr int kFirstRoomId = 42;
constexpr uint8_t kRoomPlayers = 12;
// The tracking server's cipher key, named to the program by the settings.
constexpr std::array<uint8_t, 8> kTrackingKey = {'s', 't', 'a', 'n', 'd', 'i', 'n', 0};
constexpr const char* kTrackingKeySetting = "standin";
// A silent tracking server leaves this many requests unanswered, more than any run sends.
constexpr int kSilentTrackingAnswers = 10000;
constexpr const char* kCaFileName = "online-ca.pem";
// The settings this stand-in writes; the bundle's others stay.
const char* const kOwnSettings[] = {"ServerConfigHost", "CAFilePath", "TrackingLiveHost", "TrackingDesKey"};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteFile(const std::filesystem::path& path, const std::string& contents) {
    const std::filesystem::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << contents;
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

std::string RoomList(int count) {
    std::string rooms;
    for (int i = 0; i < count; ++i) {
        rooms += Int(kFirstRoomId + i) + Text("room " + std::to_string(i + 1)) + Text("host" + std::to_string(i + 1)) +
                 Byte(kRoomPlayers) + Byte(0) + Byte(1) + Byte(0) + Int(0) + Int(0) + Text("1|2") + Int(0);
    }
    return kSuccess + Short(static_cast<uint16_t>(count)) + rooms;
}

} // namespace

OnlineStandIns::OnlineStandIns(std::filesystem::path certificateFolder, int roomCount, FaultSwitches faults,
                               LogLine log)
    : m_certificateFolder(std::move(certificateFolder)), m_roomCount(roomCount), m_faults(std::move(faults)),
      m_log(std::move(log)), m_userAnswers(!m_faults.noAvatar) {}

OnlineStandIns::~OnlineStandIns() = default;

bool OnlineStandIns::Start() {
    if (!vesk::testing::TestCertificates::Make(m_certificateFolder, m_certificates)) {
        return false;
    }
    const vesk::testing::CertificateFiles& shown =
        m_faults.rogueCertificate ? m_certificates.rogue : m_certificates.server;
    const vesk::testing::LocalHttpServer::TlsFiles tls{shown.certificatePath, shown.keyPath};
    m_web = std::make_unique<vesk::testing::WebServiceStandIn>(
        std::string(kDefaultBlobAlphabet), [this](const std::string& record) { return AnswerWeb(record); }, &tls);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_webUrl = m_web->serviceUrl();
    }
    m_lobby = std::make_unique<vesk::testing::LobbyStandIn>(
        [this](int type, const std::string& body) { return AnswerLobby(type, body); });
    m_tracking = std::make_unique<vesk::testing::TrackingServerStandIn>(kTrackingKey);
    if (m_faults.silent.count("tracking") != 0) {
        for (int i = 0; i < kSilentTrackingAnswers; ++i) {
            m_tracking->Script(vesk::testing::TrackingServerStandIn::Answer::Silent);
        }
    }
    const vesk::testing::LocalHttpServer::TlsFiles socialTls{m_certificates.server.certificatePath,
                                                             m_certificates.server.keyPath};
    m_social = std::make_unique<SocialStandIns>(socialTls, m_log);
    return m_web->isRunning() && m_social->IsRunning();
}

std::string OnlineStandIns::AnswerWeb(const std::string& record) {
    const std::string function = vesk::testing::WebServiceStandIn::Field(record, 1);
    std::string url;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        url = m_webUrl;
    }
    std::string reply;
    std::string what;
    if (function == "1") {
        what = "config";
        reply = "f|1|r|s|XplayerURL|" + url + "|type|1|XPPHPVerNo|3||";
    } else if (function == "15") {
        what = "login";
        // The signed-in name is the record's user field; the password field is never read here.
        reply = "f|15|r|s|u|" + vesk::testing::WebServiceStandIn::Field(record, 5) + "|t|7|";
    } else if (function == "16") {
        what = "keep-alive";
        reply = "f|16|r|s|";
    } else if (function == "107") {
        what = "lobby server";
        reply = "f|107|r|s|127.0.0.1:" + std::to_string(m_lobby != nullptr ? m_lobby->port() : 0);
    } else if (std::optional<UserWebAnswers::Answer> answer = m_userAnswers.Reply(record)) {
        what = answer->what;
        reply = answer->reply;
    } else {
        what = "function " + function;
        reply = "f|" + function + "|r|e|1|";
    }
    m_log("web " + what + (reply.find("|r|s|") != std::string::npos ? " ok" : " refused"));
    return reply;
}

std::string OnlineStandIns::AnswerLobby(int type, const std::string& /*body*/) {
    if (m_faults.silent.count("lobby") != 0) {
        m_log("lobby " + std::to_string(type) + " unanswered");
        return {};
    }
    using vesk::testing::LobbyStandIn;
    switch (type) {
    case 1:
        m_log("lobby open ok");
        return LobbyStandIn::Frame(2);
    case 134:
        m_log("lobby login ok");
        return LobbyStandIn::Frame(6, kSuccess + Text("bob") + Text("b2"));
    case 128:
        m_log("lobby list ok, rooms " + std::to_string(m_roomCount));
        return LobbyStandIn::Frame(129, RoomList(m_roomCount));
    case 15:
        m_log("lobby join ok");
        return LobbyStandIn::Frame(16, kSuccess + Short(0));
    default:
        m_log("lobby " + std::to_string(type) + " not served");
        return {};
    }
}

bool OnlineStandIns::WriteSettings(const std::filesystem::path& sandbox) const {
    const std::filesystem::path bundle = sandbox / "Vesk3.app";
    std::error_code error;
    std::filesystem::create_directories(bundle, error);
    if (!WriteFile(bundle / kCaFileName, ReadFile(m_certificates.caPath))) {
        return false;
    }
    std::istringstream kept(ReadFile(bundle / "oconf.bar"));
    std::string settings;
    for (std::string line; std::getline(kept, line);) {
        bool own = false;
        for (const char* key : kOwnSettings) {
            own = own || line.rfind(std::string(key) + ":", 0) == 0;
        }
        if (!own && !line.empty()) {
            settings += line + "\n";
        }
    }
    if (settings.find("PRX:") == std::string::npos) {
        settings = "PRX: 18154\n" + settings;
    }
    settings += "ServerConfigHost: 127.0.0.1:" + std::to_string(m_web->port()) + "\n";
    settings += std::string("CAFilePath: ") + kCaFileName + "\n";
    settings += "TrackingLiveHost: " + m_tracking->host() + "\n";
    settings += std::string("TrackingDesKey: ") + kTrackingKeySetting + "\n";
    settings = m_social->WithSettings(settings, bundle);
    return !settings.empty() && WriteFile(bundle / "oconf.bar", settings);
}

void OnlineStandIns::Poll() {
    if (m_tracking == nullptr) {
        return;
    }
    m_social->Poll(m_certificateFolder.parent_path() / "online-social");
    const std::vector<vesk::testing::TrackingServerStandIn::Request> requests = m_tracking->Requests();
    for (size_t i = m_trackingLogged; i < requests.size(); ++i) {
        const auto& request = requests[i];
        m_log("tracking " + request.path +
              (request.packageId.empty() ? std::string() : " package " + request.packageId));
    }
    m_trackingLogged = requests.size();
}

} // namespace tools::online

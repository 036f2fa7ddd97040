/*
 * Fetches the server configuration from the web service and falls back to the copy saved on the
 * device when the request fails. The constructor fills in the game version and id, reads the
 * bundled settings and creates the client; GetWebConfig then starts the request and Update has to
 * be called repeatedly to drive it. A complete reply is put into the shared ServerConfigStore,
 * marked loaded and saved. Once the store is loaded, GetWebConfig answers at once without a
 * request.
 */
#include "BKXPlayer/src/Online/BKXPlayerSereverConfig.h"

#include "BKXPlayer/src/Online/RequestRecord.h"
#include "BKXPlayer/src/Online/ServerConfigFiles.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/XPApi.h"
#include "platform/app/RunLoopClock.h"

#include <cctype>
#include <ctime>

namespace {

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// One or two digits from at; answers the offset after them, or npos.
size_t SkipNumber(const std::string& text, size_t at) {
    size_t end = at;
    // Up to three digits are taken so that a third one is noticed: "123" ends at 3 and is refused,
    // where stopping at two would leave the excess to the caller.
    while (end < text.size() && end - at < 3 && IsDigit(text[end])) {
        ++end;
    }
    return end == at || end - at > 2 ? std::string::npos : end;
}

// The bundled settings must have been read into the store before this; an empty scheme or host is
// replaced by its default.
std::string ConfigUrl(const ServerConfigStore& store) {
    std::string scheme = store.GetBundleSetting(BKXPlayerSereverConfig::kSchemeSetting);
    std::string host = store.GetBundleSetting(BKXPlayerSereverConfig::kHostSetting);
    if (scheme.empty()) {
        scheme = "https";
    }
    if (host.empty()) {
        host = BKXPlayerSereverConfig::kDefaultHost;
    }
    return scheme + "://" + host + BKXPlayerSereverConfig::kEndpointPath;
}

} // namespace

// Accepts three numbers of one or two digits parted by dots, with an optional closing letter. The
// lengths follow from that: "1.0.0" has 5 characters and "10.20.30a" has 9. In "1.2.3b" the
// numbers end at 1, 3 and 5, the letter moves the offset to 6, and that is the whole length.
bool BKXPlayerSereverConfig::IsValidGameVersion(const std::string& version) {
    if (version.size() < 5 || version.size() > 9) {
        return false;
    }
    size_t at = 0;
    for (int part = 0; part < 2; ++part) {
        at = SkipNumber(version, at);
        if (at == std::string::npos || at >= version.size() || version[at] != '.') {
            return false;
        }
        ++at;
    }
    at = SkipNumber(version, at);
    if (at == std::string::npos) {
        return false;
    }
    if (at < version.size() && std::isalpha(static_cast<unsigned char>(version[at]))) {
        ++at;
    }
    return at == version.size();
}

BKXPlayerSereverConfig::BKXPlayerSereverConfig(const char* gameVersion, int32_t gameId)
    : BKXPlayerWebComponent(true) {
    ServerConfigStore& store = ServerConfigStore::Instance();
    store.setGameVersion(gameVersion == nullptr ? "" : gameVersion);
    const std::time_t now = static_cast<std::time_t>(platform::app::RunLoopClock::calendarNow());
    std::tm date{};
    localtime_r(&now, &date);
    m_currentDate = {date.tm_year, date.tm_yday};
    // The caller's id is set before the settings are loaded, because the bundled PRX value is used
    // only while the id is 0.
    m_gameId = gameId;
    store.setGameId(gameId);
    LoadServerConfig();
    m_version = store.GetValue("XPPHPVerNo");
    // The client comes last, since LoadServerConfig settles m_secure from the URL's scheme.
    CreateClient(m_secure);
}

// Answers 1 when the bundled settings were found and 0 when not; the URL is set up in both cases,
// from defaults if need be. If the file exists but has no PRX, an id of 0 stays 0 and GetWebConfig
// refuses it.
int BKXPlayerSereverConfig::LoadServerConfig() {
    ServerConfigStore& store = ServerConfigStore::Instance();
    const bool found = ReadBundleSettings(store);
    const std::string url = ConfigUrl(store);
    // The scheme decides whether the request travels over TLS.
    m_secure = url.rfind("https://", 0) == 0;
    SplitUrl(url);
    if (!found) {
        XP_API_LOG("[BKXPlayerSereverConfig] load config - %s not found \n", kBundleSettingsFile);
        if (m_gameId == 0) {
            m_gameId = kDefaultGameId;
        }
        store.setGameId(m_gameId);
        return 0;
    }
    const std::string& prx = store.GetBundleSetting("PRX");
    if (!prx.empty() && m_gameId == 0) {
        m_gameId = XP_API_ATOI(prx.c_str());
    }
    store.setGameId(m_gameId);
    return 1;
}

// The return value and status must be read together. Status -1 means no game id, -2 a bad version
// or record, and 1 that the configuration is already loaded. Status 0 with a return of 1 means a
// request is under way; with a return of 0 it could not be started.
int BKXPlayerSereverConfig::GetWebConfig(int& status) {
    ServerConfigStore& store = ServerConfigStore::Instance();
    if (m_gameId == 0) {
        status = -1;
        return 0;
    }
    if (!IsValidGameVersion(store.gameVersion())) {
        XP_API_LOG("[GetWebConfig] format of GameVersion is incorrect.\n");
        status = -2;
        return 0;
    }
    if (store.loaded()) {
        status = 1;
        return 1;
    }
    if (m_inFlight) {
        status = 0;
        return 1;
    }
    // Old values have to go first, because ReadPairs keeps a value already present and would
    // ignore the new one. The in-flight test above keeps a second call from clearing the store
    // during a request.
    store.ClearValues();
    RequestRecord record;
    record.Add("f", kFunctionConfig).Add("i", m_gameId).Add("v", store.gameVersion());
    if (!record.valid()) {
        status = -2;
        return 0;
    }
    XP_API_LOG("[GetWebConfig] before String2Blob -> buffer = %s\n", record.text().c_str());
    std::string query;
    if (!PackQuery(record.text().c_str(), query) || !BeginRequest(record.text().c_str())) {
        status = 0;
        return 0;
    }
    XP_API_LOG("SendByGet %s\n", record.text().c_str());
    m_client->sendByGet(m_path.c_str(), query.c_str(), true);
    status = 0;
    return 1;
}

// Reads key and value fields in turn until an empty key. A pair with an empty value is skipped,
// and the first value of a key wins: a=1 followed by a=2 leaves 1. The key "configured" is the
// exception: it is set even if present, but only when takeConfigured is true.
void BKXPlayerSereverConfig::ReadPairs(bool takeConfigured) {
    ServerConfigStore& store = ServerConfigStore::Instance();
    std::string key;
    std::string value;
    for (;;) {
        GetNextField(key);
        if (key.empty()) {
            return;
        }
        GetNextField(value);
        if (value.empty()) {
            continue;
        }
        if (key == "configured") {
            if (takeConfigured) {
                store.SetValue(key, value);
            }
            continue;
        }
        if (store.values().count(key) == 0) {
            store.SetValue(key, value);
        }
    }
}

int BKXPlayerSereverConfig::OnResponse(int function) {
    if (function != kFunctionConfig) {
        return BKXPlayerWebComponent::OnResponse(function);
    }
    ReadPairs(true);
    ServerConfigStore& store = ServerConfigStore::Instance();
    // An incomplete reply is neither marked loaded nor saved, so a later GetWebConfig asks again.
    if (!store.IsComplete()) {
        ReportFailure(kFunctionConfig, kIncompleteConfig);
        return 1;
    }
    store.setLoaded(true);
    // The result of saving is not looked at: a failed save still reports success, as the values
    // are in the store.
    SaveProfile();
    ReportSuccess(kFunctionConfig, cursor(), remaining());
    return 1;
}

int BKXPlayerSereverConfig::OnError(int function) {
    // The code comes before the pairs in the reply, so it must be read first. For an outdated
    // client the pairs are stored too, yet the store is not marked loaded and the request still
    // counts as failed.
    const int code = GetNextFieldInt();
    if (function == kFunctionConfig && code == kOutdatedClient) {
        ReadPairs(false);
    }
    ReportFailure(function, code);
    return 1;
}

// True means success has been reported, with null text and length 0, so the caller must not report
// the failure as well.
bool BKXPlayerSereverConfig::FallBackToSaved(int function) {
    if (function != kFunctionConfig || loadConfigFromLocal() != 1) {
        return false;
    }
    ReportSuccess(kFunctionConfig, nullptr, 0);
    return true;
}

void BKXPlayerSereverConfig::Update() {
    if (!m_inFlight || m_client == nullptr) {
        return;
    }
    m_client->UpdateRequest();
    // Copied before Cancel, so the reports below do not depend on what Cancel leaves in the
    // member.
    const int function = m_requestFunction;
    if (m_client->IsBusy()) {
        if (XP_API_GET_TIME_MS() - m_requestStart <= kRequestTimeoutMs) {
            return;
        }
        Cancel();
        if (!FallBackToSaved(function)) {
            ReportTimeout(function);
        }
        return;
    }
    // Cleared before the reply is handled, so that a GetWebConfig call made from then on is not
    // answered as still in flight.
    m_inFlight = false;
    if (m_client->IsError()) {
        Cancel();
        if (!FallBackToSaved(function)) {
            ReportNetworkError();
        }
        return;
    }
    OnUpdateParse();
}

int BKXPlayerSereverConfig::loadConfigFromLocal() {
    ServerConfigStore& store = ServerConfigStore::Instance();
    if (store.loaded()) {
        return 1;
    }
    std::vector<ConfigLine> lines;
    if (!ReadSavedServerConfig(lines)) {
        XP_API_LOG("[BKXPlayerSereverConfig] loadConfigFromLocal - %s not found \n", kSavedServerConfigFile);
        return 0;
    }
    for (const ConfigLine& line : lines) {
        if (line.key == "PRX") {
            continue;
        }
        if (line.key == "Date") {
            // The date is years since 1900, a dash and the day of the year counted from 0:
            // "124-31" gives 124 and 31, which is 1 February 2024. Without a dash the day is 0.
            const size_t dash = line.value.find('-');
            m_savedDate.yearsSince1900 = XP_API_ATOI(line.value.c_str());
            m_savedDate.dayOfYear = dash == std::string::npos ? 0 : XP_API_ATOI(line.value.c_str() + dash + 1);
            continue;
        }
        if (!line.value.empty()) {
            store.SetValue(line.key, line.value);
        }
    }
    // Values from an incomplete file stay in the store, but it is not marked loaded, and the next
    // request clears them.
    if (!store.IsComplete()) {
        return 0;
    }
    store.setLoaded(true);
    return 1;
}

int BKXPlayerSereverConfig::SaveProfile() {
    return SaveServerConfig(ServerConfigStore::Instance()) ? 1 : 0;
}

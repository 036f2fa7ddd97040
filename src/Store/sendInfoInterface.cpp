/*
 * Gathers the values of a launch report in one process-wide state, seals them into a query and has
 * the report posted from the main thread, while a login fetch may run on a thread of its own.
 * XPMSendGameInfo sets the order: it stores its arguments, reads the game id from the bundle and
 * builds both addresses before it queues sendInfo and starts getProfile, because each takes its
 * address from that state. The connection's answers come back to SenderState, which marks or
 * empties the failure log that the next report sends as its body. The mutex covers the plain
 * values, while the answer counters are atomics read without it.
 */
#include "Store/sendInfoInterface.h"

#include "Store/AutoLoginAnswer.h"
#include "Store/XpmReportQuery.h"
#include "Store/XpmSettings.h"

#include "bkf/DebugOutput.h"
#include "bkwebtools/source/Codecs.h"
#include "platform/app/NSBundle.h"
#include "platform/app/NSLocale.h"
#include "platform/app/NSThread.h"
#include "platform/app/RunLoopClock.h"
#include "platform/app/WriteFileAtomically.h"
#include "platform/device/DeviceSettings.h"
#include "platform/net/NSURLConnection.h"
#include "social/KelvoBridge.h"
#include "social/KelvoResources.h"
#include "social/KelvoStartQuery.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr const char* kInstallDateFile = "dateI";
constexpr const char* kFailureLogFile = "dateS";
constexpr const char* kSocialResourceFolder = "KELVO_RES";
constexpr const char* kSocialConfigFile = "oconf.bar";
// A failure log longer than this keeps no further marks.
constexpr std::size_t kFailureLogLimit = 4999;
// Small text files of the sender are read at most this far.
constexpr std::size_t kTextFileLimit = 64 * 1024;

// An unknown home directory gives an empty path. ReadSmallFile and WriteSmallFile both refuse one,
// so callers pass the result on unchecked.
std::string DocumentsPath(const char* name) {
    const std::string home = platform::app::NSHomeDirectory();
    return home.empty() ? std::string() : home + "/Documents/" + name;
}

// The file's text, at most limit + 1 bytes (so an overlong file shows as longer than the limit).
bool ReadSmallFile(const std::string& path, std::string& text, std::size_t limit = kTextFileLimit) {
    std::ifstream file(path, std::ios::binary);
    if (path.empty() || !file) {
        return false;
    }
    // One byte more than the limit is asked for, so with the default of 65536 a larger file comes
    // back as 65537 characters, cut but still reported as read.
    text.assign(limit + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer ends the read early, which is the normal case here. The count
    // of bytes read sets the length, and an empty file gives true with an empty text.
    text.resize(static_cast<std::size_t>(file.gcount()));
    return true;
}

bool WriteSmallFile(const std::string& path, const std::string& text) {
    return !path.empty() && platform::app::WriteFileAtomically(path, text, path + ".tmp");
}

std::string NowText() {
    return XpmDateText(platform::app::RunLoopClock::calendarNow());
}

// The address without its query, for the log.
std::string WithoutQuery(const std::string& address) {
    // Without a '?' the search gives npos and substr keeps the whole address.
    return address.substr(0, address.find('?'));
}

// The process-wide sender: written by XPMSendGameInfo before the report and the fetch start, read by them.
struct SenderState final : platform::net::NSURLConnectionDelegate {
    std::mutex lock;
    std::string gameCode;
    bool resume = false;
    int32_t language = -1;
    int32_t gameId = -1;
    std::string reportUrl;
    std::string autoLoginUrl;
    std::vector<uint8_t> receivedData;
    std::shared_ptr<platform::net::NSURLConnection> connection;
    int reports = 0;
    std::atomic<int> finished{0};
    std::atomic<int> failed{0};
    std::atomic<int> profileFetches{0};
    // The auto-login fetch's own thread; joined before the next starts and before the state goes.
    std::thread profileFetch;

    // Destroying a std::thread that is still joinable ends the program, hence the join.
    ~SenderState() override {
        if (profileFetch.joinable()) {
            profileFetch.join();
        }
    }

    // An answer may come in several pieces, which are appended in order of arrival. sendInfo
    // empties the buffer before it posts.
    void connectionDidReceiveData(platform::net::NSURLConnection&, const std::vector<uint8_t>& data) override {
        std::lock_guard<std::mutex> hold(lock);
        receivedData.insert(receivedData.end(), data.begin(), data.end());
        bkf::Printf("connectiondidReceiveData...");
    }

    void connectionDidFinishLoading(platform::net::NSURLConnection&) override {
        const std::string path = DocumentsPath(kFailureLogFile);
        std::string log;
        // Only a log that exists is emptied, so a success with no earlier failure creates no file.
        if (ReadSmallFile(path, log)) {
            WriteSmallFile(path, "");
        }
        bkf::Printf("connectionDidFinishLoading...");
        // Counted after the file work: whoever sees the new count through FinishedReports also
        // finds the log already emptied.
        finished.fetch_add(1, std::memory_order_acq_rel);
    }

    void connectionDidFailWithError(platform::net::NSURLConnection&, const platform::app::NSError&) override {
        bool resumed = false;
        {
            // The flag is copied in a short scope so that the file reading and writing below run
            // without the lock.
            std::lock_guard<std::mutex> hold(lock);
            resumed = resume;
        }
        const std::string path = DocumentsPath(kFailureLogFile);
        std::string log;
        // A log of 4999 characters still gets a mark, one of 5000 does not, but the failure is
        // counted either way. A missing file leaves the text empty, and the first mark then
        // creates it.
        if (ReadSmallFile(path, log) && log.size() > kFailureLogLimit) {
            failed.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
        WriteSmallFile(path, log + XpmFailureMark(NowText(), resumed));
        failed.fetch_add(1, std::memory_order_acq_rel);
    }
};

SenderState& State() {
    // Kept until the process ends: a report's answer may arrive after every sender was released.
    static SenderState* state = new SenderState();
    return *state;
}

// The first call writes the current date and later calls read it back, so the date stays that of
// the first report. If the file can't be written, the next call takes the then current date again.
std::string InstallDate() {
    const std::string path = DocumentsPath(kInstallDateFile);
    std::string date;
    if (ReadSmallFile(path, date, 64)) {
        return date;
    }
    date = NowText();
    WriteSmallFile(path, date);
    return date;
}

// The enciphered query, Base64, percent-encoded; empty when the cipher fails.
std::string SealedQuery(const std::string& query) {
    const std::optional<std::vector<uint8_t>> sealed =
        KelvoEncryptDes(XpmQueryKey(), std::vector<uint8_t>(query.begin(), query.end()));
    std::string escaped;
    // Base64 can contain '+', '/' and '=', which have meanings of their own in a query, so the
    // text is percent-encoded before it goes into the address. A failure of this step gives an
    // empty result too.
    if (!sealed || !bkwt::EscapeUrl(KelvoEncodeBase64(*sealed), escaped)) {
        return {};
    }
    return escaped;
}

} // namespace

void sendInfoInterface::XPMSendGameInfo(int32_t languageIndex, const char* version, const char* gameCode, bool resume) {
    SenderState& state = State();
    const std::string serviceAddress = XpmAddress();
    const platform::device::DeviceSettings device = platform::device::GetDeviceSettings();
    XpmReportValues values;
    {
        // The arguments are recorded and counted before the two configuration checks below, so
        // LastLanguageIndex or ReportCount reflect a call even when it ends without a report.
        std::lock_guard<std::mutex> hold(state.lock);
        const std::string code = gameCode != nullptr ? gameCode : "";
        // "ABC" is kept whole and "ABCDE" becomes "ABCD". A shorter or null code leaves the
        // previous one in place, and the report goes on with that.
        if (code.size() >= 3) {
            state.gameCode = code.substr(0, 4);
        } else {
            bkf::Printf("ERROR: to few characters in gamecode\n");
        }
        state.resume = resume;
        state.language = languageIndex;
        ++state.reports;
        values.gameCode = state.gameCode;
    }
    if (serviceAddress.empty()) {
        bkf::Printf("XPM: the bundle names no cross-promotion server; no report sent");
        return;
    }
    // Both checks come before InstallDate, so a bundle without these settings doesn't get an
    // install date file.
    if (XpmQueryKey().empty()) {
        bkf::Printf("XPM: the bundle names no XpmQueryKey; no report sent");
        return;
    }
    values.country = platform::app::NSLocale::currentCountryCode();
    values.languageCode = XpmLanguageCode(languageIndex);
    values.device = device.machine;
    values.firmware = device.systemVersion;
    values.udid = macaddress_tracking();
    values.installDate = InstallDate();
    values.gameVersion = version != nullptr ? version : "";
    values.deviceDate = NowText();
    // The sandbox is an unaltered device.
    values.deviceIntegrity = false;

    const std::string reportUrl =
        serviceAddress + "/redir/iphoneloading.php?data=" + SealedQuery(XpmReportQuery(values, resume)) + "&enc=2";
    bkf::Printf("linkToSend=%s\n", WithoutQuery(reportUrl).c_str());
    // Has to run before the auto-login address is built, which contains the id it stores. It takes
    // the lock itself, so it must not be called while this method holds it.
    const int configRead = ReadConfigGameId();
    std::string udid;
    bkwt::EscapeUrl(values.udid, udid);
    {
        // Both addresses are stored before the two tasks below can start. With no id in the
        // configuration the address ends in "PRX=-1".
        std::lock_guard<std::mutex> hold(state.lock);
        state.reportUrl = reportUrl;
        state.autoLoginUrl =
            XpmAutoLoginAddress() + "/scripts/autologin.php?udid=" + udid + "&PRX=" + std::to_string(state.gameId);
    }
    // The lambda captures nothing and sendInfo is static, so the caller may release its object
    // before the post runs.
    platform::app::NSThread::performOnMainThread([] { sendInfo(); }, false);

    char name[KelvoBridge::kLoginFieldBytes] = {};
    char password[KelvoBridge::kLoginFieldBytes] = {};
    // The buffers serve only to ask whether a login is stored; their content is not used. A fetch
    // needs both a missing login and a configuration file that was read.
    if (!KelvoStateKELVO::Obtain().ReadUserInfo(name, sizeof(name), password, sizeof(password)) && configRead == 1) {
        // Assigning to a std::thread that is still joinable ends the program, so an earlier fetch
        // is waited for here, on the caller's thread.
        FinishProfileFetch();
        state.profileFetch = std::thread([] { getProfile(); });
    }
}

void sendInfoInterface::FinishProfileFetch() {
    SenderState& state = State();
    // Joined without holding the mutex: getProfile takes it, and waiting for it with the lock held
    // would never end. Before the first fetch, or after a join, the thread isn't joinable and the
    // call returns at once.
    if (state.profileFetch.joinable()) {
        state.profileFetch.join();
    }
}

std::string sendInfoInterface::macaddress_tracking() {
    return KelvoDeviceAddress();
}

int sendInfoInterface::ReadConfigGameId() {
    SenderState& state = State();
    {
        std::lock_guard<std::mutex> hold(state.lock);
        // Reset first, so that a missing file or one without a "PRX" line gives -1 and not the id
        // of an earlier read.
        state.gameId = -1;
    }
    std::string text;
    if (!ReadSmallFile(KelvoResourcePath(kSocialResourceFolder, kSocialConfigFile, KelvoResourcePlace::Bundle), text)) {
        bkf::Printf("[BKXPlayerSereverConfig] load config - %s not found \n", kSocialConfigFile);
        return 0;
    }
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        // The position moves on before the line is examined, so the skip of a line without a colon
        // can't repeat it. A last line without a line break is read as well.
        from = end == std::string::npos ? text.size() : end + 1;
        // Lines may end in CR LF. Without this a blank one would hold a '\r' and not end the
        // reading below.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The first blank line ends the reading, so a "PRX" line after it has no effect.
        if (line.empty()) {
            break;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        // For "  PRX: 42" the key starts at 2 and the colon is at 5, which gives "PRX"; the value
        // starts at 7 and gives 42. A space before the colon stays in the key, so "PRX : 42"
        // doesn't match.
        const std::size_t keyStart = line.find_first_not_of(' ');
        const std::string key = line.substr(keyStart, colon - std::min(keyStart, colon));
        if (key == "PRX") {
            const std::size_t valueStart = line.find_first_not_of(' ', colon + 1);
            // A missing value or one without leading digits gives 0. When several lines name the
            // key, the last one counts.
            const long id = valueStart == std::string::npos ? 0 : std::strtol(line.c_str() + valueStart, nullptr, 10);
            std::lock_guard<std::mutex> hold(state.lock);
            state.gameId = static_cast<int32_t>(id);
        }
    }
    return 1;
}

void sendInfoInterface::sendInfo() {
    SenderState& state = State();
    platform::net::NSURLRequest request;
    {
        // The lock is held only for the copy and let go before the connection is made, because the
        // delegate callbacks take the same mutex.
        std::lock_guard<std::mutex> hold(state.lock);
        request.url = state.reportUrl;
        state.receivedData.clear();
    }
    request.httpMethod = "POST";
    std::string log;
    // The result is not checked: without a log the text stays empty and the body is just "&data=".
    ReadSmallFile(DocumentsPath(kFailureLogFile), log);
    request.httpBody = "&data=" + log;
    // The state serves as delegate by plain address, which stays valid because State never deletes
    // it.
    auto connection = platform::net::NSURLConnection::connectionWithRequest(request, &state);
    std::lock_guard<std::mutex> hold(state.lock);
    // Kept so that ResetReports can cancel the report.
    state.connection = std::move(connection);
}

void sendInfoInterface::getProfile() {
    SenderState& state = State();
    platform::net::NSURLRequest request;
    {
        std::lock_guard<std::mutex> hold(state.lock);
        request.url = state.autoLoginUrl;
    }
    // The answer holds a password: only a verified HTTPS peer may give it, and only a short one is read.
    std::optional<std::vector<uint8_t>> body;
    // rfind from position 0 tests the prefix only. An address that is still empty, before any
    // report was built, is turned away here as well.
    if (request.url.rfind("https://", 0) == 0) {
        request.maxBodyBytes = kAutoLoginAnswerMaxBytes;
        request.timeoutInterval = 30.0;
        platform::app::NSError error;
        // Blocks the calling thread, which is why XPMSendGameInfo runs this method on a thread of
        // its own.
        body = platform::net::NSURLConnection::sendSynchronousRequest(request, nullptr, &error);
        if (!body) {
            bkf::Printf("XPM: no login fetched: %s", error.description.c_str());
        }
    } else {
        bkf::Printf("XPM: the auto-login address is not HTTPS; no login fetched");
    }
    if (body) {
        // The view borrows the bytes of body, which must stay alive until the parse is done.
        const std::optional<AutoLoginAnswer> answer =
            ParseAutoLoginAnswer(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()));
        if (answer) {
            KelvoStateKELVO::Obtain().SaveUserInfo(answer->stayLoggedIn, answer->name.c_str(),
                                                   answer->password.c_str());
        }
    }
    // Counts each ended attempt, also one refused, failed or not understood. It comes after the
    // saving, so a caller that sees the new count finds a fetched login already handed over.
    state.profileFetches.fetch_add(1, std::memory_order_acq_rel);
}

std::string sendInfoInterface::LastGameCode() {
    // The returned string is copied before the guard lets go, so it can't be read while a new
    // report writes it. The other getters of plain values work the same way.
    std::lock_guard<std::mutex> hold(State().lock);
    return State().gameCode;
}

bool sendInfoInterface::LastResumeFlag() {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().resume;
}

int32_t sendInfoInterface::LastLanguageIndex() {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().language;
}

int32_t sendInfoInterface::GameId() {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().gameId;
}

std::string sendInfoInterface::ReportUrl() {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().reportUrl;
}

std::string sendInfoInterface::AutoLoginUrl() {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().autoLoginUrl;
}

int sendInfoInterface::ReportCount() {
    std::lock_guard<std::mutex> hold(State().lock);
    return State().reports;
}

int sendInfoInterface::FinishedReports() {
    // The acquire pairs with the release in the callback's increment, which makes the callback's
    // earlier work visible to the caller.
    return State().finished.load(std::memory_order_acquire);
}

int sendInfoInterface::FailedReports() {
    return State().failed.load(std::memory_order_acquire);
}

int sendInfoInterface::ProfileFetches() {
    return State().profileFetches.load(std::memory_order_acquire);
}

// Puts the state back to its values before the first report; the two files and a stored login
// stay. A running auto-login fetch is not stopped and still counts when it ends, so call
// FinishProfileFetch first where the count has to stay 0.
void sendInfoInterface::ResetReports() {
    SenderState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    if (state.connection != nullptr) {
        state.connection->cancel();
        state.connection.reset();
    }
    state.gameCode.clear();
    state.resume = false;
    state.language = -1;
    state.gameId = -1;
    state.reportUrl.clear();
    state.autoLoginUrl.clear();
    state.receivedData.clear();
    state.reports = 0;
    state.finished.store(0);
    state.failed.store(0);
    state.profileFetches.store(0);
}

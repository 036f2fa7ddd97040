/*
 * Carries one request at a time from record text to an observer call. A derived class loads the
 * configuration and then creates the client; a send marks the request in flight through
 * BeginRequest, and Update polls the client until it finishes, fails or times out. A finished
 * reply goes through OnUpdateParse, which reads its head and calls OnResponse or OnError. The
 * reply pointer and cursor point into the client's response and are not a copy, so they are to be
 * used while that response is being handled.
 */
#include "BKXPlayer/src/Online/BKXPlayerWebComponent.h"

#include "BKXPlayer/src/Online/RequestRecord.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/String2Blob.h"
#include "BKXPlayer/src/Online/XPApi.h"

#include <cstring>
#include <string_view>

namespace {

// A reply's function field: decimal digits, at most nine.
bool IsFunctionNumber(const std::string& text) {
    // Nine digits at most keep the number inside a 32-bit int, even after kGameFunctionBase is
    // added: 999999999 + 500 still fits.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

} // namespace

BKXPlayerWebComponent::BKXPlayerWebComponent(bool secure) : m_secure(secure) {}

BKXPlayerWebComponent::~BKXPlayerWebComponent() {
    m_client.reset();
    m_requestStart = 0;
    m_requestFunction = -1;
}

// Reads m_host, m_version and m_path, so LoadServerConfig has to run before it.
void BKXPlayerWebComponent::CreateClient(bool secure) {
    m_client = std::make_unique<BKXPlayerHttp>(m_host.c_str(), m_version.c_str(), m_path.c_str(), secure);
}

void BKXPlayerWebComponent::SplitUrl(const std::string& url) {
    m_url = url;
    // The view points into m_url, which is why the member is assigned first and left alone until
    // both parts are copied out.
    std::string_view rest(m_url);
    // Field 2 onwards when split at "/": the text after "scheme://".
    for (int field = 0; field < 2; ++field) {
        const size_t slash = rest.find('/');
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    const size_t slash = rest.find('/');
    m_host.assign(rest.substr(0, slash));
    m_path.assign(slash == std::string_view::npos ? std::string_view() : rest.substr(slash));
}

int BKXPlayerWebComponent::LoadServerConfig() {
    const ServerConfigStore& store = ServerConfigStore::Instance();
    SplitUrl(store.GetValue("XplayerURL"));
    m_version = store.GetValue("XPPHPVerNo");
    m_gameId = store.gameId();
    return 1;
}

bool BKXPlayerWebComponent::BeginRequest(const char* record) {
    if (m_inFlight) {
        XP_API_LOG("Can not continuously send,Please wait response or timeout [%s]\n", RecordForLog(record).c_str());
        return false;
    }
    char function[8] = {};
    // The function number is taken from the record text itself, so a record given straight to
    // SendByGet or SendByPost can also be matched with its reply.
    XP_API_GET_FIELD(record, function, 1, '|');
    m_inFlight = true;
    m_requestFunction = XP_API_ATOI(function);
    m_requestStart = XP_API_GET_TIME_MS();
    return true;
}

bool BKXPlayerWebComponent::PackQuery(const char* record, std::string& query) {
    query = "b=" + String2Blob(std::string_view(record));
    // The "b=" prefix counts towards the limit: 4095 characters pass, 4096 do not.
    return query.size() < kQueryBytes;
}

int BKXPlayerWebComponent::SendByGet(const char* record, bool secure, bool encode) {
    if (record == nullptr || m_client == nullptr) {
        return 0;
    }
    std::string query;
    // The size is checked before BeginRequest, so a record that is too long does not leave the
    // component marked in flight. Without encode the record itself is the query and has the same
    // limit.
    if (encode ? !PackQuery(record, query) : (query = record).size() >= kQueryBytes) {
        XP_API_LOG("SendByGet record too long (%zu bytes)\n", std::strlen(record));
        return 0;
    }
    if (!BeginRequest(record)) {
        return 0;
    }
    XP_API_LOG("SendByGet %s\n", RecordForLog(record).c_str());
    if (encode) {
        m_client->sendByGetWithVersion(m_path.c_str(), query.c_str(), secure);
    } else {
        m_client->sendByGet(m_path.c_str(), query.c_str(), secure);
    }
    return 1;
}

// The body has no length limit here, unlike the GET query, and the log gets its length rather than
// its text.
int BKXPlayerWebComponent::SendByPost(const char* record, bool secure) {
    if (record == nullptr || m_client == nullptr) {
        return 0;
    }
    std::string body = "b=" + String2Blob(std::string_view(record));
    if (!BeginRequest(record)) {
        return 0;
    }
    XP_API_LOG("SendByPost buffer length %zu\n", body.size());
    m_client->sendByPostWithVersion(m_path.c_str(), std::move(body), secure);
    return 1;
}

// Forgets the request and the reply without telling the observer; a caller that wants an outcome
// reported does so itself, as Update does.
void BKXPlayerWebComponent::Cancel() {
    m_inFlight = false;
    XP_API_LOG("BKXPlayerWebComponent::Cancel()!!\n");
    m_reply = nullptr;
    m_cursor = nullptr;
    m_replyLength = 0;
    if (m_client != nullptr) {
        m_client->Cancel();
    }
    m_requestStart = 0;
    m_requestFunction = -1;
}

void BKXPlayerWebComponent::Update() {
    if (!m_inFlight || m_client == nullptr) {
        return;
    }
    m_client->UpdateRequest();
    if (m_client->IsBusy()) {
        // An elapsed time of exactly 180000 ms still waits; the next millisecond times out.
        if (XP_API_GET_TIME_MS() - m_requestStart <= kRequestTimeoutMs) {
            return;
        }
        // Saved first because Cancel resets m_requestFunction to -1, and the timeout report needs
        // the real number.
        const int function = m_requestFunction;
        Cancel();
        ReportTimeout(function);
        return;
    }
    // Cleared before parsing, so BeginRequest accepts a new request made from inside an observer
    // callback. m_requestFunction stays set for IsReplyToRequest to compare.
    m_inFlight = false;
    if (m_client->IsError()) {
        Cancel();
        ReportNetworkError();
        return;
    }
    OnUpdateParse();
}

// Searches by length and does not rely on a terminator. Once the cursor reaches the end, further
// calls give empty fields and stay there.
void BKXPlayerWebComponent::GetNextField(std::string& out) {
    out.clear();
    if (m_cursor == nullptr) {
        return;
    }
    const char* end = m_reply + m_replyLength;
    const char* separator = static_cast<const char*>(std::memchr(m_cursor, '|', static_cast<size_t>(end - m_cursor)));
    const char* fieldEnd = separator == nullptr ? end : separator;
    out.assign(m_cursor, static_cast<size_t>(fieldEnd - m_cursor));
    m_cursor = separator == nullptr ? end : separator + 1;
}

bool BKXPlayerWebComponent::NextFieldIs(const char* text) {
    std::string field;
    GetNextField(field);
    return text != nullptr && field == text;
}

int BKXPlayerWebComponent::GetNextFieldInt() {
    std::string field;
    GetNextField(field);
    return XP_API_ATOI(field.c_str());
}

int BKXPlayerWebComponent::OnUpdateParse() {
    m_reply = m_client->GetResponse();
    m_cursor = m_reply;
    m_replyLength = m_client->GetResponseLength();
    if (m_reply == nullptr || m_replyLength == 0) {
        XP_API_LOG("BKXPlayerWebComponent::OnUpdateParse() error, null ptr.\n");
        ReportNetworkError();
        return 0;
    }
    std::string field;
    GetNextField(field);
    std::string number;
    GetNextField(number);
    if ((field != "f" && field != "g") || !IsFunctionNumber(number)) {
        ReportNetworkError();
        return 1;
    }
    // The offset keeps the two number ranges apart for observers: a head of "g|12" is reported as
    // function 512, "f|12" as 12.
    const int function = XP_API_ATOI(number.c_str()) + (field == "g" ? kGameFunctionBase : 0);
    if (!NextFieldIs("r")) {
        ReportNetworkError();
        return 1;
    }
    GetNextField(field);
    if (field == "s") {
        return OnResponse(function);
    }
    if (field == "e") {
        return OnError(function);
    }
    return 1;
}

// The observer gets the text from the cursor on, that is, what follows the head unless an override
// has read further.
int BKXPlayerWebComponent::OnResponse(int function) {
    ReportSuccess(function, m_cursor, remaining());
    return 1;
}

int BKXPlayerWebComponent::OnError(int function) {
    const int code = GetNextFieldInt();
    ReportFailure(function, code);
    return 1;
}

// Returns 0 so that a send method can return the result directly. Here the observer has been told,
// whereas a 0 from SendByGet itself comes without a report.
int BKXPlayerWebComponent::Refuse(int function, int code) {
    ReportFailure(function, code);
    return 0;
}

int BKXPlayerWebComponent::SendRecord(int function, const RequestRecord& record, const char* logPrefix) {
    // A separator inside a value would shift the fields after it, so such a record is stopped
    // before it is logged or packed.
    if (!record.valid()) {
        XP_API_LOG("request %d refused: a value holds the field separator\n", function);
        return Refuse(function, RequestRecord::kRefused);
    }
    XP_API_LOG("%s%s\n", logPrefix, RecordForLog(record.text()).c_str());
    return SendByGet(record.text().c_str(), false, true);
}

// Meant to be called at the start of an OnResponse override. If 73 was sent and the reply says 61,
// the override should stop, since the observer has already heard the network error.
bool BKXPlayerWebComponent::IsReplyToRequest(int function, const char* component) {
    if (function == m_requestFunction) {
        return true;
    }
    XP_API_LOG("%s: reply for function %d ignored, the request sent was %d\n", component, function, m_requestFunction);
    ReportNetworkError();
    return false;
}

// Without an observer the outcome is dropped, as in the other report methods.
void BKXPlayerWebComponent::ReportNetworkError() {
    if (m_observer != nullptr) {
        m_observer->OnNetworkError();
    }
}

void BKXPlayerWebComponent::ReportTimeout(int function) {
    if (m_observer != nullptr) {
        m_observer->OnRequestTimeout(function);
    }
}

void BKXPlayerWebComponent::ReportSuccess(int function, const char* text, int length) {
    if (m_observer != nullptr) {
        m_observer->OnRequestSuccess(function, text, length);
    }
}

void BKXPlayerWebComponent::ReportFailure(int function, int code) {
    if (m_observer != nullptr) {
        m_observer->OnRequestFailure(function, code);
    }
}

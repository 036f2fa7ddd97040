/*
 * Carries one record at a time to the web service and turns the reply into an observer call. A
 * send packs the record and marks the component busy; the owner must then keep calling Update,
 * which steps the client, watches the time limit and, once the client is done, has OnUpdateParse
 * read the reply's head and choose OnResponse or OnError. Both continue from m_rest, the view into
 * m_reply that NextField moves forward.
 */
#include "social/KelvoWebComponent.h"

#include "BKXPlayer/src/Online/String2Blob.h"
#include "BKXPlayer/src/Online/XPApi.h"
#include "bkf/DebugOutput.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace kelvo {

namespace {

// A function field: decimal digits, at most nine.
bool IsFunctionField(const std::string& text) {
    // Nine digits at most keep the number within int: 999999999 fits, even with kGameFunctionBase
    // added.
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

// The record's function: its field 1, decimal.
int RecordFunction(const std::string& record) {
    const std::size_t first = record.find('|');
    if (first == std::string::npos) {
        return -1;
    }
    // In "f|65|i|" the bars at 1 and 4 give a length of 4 - 1 - 1 = 2, so "65". Without a second
    // bar the length is huge and substr stops at the record's end.
    const std::string field = record.substr(first + 1, record.find('|', first + 1) - first - 1);
    return IsFunctionField(field) ? std::atoi(field.c_str()) : -1;
}

// The service's host over https; none (and a log line) for an address in the clear.
std::string ServiceHost(const ServiceConfig& config) {
    if (config.url.empty()) {
        return {};
    }
    if (config.url.rfind("https://", 0) != 0) {
        bkf::Printf("[social] the web service is refused: its address is not https");
        // With an empty host the client refuses every request before its socket starts.
        return {};
    }
    return config.host;
}

} // namespace

BKXPlayerWebComponent::BKXPlayerWebComponent(const std::string& resourceFolder)
    : m_config(LoadServiceConfig(resourceFolder)), m_client(std::make_unique<BKXPlayerHttp>(ServiceHost(m_config))) {}

BKXPlayerWebComponent::~BKXPlayerWebComponent() = default;

std::string BKXPlayerWebComponent::PackedQuery(const std::string& record) const {
    std::string blob =
        String2Blob(reinterpret_cast<const uint8_t*>(record.data()), record.size(), CurrentBlobAlphabet());
    // The service reads the blob without the closing character a full last group gets.
    if (!record.empty() && record.size() % 3 == 0 && !blob.empty()) {
        blob.pop_back();
    }
    return "b=" + blob + "&v=" + m_config.version;
}

bool BKXPlayerWebComponent::Begin(const std::string& record) {
    m_busy = true;
    m_requestFunction = RecordFunction(record);
    m_requestStart = XP_API_GET_TIME_MS();
    return true;
}

int BKXPlayerWebComponent::SendByGet(std::string record) {
    // The bar is added before packing, as it counts towards the query's length and the record size
    // PackedQuery tests.
    if (record.empty() || record.back() != '|') {
        record += '|';
    }
    if (m_busy) {
        return 0;
    }
    const std::string query = PackedQuery(record);
    if (query.size() > kGetQueryBytes) {
        XP_API_LOG("SendByGet query too long (%d bytes)\n", static_cast<int>(query.size()));
        // Refused before Begin, so the component stays free; the observer hears of it before this
        // call returns.
        return Refuse(RecordFunction(record));
    }
    XP_API_LOG("SendByGet %s\n", record.c_str());
    Begin(record);
    m_client->SendByGet(m_config.url, query);
    return 1;
}

int BKXPlayerWebComponent::SendByPost(const std::string& record) {
    if (m_busy) {
        return 0;
    }
    const std::string body = PackedQuery(record);
    XP_API_LOG("SendByPost buffer length %d\n", static_cast<int>(body.size()));
    Begin(record);
    m_client->SendByPost(m_config.url, body);
    return 1;
}

void BKXPlayerWebComponent::Cancel() {
    XP_API_LOG("BKXPlayerWebComponent::Update(): Cancel!!\n");
    m_busy = false;
    m_client->Cancel();
    m_requestStart = 0;
    m_requestFunction = -1;
}

void BKXPlayerWebComponent::Update() {
    if (!m_busy) {
        return;
    }
    m_client->Run();
    if (m_client->IsBusy()) {
        if (XP_API_GET_TIME_MS() - m_requestStart > kRequestTimeoutMs) {
            // Cancel resets m_requestFunction to -1, so the number is kept first for the observer.
            const int function = m_requestFunction;
            Cancel();
            if (m_observer != nullptr) {
                m_observer->OnRequestTimeout(function);
            }
        }
        return;
    }
    // Cleared before the observer is told, so that it can start the next request from within its
    // callback.
    m_busy = false;
    XP_API_LOG("BKXPlayerWebComponent::Update(): m_enable is changed to false!!\n");
    if (m_client->HasFailed()) {
        if (m_observer != nullptr) {
            m_observer->OnNetworkError();
        }
        return;
    }
    OnUpdateParse();
}

std::string BKXPlayerWebComponent::NextField() {
    const std::size_t end = m_rest.find('|');
    std::string field(m_rest.substr(0, end));
    // Without a further bar the field takes all that is left and the rest becomes empty; later
    // calls then give "".
    m_rest = end == std::string_view::npos ? std::string_view() : m_rest.substr(end + 1);
    return field;
}

int BKXPlayerWebComponent::OnUpdateParse() {
    // The reply is copied because starting a new request clears the client's response, while
    // m_rest and the text given to the observer point into this copy. They hold until the next
    // reply is parsed.
    m_reply = m_client->response();
    m_rest = m_reply;
    const std::string head = NextField();
    const std::string number = NextField();
    if ((head != "f" && head != "g") || !IsFunctionField(number) || NextField() != "r") {
        if (m_observer != nullptr) {
            m_observer->OnNetworkError();
        }
        return 1;
    }
    // "g|12|r|s|" reports function 512, "f|12|r|s|" reports 12.
    const int function = std::atoi(number.c_str()) + (head == "g" ? kGameFunctionBase : 0);
    const std::string outcome = NextField();
    if (outcome == "s") {
        return OnResponse(function);
    }
    if (outcome == "e") {
        return OnError(function);
    }
    return 1;
}

int BKXPlayerWebComponent::OnResponse(int function) {
    if (m_observer != nullptr) {
        // An empty rest still points into the reply, never at null.
        const char* text = m_rest.empty() ? m_reply.c_str() + m_reply.size() : m_rest.data();
        m_observer->OnRequestSuccess(function, text, static_cast<int>(m_rest.size()));
    }
    return 1;
}

int BKXPlayerWebComponent::OnError(int function) {
    // Eleven characters hold the longest int, "-2147483648"; where long is wider, "99999999999" is
    // clamped to 2147483647. A field that does not start with a number gives 0.
    const long value = std::strtol(NextField().substr(0, 11).c_str(), nullptr, 10);
    const int code =
        static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    if (m_observer != nullptr) {
        m_observer->OnRequestFailure(function, code);
    }
    return 1;
}

int BKXPlayerWebComponent::Refuse(int function) {
    if (m_observer != nullptr) {
        m_observer->OnRequestFailure(function, kRefused);
    }
    return 0;
}

} // namespace kelvo

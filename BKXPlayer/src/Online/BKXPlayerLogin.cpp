/*
 * Builds the records for login, registration, keep-alive and lobby server requests, sends them
 * through the base component and turns the replies into member values. Replies are picked apart by
 * function number in OnResponse and OnError, which read fields one after another from a shared
 * cursor, so the order of reads matters. A complete login reply sets m_user, m_sessionNumber and
 * m_loggedIn; from then on Update sends keep-alives until a logout reply arrives. Request texts
 * that carry a password are overwritten before they are released.
 */
#include "BKXPlayer/src/Online/BKXPlayerLogin.h"

#include "BKXPlayer/src/Online/RequestRecord.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/XPApi.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>

namespace {

// The longest texts kept from a reply, in bytes. A longer text is cut to its limit, and the reply
// still counts.
constexpr size_t kSessionIdChars = 127;
constexpr size_t kSuggestedNameChars = 15;
constexpr size_t kLoginErrorChars = 49;
constexpr size_t kShortReplyChars = 31;
constexpr size_t kLongReplyChars = 255;
constexpr size_t kItemEntryChars = 511;

// A limit of npos keeps the text whole, since no string is longer than that.
std::string Clipped(std::string text, size_t limit) {
    if (text.size() > limit) {
        text.resize(limit);
    }
    return text;
}

bool IsEmpty(const char* text) {
    return text == nullptr || text[0] == '\0';
}

// Wipes a record that carried a password before its memory is released.
void Wipe(std::string& text) {
    if (!text.empty()) {
        // OPENSSL_cleanse is used because the compiler may drop a plain memset on memory that is
        // about to be freed.
        OPENSSL_cleanse(text.data(), text.size());
    }
}

} // namespace

BKXPlayerLogin::BKXPlayerLogin(bool secure) : BKXPlayerWebComponent(secure) {
    LoadServerConfig();
    CreateClient(secure);
}

BKXPlayerLogin::~BKXPlayerLogin() {
    Wipe(m_token);
    Wipe(m_sessionId);
}

void BKXPlayerLogin::Update() {
    // The comparison is strict: 90000 ms after the last stamp nothing is sent, at 90001 ms a
    // keep-alive is.
    if (m_loggedIn && XP_API_GET_TIME_MS() - m_lastKeepAliveTime > kKeepAlivePeriodMs) {
        SendKeepAlive();
    }
    BKXPlayerWebComponent::Update();
}

// Checks the user, then the password, then the connection, and refuses at the first failure with
// that check's own code. Optional fields go in when they carry something: o above 0, t once a
// session number is known, ver when a game version is configured.
int BKXPlayerLogin::SendLogin(const char* user, const char* password, const char* mac, int o, const char* d,
                              const char* l, int kelvo, const char* sid) {
    if (IsEmpty(user)) {
        return Refuse(kFunctionLogin, kMissingUser);
    }
    if (IsEmpty(password)) {
        return Refuse(kFunctionLogin, kMissingPassword);
    }
    // Tested before the record is built, so a refused login never copies the password into one.
    if (!m_secure) {
        XP_API_LOG("[Login] refused: the connection is not secure\n");
        return Refuse(kFunctionLogin, RequestRecord::kRefused);
    }
    RequestRecord record;
    record.Add("f", kFunctionLogin).Add("i", m_gameId).Add("u", user).Add("p", password);
    if (o > 0) {
        record.Add("o", o);
    }
    if (d != nullptr) {
        record.Add("d", d);
    }
    record.Add("un", 1).Add("n", 1);
    if (l != nullptr) {
        record.Add("l", l);
        // Stored while the record is still being built, so GetLanguage gives the new value even if
        // the record is refused further down.
        m_language = l;
    }
    if (m_sessionNumber > 0) {
        record.Add("t", m_sessionNumber);
    }
    if (mac != nullptr) {
        record.Add("mac", mac);
    }
    // Any nonzero value is sent as 1.
    record.Add("kelvo", kelvo != 0 ? 1 : 0);
    if (!GetConfigGameVersion().empty()) {
        record.Add("ver", GetConfigGameVersion());
    }
    if (sid != nullptr) {
        record.Add("sid", sid);
    }
    // This copy holds the password in clear, so both ways out from here wipe it: the refusal at
    // once, the normal path after SendByGet has read it.
    std::string text = record.text();
    if (!record.valid()) {
        Wipe(text);
        XP_API_LOG("[Login] refused: a value holds the field separator\n");
        return Refuse(kFunctionLogin, RequestRecord::kRefused);
    }
    std::string model;
    std::string system;
    XP_API_GET_DEVICE_INFO(model, system);
    XP_API_LOG("the device name is %s,the system name is %s\n", model.c_str(), system.c_str());
    XP_API_LOG("[Login] %s\n", RecordForLog(text).c_str());
    const int sent = SendByGet(text.c_str(), true, true);
    Wipe(text);
    return sent;
}

// Needs the first four texts to be non-null, but unlike SendLogin lets empty ones through. o is
// sent in every record here, reduced to 0 or 1, where the login leaves it out unless it is
// positive.
int BKXPlayerLogin::sendRegister(const char* user, const char* password, const char* e, const char* c, int ef,
                                 const char* mac, int o, const char* d, int kelvo) {
    if (user == nullptr || password == nullptr || e == nullptr || c == nullptr) {
        return Refuse(kFunctionRegister, RequestRecord::kRefused);
    }
    if (!m_secure) {
        XP_API_LOG("BKXPlayerUser::sendRegister refused: the connection is not secure\n");
        return Refuse(kFunctionRegister, RequestRecord::kRefused);
    }
    RequestRecord record;
    record.Add("f", kFunctionRegister).Add("i", m_gameId).Add("u", user).Add("p", password).Add("e", e).Add("c", c);
    record.Add("ef", ef != 0 ? 1 : 0).Add("o", o != 0 ? 1 : 0);
    if (d != nullptr) {
        record.Add("d", d);
    }
    if (mac != nullptr) {
        record.Add("mac", mac);
    }
    if (!GetConfigGameVersion().empty()) {
        record.Add("ver", GetConfigGameVersion());
    }
    record.Add("kelvo", kelvo != 0 ? 1 : 0);
    std::string text = record.text();
    if (!record.valid()) {
        Wipe(text);
        return Refuse(kFunctionRegister, RequestRecord::kRefused);
    }
    XP_API_LOG("BKXPlayerUser::sendRegister before String2Blob -> buffer = %s\n", RecordForLog(text).c_str());
    // Over the component's TLS connection, like the login.
    const int sent = SendByGet(text.c_str(), true, true);
    Wipe(text);
    return sent;
}

// Identifies the player by m_user, which OnLogin takes from the reply. The record has no password,
// so it needs neither the TLS check nor the wipe.
int BKXPlayerLogin::SendKeepAlive() {
    RequestRecord record;
    record.Add("f", kFunctionKeepAlive).Add("i", m_gameId).Add("u", m_user);
    if (!record.valid()) {
        return Refuse(kFunctionKeepAlive, RequestRecord::kRefused);
    }
    XP_API_LOG("SendKeepAlive -> buffer = %s\n", record.text().c_str());
    // Stamped before sending, so the next keep-alive is a full period away whatever SendByGet
    // answers.
    m_lastKeepAliveTime = XP_API_GET_TIME_MS();
    return SendByGet(record.text().c_str(), false, true);
}

int BKXPlayerLogin::SendGetLobbyServer() {
    RequestRecord record;
    record.Add("f", kFunctionLobbyServer).Add("i", m_gameId).Add("u", m_user);
    if (!record.valid()) {
        return Refuse(kFunctionLobbyServer, RequestRecord::kRefused);
    }
    XP_API_LOG("SendGetLobbyServer -> buffer = %s\n", record.text().c_str());
    // A lobby request counts as a sign of life and puts off the next keep-alive: sent 60000 ms
    // after the last one, it moves the due time from 90000 to 150000 ms.
    m_lastKeepAliveTime = XP_API_GET_TIME_MS();
    return SendByGet(record.text().c_str(), false, true);
}

// Reads the reply as alternating names and values up to the first empty name, so the fields may
// come in any order. "u" and "t" are required; without either the login is reported as incomplete
// and m_loggedIn is left as it was. Both outcomes return 1, as the reply has been reported here.
int BKXPlayerLogin::OnLogin() {
    std::map<std::string, std::string> pairs;
    std::string key;
    std::string value;
    for (;;) {
        GetNextField(key);
        if (key.empty()) {
            break;
        }
        GetNextField(value);
        // An empty value counts as a missing field, which makes an empty "u" or "t" an incomplete
        // reply. emplace keeps the first value when a name comes twice.
        if (!value.empty()) {
            pairs.emplace(key, value);
        }
    }
    const auto user = pairs.find("u");
    if (user == pairs.end()) {
        ReportFailure(kFunctionLogin, kIncompleteReply);
        return 1;
    }
    m_user = user->second;
    const auto session = pairs.find("t");
    if (session == pairs.end()) {
        ReportFailure(kFunctionLogin, kIncompleteReply);
        return 1;
    }
    m_sessionNumber = XP_API_ATOI(session->second.c_str());
    // A name missing from the reply leaves the member with its earlier value.
    const auto take = [&pairs](const char* name, std::string& out, size_t limit) {
        const auto found = pairs.find(name);
        if (found != pairs.end()) {
            out = Clipped(found->second, limit);
        }
    };
    take("un", m_un, std::string::npos);
    take("n", m_n, std::string::npos);
    take("gct", m_gct, std::string::npos);
    take("tk", m_token, std::string::npos);
    take("sid", m_sessionId, kSessionIdChars);
    const auto lifetime = pairs.find("tke");
    if (lifetime != pairs.end()) {
        // Stored at sixty times the number sent: a "tke" of 30 becomes 1800.
        m_tokenLifetime = XP_API_ATOI(lifetime->second.c_str()) * 60;
    }
    // The map holds its own copies of the token and session id, so they are overwritten once the
    // members have been filled.
    for (auto& [name, text] : pairs) {
        Wipe(text);
    }
    // Login state and time stamp are set before ReportSuccess, so that code reacting to the report
    // already finds them in place.
    m_loggedIn = true;
    m_lastKeepAliveTime = XP_API_GET_TIME_MS();
    ReportSuccess(kFunctionLogin, cursor(), remaining());
    return 1;
}

// Yields at least one field: an empty rest gives one empty view, and "a||b" gives "a", "" and "b".
// The cursor does not move, and the views point into the reply text, so they must not outlive it.
std::vector<std::string_view> BKXPlayerLogin::RestFields() const {
    std::vector<std::string_view> fields;
    const std::string_view text(cursor(), static_cast<size_t>(remaining()));
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('|', start);
        fields.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return fields;
        }
        start = end + 1;
    }
}

// Stores each field under its own position, so numbers land in slots 1 and 3 and texts in the
// others. With nothing left to read the earlier values stay; in a shorter reply the absent fields
// are treated as empty and replace them.
void BKXPlayerLogin::ParseReply83() {
    if (remaining() <= 0) {
        return;
    }
    const std::vector<std::string_view> fields = RestFields();
    for (size_t index = 0; index < 7; ++index) {
        // Copied into a string because a view into the reply has no zero byte at its end, which
        // c_str must supply.
        const std::string field(index < fields.size() ? fields[index] : std::string_view());
        if (index == 1 || index == 3) {
            m_reply83Numbers[index] = XP_API_ATOI(field.c_str());
        } else {
            m_reply83Texts[index] = Clipped(field, index < 4 ? kShortReplyChars : kLongReplyChars);
        }
    }
}

// Replaces the whole list. Each field holds three parts divided by "^": "3^5^abc" becomes first 3,
// second 5 and text "abc".
void BKXPlayerLogin::ParseItems() {
    const std::vector<std::string_view> fields = RestFields();
    m_items.clear();
    m_items.reserve(fields.size());
    for (const std::string_view field : fields) {
        // Cut to 511 bytes so that any single part fits the 512-byte buffer below with its
        // terminating zero.
        const std::string entry = Clipped(std::string(field), kItemEntryChars);
        char part[512] = {};
        Item item;
        XP_API_GET_FIELD(entry.c_str(), part, 0, '^');
        item.first = XP_API_ATOI(part);
        XP_API_GET_FIELD(entry.c_str(), part, 1, '^');
        item.second = XP_API_ATOI(part);
        XP_API_GET_FIELD(entry.c_str(), part, 2, '^');
        item.text = Clipped(part, kLongReplyChars);
        m_items.push_back(std::move(item));
    }
}

// Login and logout report their own result and return at once; the other functions take what they
// need and then go on to the base class. Keep-alive and function 127 move the cursor past two
// fields first, while 83 and the items leave it where it was.
int BKXPlayerLogin::OnResponse(int function) {
    switch (function) {
    case kFunctionLogin:
        return OnLogin();
    case kFunctionKeepAlive: {
        std::string skipped;
        GetNextField(skipped);
        // The second field renews the session number, which a later SendLogin sends as "t".
        m_sessionNumber = GetNextFieldInt();
        break;
    }
    case kFunctionLogout:
        // Stops the keep-alives in Update; the session number, token and session id are kept.
        m_loggedIn = false;
        ReportSuccess(kFunctionLogout, cursor(), remaining());
        return 1;
    case kFunction83:
        ParseReply83();
        break;
    case kFunctionItems:
        ParseItems();
        break;
    case kFunction127: {
        std::string skipped;
        GetNextField(skipped);
        std::string value;
        GetNextField(value);
        // Parsed as a 64-bit number; a text that does not begin with one gives 0.
        m_reply127 = std::strtoll(value.c_str(), nullptr, 10);
        break;
    }
    default:
        break;
    }
    return BKXPlayerWebComponent::OnResponse(function);
}

// The code is the first field and must be read before any details behind it. Those details are
// stored before ReportFailure, so they can be fetched through the getters once the failure is
// reported.
int BKXPlayerLogin::OnError(int function) {
    const int code = GetNextFieldInt();
    if (function == kFunctionLogin && code == 206) {
        std::string field;
        GetNextField(field);
        m_loginErrorA = Clipped(field, kLoginErrorChars);
        GetNextField(field);
        m_loginErrorB = Clipped(field, kLoginErrorChars);
    } else if (function == kFunctionRegister && code == 48 && NextFieldIs("u")) {
        std::string field;
        GetNextField(field);
        m_suggestedName = Clipped(field, kSuggestedNameChars);
    }
    ReportFailure(function, code);
    return 1;
}

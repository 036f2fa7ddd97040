/*
 * Runs the account's requests through three components for log-in, user and friends, which report
 * back through this object's observer callbacks. Update drives all three. Sending sets
 * m_requestState to running and the callbacks settle it, while m_state separately follows the
 * steps of the screens. Some replies start the next request and leave the state running, so a
 * waiting screen sees one longer operation: registration leads to log-in and then to the online
 * state, and the lobby server's address leads to the friend list.
 */
#include "Multiplayer/CKelvo.h"

#include "BKXPlayer/src/Online/BKXPlayerUser.h"
#include "BKXPlayer/src/Online/BKXPlayerUserFriend.h"
#include "BKXPlayer/src/Online/Md5Hex.h"
#include "BKXPlayer/src/Online/WebReplyFields.h"
#include "BKXPlayer/src/Online/XPApi.h"
#include "Multiplayer/COnlineHub.h"
#include "platform/device/DeviceNetworkAddress.h"
#include "platform/device/DeviceSettings.h"

#include "bkf/DebugOutput.h"

#include <openssl/crypto.h>

#include <optional>

namespace {

// Wipes a text that held a password before its memory is released or reused.
void Wipe(std::string& text) {
    if (!text.empty()) {
        // OPENSSL_cleanse is used because a plain memset on memory that is about to be released
        // may be optimised away.
        OPENSSL_cleanse(text.data(), text.size());
    }
    text.clear();
}

} // namespace

// The user and friends requests go to the same verified TLS service as the log-in: they name the account.
CKelvo::CKelvo()
    : m_login(std::make_unique<BKXPlayerLogin>(true)), m_user(std::make_unique<BKXPlayerUser>(true)),
      m_friends(std::make_unique<BKXPlayerUserFriend>(true)) {
    // The three components share one set of callbacks, so the function id is what tells their
    // replies apart.
    m_login->SetObserver(this);
    m_user->SetObserver(this);
    m_friends->SetObserver(this);
}

CKelvo::~CKelvo() {
    Wipe(m_password);
}

std::string CKelvo::DeviceAddressDigest() {
    return Md5HexUpper(platform::device::GetDeviceNetworkAddressText());
}

void CKelvo::Update() {
    m_login->Update();
    m_user->Update();
    m_friends->Update();
}

void CKelvo::Start() {
    m_state = kStateStarting;
    m_nextState = kStateLoggingIn;
    m_requestState = kRequestNone;
    RequestLobbyServer();
}

void CKelvo::SetState(int32_t state, int32_t nextState) {
    m_state = state;
    m_nextState = nextState;
    // Changing the state also clears the request state, so this has to be called before a request
    // is sent; afterwards it would erase the running mark.
    m_requestState = kRequestNone;
}

void CKelvo::SetPassword(const std::string& password) {
    // The old password is wiped before the assignment, which could otherwise release its buffer
    // uncleared or leave the tail of a longer one behind.
    Wipe(m_password);
    m_password = password.substr(0, kFieldChars);
}

void CKelvo::SetRegistrationValues(std::string email, std::string country, bool emailFlag) {
    m_email = std::move(email);
    m_country = std::move(country);
    m_emailFlag = emailFlag;
}

bool CKelvo::Login(const std::string& user, const std::string& password) {
    SetUserName(user);
    SetPassword(password);
    return Login();
}

bool CKelvo::Login() {
    // The running mark is set before the send, so that a callback arriving during the send can
    // still replace it with its result.
    m_requestState = kRequestRunning;
    const std::string digest = DeviceAddressDigest();
    const platform::device::DeviceSettings device = platform::device::GetDeviceSettings();
    const std::string language = device.languages.empty() ? std::string() : device.languages.front();
    const SOnlineHubHost& host = COnlineHub::GetHost();
    // The token source is optional; without one, or when it has no token, null is passed. The
    // digest and language are also passed as null when empty, and these locals keep the texts
    // alive during the call.
    const std::optional<std::string> token =
        host.remoteNotificationToken != nullptr ? host.remoteNotificationToken() : std::nullopt;
    return m_login->SendLogin(m_userName.c_str(), m_password.c_str(), digest.empty() ? nullptr : digest.c_str(), 1,
                              token ? token->c_str() : nullptr, language.empty() ? nullptr : language.c_str(), 1,
                              nullptr) == 1;
}

bool CKelvo::Register() {
    m_requestState = kRequestRunning;
    return m_login->sendRegister(m_userName.c_str(), m_password.c_str(), m_email.c_str(), m_country.c_str(),
                                 m_emailFlag ? 1 : 0, nullptr, 1, nullptr, 1) == 1;
}

bool CKelvo::RequestLobbyServer() {
    m_requestState = kRequestRunning;
    return m_login->SendGetLobbyServer() == 1;
}

bool CKelvo::RequestFriends() {
    m_requestState = kRequestRunning;
    return Sent(m_friends->sendGetUserFriends(0, 0, false) == 1);
}

bool CKelvo::SetUserState(int32_t state, int32_t /*value*/) {
    m_requestState = kRequestRunning;
    return Sent(m_user->sendSetUserState(state) == 1);
}

bool CKelvo::Sent(bool sent) {
    // Only a request still marked running is turned into a failure, so a result that a callback
    // already set during the send is kept.
    if (!sent && m_requestState == kRequestRunning) {
        m_requestState = kRequestFailed;
    }
    return sent;
}

bool CKelvo::RequestUserByName(const std::string& name) {
    // Neither this nor the avatar request touches m_requestState; their progress shows in m_state,
    // which must already hold the matching "sent" state when the reply arrives.
    return m_user->sendGetUserByName(name.c_str(), false) == 1;
}

bool CKelvo::RequestUserAvatar(int32_t userId) {
    return m_user->sendGetUserAvatar(std::to_string(userId).c_str()) == 1;
}

int32_t CKelvo::lastUserRecordId() const {
    // A reply about another user carries the name prefix (the reply subject); the own record has none.
    const BKXPlayerUser::UserRecord& record =
        m_user->GetSubject().empty() ? m_user->GetOwnUser() : m_user->GetOtherUser();
    return WebReplyFields::ToInt(record.avatar);
}

std::string CKelvo::lastAvatarReply() const {
    return m_user->GetLastResponse();
}

void CKelvo::TakeFriendList() {
    m_friendList.clear();
    const int count = m_friends->GetFriendCount();
    // A negative count would become a huge size when cast, so it is treated as 0.
    m_friendList.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        const char* name = m_friends->GetFriendName(i);
        // A missing name is stored as an empty text, so positions in this list keep matching the
        // component's indexes.
        m_friendList.emplace_back(name != nullptr ? name : "");
    }
}

void CKelvo::Cancel(bool force) {
    if (force) {
        m_login->Cancel();
        m_state = kStateIdle;
    } else {
        if (m_nextState == kStateIdle && m_login->IsInFlight()) {
            m_login->Cancel();
        }
        // Without force one step is skipped. After Start the state is 2 and the next 1, so a first
        // call gives state 1 and next 10, and a second call cancels a log-in in flight and gives
        // state 10.
        m_state = m_nextState;
    }
    m_nextState = kStateIdle;
    m_requestState = kRequestNone;
}

void CKelvo::OnNetworkError() {
    m_requestState = kRequestFailed;
    m_errorID = kErrorNetwork;
    // This callback names no function, so -1 replaces the id of any earlier request.
    m_lastFunction = -1;
    bkf::Printf("CKelvo::OnNetworkError-- m_errorID: %d", m_errorID);
}

void CKelvo::OnRequestTimeout(int function) {
    m_requestState = kRequestFailed;
    m_errorID = kErrorTimeout;
    m_lastFunction = function;
    bkf::Printf("CKelvo::OnRequestTimeout-- func_id: %d, m_errorID: %d", function, m_errorID);
}

void CKelvo::OnLoggedIn() {
    m_displayName = m_login->GetUser();
    m_userId = XP_API_ATOI(m_login->GetUn().c_str());
    m_loginValue = m_login->GetSessionNumber();
    // The account's answer alone: the sign-in still needs the lobby and the back end, and says "signed in" once
    // they came too.
    bkf::Printf("[online] login accepted");
    // Both components get the name the service returned before SetUserState sends its request
    // through m_user.
    m_user->SetUser(m_displayName.c_str());
    m_friends->SetUser(m_displayName.c_str());
    // The sign-in ends with the player shown online: its reply (97) ends the request.
    SetUserState(kOnlineUserState, 0);
}

void CKelvo::OnRequestSuccess(int function, const char* text, int length) {
    // Keep-alive replies return before anything is stored, so they do not overwrite the error id
    // and last function that a screen may be about to read.
    if (function == BKXPlayerLogin::kFunctionKeepAlive) {
        return;
    }
    bkf::Printf("CKelvo::OnRequestSuccess-- func_id: %d", function);
    m_errorID = 0;
    m_lastFunction = function;
    switch (function) {
    case BKXPlayerLogin::kFunctionRegister:
        // SetState comes first because it clears the request state, which Login then marks running
        // again. The log-in uses the name and password stored for the registration.
        SetState(kStateLoggingIn, kStateIdle);
        Login();
        return;
    case BKXPlayerLogin::kFunctionLogin:
        OnLoggedIn();
        return;
    case kFunctionFriends:
        TakeFriendList();
        m_requestState = kRequestSucceeded;
        return;
    case kFunctionSetUserState:
        m_requestState = kRequestSucceeded;
        return;
    case kFunctionUserRecord:
    case kFunctionAvatar:
    case kFunction116: {
        const int32_t waiting = function == kFunctionUserRecord ? kStateUserRecordSent
                                : function == kFunctionAvatar   ? kStateAvatarSent
                                                                : kStateFunction116Sent;
        // The reply counts only while its "sent" state is current; otherwise the state stays as it
        // is. Adding 1 relies on each "received" state directly following its "sent" state: 4 to
        // 5, 6 to 7 and 8 to 9.
        if (m_state == waiting) {
            SetState(waiting + 1, kStateIdle);
        }
        return;
    }
    case BKXPlayerLogin::kFunctionLobbyServer:
    case kFunctionLobbyServerAlt:
        // The text is taken by its length, not up to a terminator. An empty reply leaves the bare
        // prefix, so a non-empty address does not prove that a server was given.
        m_lobbyServerAddress =
            "socket://" +
            (text == nullptr || length <= 0 ? std::string() : std::string(text, static_cast<size_t>(length)));
        // This marks the request running again, so it ends with the friend list and not with the
        // address.
        RequestFriends();
        return;
    default:
        return;
    }
}

void CKelvo::OnRequestFailure(int function, int code) {
    m_errorID = code;
    m_lastFunction = function;
    // A refused registration ends the request too, or the screens would wait on it for ever.
    if (function == BKXPlayerLogin::kFunctionRegister || function == BKXPlayerLogin::kFunctionLogin ||
        function == kFunctionFriends || function == kFunctionSetUserState ||
        function == BKXPlayerLogin::kFunctionLobbyServer || function == kFunctionLobbyServerAlt) {
        m_requestState = kRequestFailed;
    }
    bkf::Printf("CKelvo::OnRequestFailure-- func_id: %d, errorid: %d", function, code);
}

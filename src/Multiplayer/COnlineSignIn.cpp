/*
 * Turns the login component's callbacks into one request state with an error id. Successes chain:
 * a registration signs in with the same credentials, a sign-in asks for the lobby server, and only
 * that last answer sets the succeeded state. A network error or a time-out sets the failed state
 * at once. Update has to be called regularly to pump the login component.
 */
#include "Multiplayer/COnlineSignIn.h"

#include "BKXPlayer/src/Online/Md5Hex.h"
#include "platform/device/DeviceNetworkAddress.h"
#include "platform/device/DeviceSettings.h"

#include "bkf/DebugOutput.h"

COnlineSignIn::COnlineSignIn() : m_login(std::make_unique<BKXPlayerLogin>(true)) {
    m_login->SetObserver(this);
}

std::string COnlineSignIn::DeviceAddressDigest() {
    return Md5HexUpper(platform::device::GetDeviceNetworkAddressText());
}

bool COnlineSignIn::Login(const std::string& user, const std::string& password) {
    // Kept because a successful registration signs in with them. That call passes these same
    // members, and assigning a std::string to itself leaves it unchanged.
    m_userName = user;
    m_password = password;
    m_requestState = kRequestRunning;
    const std::string digest = DeviceAddressDigest();
    const platform::device::DeviceSettings device = platform::device::GetDeviceSettings();
    const std::string language = device.languages.empty() ? std::string() : device.languages.front();
    return m_login->SendLogin(user.c_str(), password.c_str(), digest.empty() ? nullptr : digest.c_str(), 1, nullptr,
                              language.empty() ? nullptr : language.c_str(), 1, nullptr) == 1;
}

bool COnlineSignIn::Register(const std::string& user, const std::string& password, const std::string& email,
                             const std::string& country, bool emailFlag) {
    m_userName = user;
    m_password = password;
    m_requestState = kRequestRunning;
    return m_login->sendRegister(user.c_str(), password.c_str(), email.c_str(), country.c_str(), emailFlag ? 1 : 0,
                                 nullptr, 1, nullptr, 1) == 1;
}

bool COnlineSignIn::RequestLobbyServer() {
    m_requestState = kRequestRunning;
    return m_login->SendGetLobbyServer() == 1;
}

void COnlineSignIn::Update() {
    m_login->Update();
}

void COnlineSignIn::OnNetworkError() {
    m_requestState = kRequestFailed;
    m_errorId = kErrorNetwork;
    // A network error names no function, so -1 stands for none.
    m_lastFunction = -1;
    bkf::Printf("COnlineSignIn::OnNetworkError-- m_errorID: %d", m_errorId);
}

void COnlineSignIn::OnRequestTimeout(int function) {
    m_requestState = kRequestFailed;
    m_errorId = kErrorTimeout;
    m_lastFunction = function;
    bkf::Printf("COnlineSignIn::OnRequestTimeout-- func_id: %d, m_errorID: %d", function, m_errorId);
}

void COnlineSignIn::OnRequestSuccess(int function, const char* text, int length) {
    // Keep-alives run in the background; returning first keeps their answers from overwriting the
    // error id and last function of the player's own request.
    if (function == BKXPlayerLogin::kFunctionKeepAlive) {
        return;
    }
    m_errorId = 0;
    m_lastFunction = function;
    switch (function) {
    case BKXPlayerLogin::kFunctionRegister:
        Login(m_userName, m_password);
        return;
    case BKXPlayerLogin::kFunctionLogin:
        RequestLobbyServer();
        return;
    case BKXPlayerLogin::kFunctionLobbyServer:
        // The text is taken by its length, so it needs no terminating zero; a null text leaves
        // just the prefix.
        m_lobbyServerAddress = "socket://" + (text == nullptr ? std::string() : std::string(text, static_cast<size_t>(length)));
        m_requestState = kRequestSucceeded;
        return;
    default:
        return;
    }
}

void COnlineSignIn::OnRequestFailure(int function, int code) {
    m_errorId = code;
    m_lastFunction = function;
    // Another function's failure, a keep-alive's for instance, records its code but leaves the
    // request state as it was.
    if (function == BKXPlayerLogin::kFunctionLogin || function == BKXPlayerLogin::kFunctionRegister ||
        function == BKXPlayerLogin::kFunctionLobbyServer) {
        m_requestState = kRequestFailed;
    }
    bkf::Printf("COnlineSignIn::OnRequestFailure-- func_id: %d, errorid: %d", function, code);
}

#pragma once

#include "BKXPlayer/src/Online/BKXPlayerLogin.h"
#include "BKXPlayer/src/Online/BKXPlayerObserver.h"

#include <cstdint>
#include <memory>
#include <string>

// The player's session with the web service: signs in (or registers, then signs in) over the login
// component's TLS connection, stays signed in through its keep-alives, and on sign-in asks for the lobby
// server's address ("socket://" and the address the service gives). Each request ends in one outcome.
class COnlineSignIn : public BKXPlayerObserver {
public:
    // Request states.
    enum : int32_t { kRequestNone = 0, kRequestRunning = 1, kRequestSucceeded = 2, kRequestFailed = 3 };
    static constexpr int32_t kErrorNetwork = -2;
    static constexpr int32_t kErrorTimeout = 41;

    COnlineSignIn();

    // The device text and language the login sends with the credentials.
    bool Login(const std::string& user, const std::string& password);
    bool Register(const std::string& user, const std::string& password, const std::string& email,
                  const std::string& country, bool emailFlag);
    bool RequestLobbyServer();
    void Update();

    bool IsLoggedIn() const { return m_login->IsLoggedIn(); }
    int32_t requestState() const { return m_requestState; }
    int32_t errorId() const { return m_errorId; }
    int32_t lastFunction() const { return m_lastFunction; }
    // "socket://" and the lobby server's address; empty until the service gave one.
    const std::string& lobbyServerAddress() const { return m_lobbyServerAddress; }
    BKXPlayerLogin& login() { return *m_login; }

    // The 32 upper-case hexadecimal characters of the MD5 of the device's network address text.
    static std::string DeviceAddressDigest();

    void OnNetworkError() override;
    void OnRequestTimeout(int function) override;
    void OnRequestSuccess(int function, const char* text, int length) override;
    void OnRequestFailure(int function, int code) override;

private:
    std::unique_ptr<BKXPlayerLogin> m_login;
    int32_t m_requestState = kRequestNone;
    int32_t m_errorId = 0;
    int32_t m_lastFunction = -1;
    std::string m_userName;
    std::string m_password;
    std::string m_lobbyServerAddress;
};

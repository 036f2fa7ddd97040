#pragma once

#include "BKXPlayer/src/Online/BKXPlayerLogin.h"
#include "BKXPlayer/src/Online/BKXPlayerObserver.h"
#include "BKXPlayer/src/Online/BKXPlayerUser.h"
#include "BKXPlayer/src/Online/BKXPlayerUserFriend.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The player's online account: signs in (or registers, then signs in) over the login component's verified
// TLS connection, stays signed in through its keep-alives, sets the player's online state, learns the lobby
// server's address ("socket://" and the address the service gives) and then the friend list. The screens set
// a state before their requests and read the request state, the error id and the last function afterwards.
class CKelvo : public BKXPlayerObserver {
public:
    // Request states.
    enum : int32_t { kRequestNone = 0, kRequestRunning = 1, kRequestSucceeded = 2, kRequestFailed = 3 };
    // Account states: idle, starting, logging in, and the user-record and avatar exchanges of the screens.
    enum : int32_t {
        kStateLoggingIn = 1,
        kStateStarting = 2,
        kStateAvatarWanted = 3,
        kStateUserRecordSent = 4,
        kStateUserRecordReceived = 5,
        kStateAvatarSent = 6,
        kStateAvatarReceived = 7,
        kStateFunction116Sent = 8,
        kStateFunction116Received = 9,
        kStateIdle = 10,
    };
    // The online state the sign-in sets.
    static constexpr int32_t kOnlineUserState = 3;
    static constexpr int32_t kErrorNetwork = -2;
    static constexpr int32_t kErrorTimeout = 41;
    // User names and passwords keep at most this many characters.
    static constexpr size_t kFieldChars = 16;
    enum : int32_t {
        kFunctionFriends = 61,
        kFunctionUserRecord = 70,
        kFunctionSetUserState = 97,
        kFunctionAvatar = 101,
        kFunctionLobbyServerAlt = 108,
        kFunction116 = 116,
    };

    CKelvo();
    ~CKelvo() override;

    void Update();
    // State 2, next state 1, then the lobby server's address is asked for.
    void Start();
    void SetState(int32_t state, int32_t nextState);
    // The credentials of the next log-in or registration, each cut to 16 characters.
    void SetUserName(const std::string& name) { m_userName = name.substr(0, kFieldChars); }
    void SetPassword(const std::string& password);
    void SetRegistrationValues(std::string email, std::string country, bool emailFlag);

    // Each marks the request running and sends it; false when the component refused it (the outcome is
    // reported through the callbacks all the same).
    bool Login();
    bool Login(const std::string& user, const std::string& password);
    bool Register();
    bool RequestLobbyServer();
    // The friend list (61, from the first friend on, no flag).
    bool RequestFriends();
    // The player's online state (97); the service takes states 2 and 3 only.
    bool SetUserState(int32_t state, int32_t value);
    // The avatar exchange of the user service: a user record by player name (state 4 until it arrives),
    // then the avatar of that record's id (state 6). False when the user component did not send it.
    virtual bool RequestUserByName(const std::string& name);
    virtual bool RequestUserAvatar(int32_t userId);
    // The avatar id of the user record last received, and the last avatar reply's text (a status character,
    // then the Base64 of the picture); 0 and empty until they came.
    virtual int32_t lastUserRecordId() const;
    virtual std::string lastAvatarReply() const;
    // With force the log-in request is cancelled and the state becomes idle; without, a running log-in
    // is cancelled only when the next state is idle, and the state becomes the next state.
    void Cancel(bool force);

    bool IsLoggedIn() const { return m_login->IsLoggedIn(); }
    int32_t state() const { return m_state; }
    int32_t nextState() const { return m_nextState; }
    int32_t requestState() const { return m_requestState; }
    int32_t errorId() const { return m_errorID; }
    int32_t lastFunction() const { return m_lastFunction; }
    const std::string& userName() const { return m_userName; }
    const std::string& displayName() const { return m_displayName; }
    int32_t userId() const { return m_userId; }
    int32_t loginValue() const { return m_loginValue; }
    // "socket://" and the lobby server's address; empty until the service gave one.
    const std::string& lobbyServerAddress() const { return m_lobbyServerAddress; }
    BKXPlayerLogin& login() { return *m_login; }
    // The account's user and friends components (the screens' user records, avatars and friends).
    BKXPlayerUser& user() { return *m_user; }
    BKXPlayerUserFriend& friends() { return *m_friends; }
    // The friends' names of the last friend-list reply.
    const std::vector<std::string>& friendList() const { return m_friendList; }

    // The 32 upper-case hexadecimal characters of the MD5 of the device's network address text.
    static std::string DeviceAddressDigest();

    void OnNetworkError() override;
    void OnRequestTimeout(int function) override;
    void OnRequestSuccess(int function, const char* text, int length) override;
    void OnRequestFailure(int function, int code) override;

private:
    void OnLoggedIn();
    // A request the component did not send (one in flight, or refused before any callback) ends failed,
    // or the screens would wait on it for ever.
    bool Sent(bool sent);
    void TakeFriendList();

    std::unique_ptr<BKXPlayerLogin> m_login;
    std::unique_ptr<BKXPlayerUser> m_user;
    std::unique_ptr<BKXPlayerUserFriend> m_friends;
    std::vector<std::string> m_friendList;
    int32_t m_state = kStateLoggingIn;
    int32_t m_nextState = kStateIdle;
    int32_t m_requestState = kRequestNone;
    int32_t m_errorID = 0;
    int32_t m_lastFunction = -1;
    std::string m_userName;
    std::string m_password;
    std::string m_displayName;
    std::string m_email;
    std::string m_country;
    bool m_emailFlag = false;
    int32_t m_userId = 0;
    int32_t m_loginValue = 0;
    std::string m_lobbyServerAddress;
};

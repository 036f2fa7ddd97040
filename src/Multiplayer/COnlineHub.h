#pragma once

#include "Multiplayer/CKelvo.h"
#include "Multiplayer/CLobbySkin.h"
#include "Multiplayer/CMatchServices.h"
#include "Multiplayer/COnlineConfigWatcher.h"
#include "social/LoginLimits.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The game's side of the online services: the server configuration, the player's sign-in to the web
// service (with its keep-alives and the lobby server's address), the lobby and the match services. Its
// constructor publishes it through Get(); destroying it clears that pointer.
// What the hub asks of the application above it, which installs it at start-up (tests install their own):
// the login kept by the social views of the screen's build, and the device's push token as upper-case
// hexadecimal. Without it no login is kept and no token sent.
struct SOnlineHubHost {
    bool (*saveUserInfo)(bool stayLoggedIn, const char* name, const char* password) = nullptr;
    bool (*readUserInfo)(char* name, std::size_t nameSize, char* password, std::size_t passwordSize) = nullptr;
    std::optional<std::string> (*remoteNotificationToken)() = nullptr;
};

class COnlineHub {
public:
    COnlineHub();
    COnlineHub(const COnlineHub&) = delete;
    COnlineHub& operator=(const COnlineHub&) = delete;
    virtual ~COnlineHub();

    static COnlineHub* Get() { return s_instance; }
    static void SetHost(const SOnlineHubHost& host);
    static const SOnlineHubHost& GetHost();

    // Asks the online library for the server configuration (for this game version; game id 0 takes the
    // bundle's); the account exists once it is ready. Sends never raise SIGPIPE (they pass MSG_NOSIGNAL),
    // so the process's signal dispositions stay as they are.
    void Init(const char* gameVersion, int32_t gameId = 0);
    // Game shutdown: the configuration request, the account, the match services and the lobby go, then the
    // online library's host-name cache.
    void Shutdown();
    // Whether the configuration is ready; a request that ended without an error id is asked again.
    bool IsReady();
    // The configuration request's state (ready once the account exists) and the error id it ended with;
    // clearing the id lets IsReady ask again.
    int32_t GetConfigState() const;
    int32_t GetConfigError() const;
    void ClearConfigError();
    // Once per frame: the configuration request, the account, the match services, then the lobby.
    virtual void Update();
    // The player is signed in to the web service.
    virtual bool IsLoggedIn() const { return m_kelvo != nullptr && m_kelvo->IsLoggedIn(); }
    // The account, null until the configuration is ready.
    CKelvo* GetKelvo() { return m_kelvo.get(); }

    // The match services the online screens make (replacing any earlier ones); null before.
    CMatchServices* GetMatchServices() { return m_matchServices.get(); }
    CMatchServices& CreateMatchServices(bool secure = true);
    // The online hub's screen leaves the online layer: its match services go.
    void DestroyMatchServices() { m_matchServices.reset(); }

    // Whether the server configuration's "latest" version is above the running client's version; false
    // unless both are versions ("a.b.c", one or two digits each, c optionally followed by one letter).
    static bool IsNewVersionAvailable();
    // A version's value: a * 1000000 + b * 10000 + c * 100 + (letter - 96); -1 for no version.
    static int32_t VersionValue(const std::string& text);

    // How the lobby is entered (1: a multiplayer launch of the front end).
    virtual void SetLaunchMode(int32_t mode) { m_launchMode = mode; }
    int32_t GetLaunchMode() const { return m_launchMode; }
    // The lobby's invitation state: kInvitationPending while a received invitation waits.
    static constexpr int32_t kInvitationPending = 1;
    int32_t GetInvitationState() const { return m_invitationState; }
    void SetInvitationState(int32_t state) { m_invitationState = state; }
    // The tournament of the current match, 0 for none (the match service's tournament id); setting it
    // tells the lobby client too.
    int32_t GetTournamentId() const { return m_tournamentId; }
    void SetTournamentId(int32_t id);

    // The sign-in fields: the stored login is read into them (LoadLoginInfo); remember-me is set when a
    // password was stored.
    const std::string& GetUserName() const { return m_userName; }
    const std::string& GetPassword() const { return m_password; }
    bool IsRememberMe() const { return m_rememberMe; }
    // Takes the social feature's stored login: the user name and the password as read into their
    // buffers, each ending at its first zero byte or at the buffer's end; null reads as empty.
    static constexpr size_t kLoginFieldBytes = kelvo::kLoginTextChars;
    void LoadLoginInfo(const char* name, const char* password);
    // Reads the stored login through the social views of this screen's build (the password sealed in
    // their storage); true when one was read.
    bool ReadUserInfo();
    // Stores the user name, and the password when remember-me is set, through the same storage.
    bool SaveUserInfo();
    // The screens' credentials, each cut to kLoginFieldBytes characters.
    void SetLoginInfo(const std::string& name, const std::string& password, bool rememberMe);

    // The lobby client, never null.
    CLobbySkin& GetLobby() { return *m_lobby; }
    // The lobby client is destroyed and a fresh one, unconnected, takes its place (GetLobby is never null).
    void ReplaceLobby() { m_lobby = std::make_unique<CLobbySkin>(); }
    // Replaces the lobby client (a null one is refused).
    void SetLobby(std::unique_ptr<CLobbySkin> lobby) {
        if (lobby != nullptr) {
            m_lobby = std::move(lobby);
        }
    }

    // The friend the player invited last: the friend list's row, the friend's name and second field, each
    // text cut to kInvitedFriendChars.
    static constexpr size_t kInvitedFriendChars = 63;
    void SetInvitedFriend(int32_t row, const char* name, const char* field) {
        m_invitedFriendRow = row;
        m_invitedFriendName.assign(name != nullptr ? name : "", 0, kInvitedFriendChars);
        m_invitedFriendField.assign(field != nullptr ? field : "", 0, kInvitedFriendChars);
    }
    int32_t GetInvitedFriendRow() const { return m_invitedFriendRow; }
    const std::string& GetInvitedFriendName() const { return m_invitedFriendName; }
    const std::string& GetInvitedFriendField() const { return m_invitedFriendField; }

private:
    static COnlineHub* s_instance;

    int32_t m_launchMode = 0;
    int32_t m_invitationState = 0;
    int32_t m_tournamentId = 0;
    std::string m_userName;
    std::string m_password;
    bool m_rememberMe = false;
    std::unique_ptr<CLobbySkin> m_lobby = std::make_unique<CLobbySkin>();
    std::unique_ptr<COnlineConfigWatcher> m_configWatcher;
    std::unique_ptr<CKelvo> m_kelvo;
    std::unique_ptr<CMatchServices> m_matchServices;
    bool m_onlineReady = false;
    int32_t m_invitedFriendRow = -1;
    std::string m_invitedFriendName;
    std::string m_invitedFriendField;
};

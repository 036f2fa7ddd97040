#pragma once

#include "Multiplayer/CLobbySkin.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The game's side of the online services: the lobby account, its log-in and the match services.
// So far what the application's frame asks of it. Its constructor publishes it through Get();
// destroying it clears that pointer.
class COnlineHub {
public:
    COnlineHub();
    COnlineHub(const COnlineHub&) = delete;
    COnlineHub& operator=(const COnlineHub&) = delete;
    virtual ~COnlineHub();

    static COnlineHub* Get() { return s_instance; }

    // Once per frame.
    virtual void Update() {}
    // The player's lobby account is logged in.
    virtual bool IsLoggedIn() const { return false; }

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
    void SetTournamentId(int32_t id) {
        m_tournamentId = id;
        m_lobby->SetTournamentId(id);
    }

    // The sign-in fields: the stored login is read into them (LoadLoginInfo); remember-me is set when a
    // password was stored.
    const std::string& GetUserName() const { return m_userName; }
    const std::string& GetPassword() const { return m_password; }
    bool IsRememberMe() const { return m_rememberMe; }
    // Takes the social feature's stored login: user name and password, 16 bytes each, each ending at its
    // first zero byte or after its 16 bytes. Bytes the store does not hold read as empty; bytes past the
    // 32 are ignored.
    static constexpr size_t kLoginFieldBytes = 16;
    void LoadLoginInfo(const char* stored, size_t size);

    // The lobby client, never null.
    CLobbySkin& GetLobby() { return *m_lobby; }
    // Replaces the lobby client (a null one is refused).
    void SetLobby(std::unique_ptr<CLobbySkin> lobby) {
        if (lobby != nullptr) {
            m_lobby = std::move(lobby);
        }
    }

private:
    static COnlineHub* s_instance;

    int32_t m_launchMode = 0;
    int32_t m_invitationState = 0;
    int32_t m_tournamentId = 0;
    std::string m_userName;
    std::string m_password;
    bool m_rememberMe = false;
    std::unique_ptr<CLobbySkin> m_lobby = std::make_unique<CLobbySkin>();
};

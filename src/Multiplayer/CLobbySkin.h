#pragma once

#include "BKXPlayer/src/Online/BKXPlayerMPLobby.h"
#include "BKXPlayer/src/Online/BKXPlayerMPObserver.h"
#include "BKXPlayer/src/Online/CLobbyParameterAndQuery.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

// The lobby client of the online session: the lobby's state, the room the player is in and the game
// parameters of the next room search. It observes the online library's lobby client, which it creates on
// the first Connect and updates every frame; so far it keeps the errors that client reports.
class CLobbySkin : public BKXPlayerMPObserver {
public:
    // The room the player is in: the settings text its host published and whether anybody may join.
    struct SRoom {
        std::string settings;
        bool isPublic = true;
    };

    CLobbySkin() = default;
    CLobbySkin(const CLobbySkin&) = delete;
    CLobbySkin& operator=(const CLobbySkin&) = delete;
    ~CLobbySkin() override = default;

    // The account logged in elsewhere: kept over later network errors until the game acknowledges it.
    static constexpr int32_t kErrorLoggedInElsewhere = 16464;

    // Creates the lobby client for that server address ("socket://host:port") when there is none, gives it
    // the user name and asks it for its connection.
    void Connect(const std::string& serverAddress, const std::string& userName);
    // Once per frame: the lobby client's socket and replies.
    void Update();
    // Closes and destroys the lobby client.
    void Disconnect() { m_mpLobby.reset(); }
    // Null before the first Connect.
    BKXPlayerMPLobby* GetMPLobby() { return m_mpLobby.get(); }

    void OnMPNetworkError(int code) override;
    void OnMPRequestError(const char* text, int code) override;

    // Stores both and clears the last error.
    virtual void SetLobbyState(int32_t state, int32_t subState);
    int32_t GetLobbyState() const { return m_lobbyState; }
    int32_t GetLobbySubState() const { return m_lobbySubState; }
    int32_t GetErrorId() const { return m_errorId; }
    void SetErrorId(int32_t errorId) { m_errorId = errorId; }

    // Asks the lobby server for the rooms of the player's friends.
    virtual void RequestFriendRooms(bool /*flag*/) {}
    // Asks the lobby server for the rooms matching the game-parameter query.
    virtual void RequestRoomList() {}

    const SRoom& GetCurrentRoom() const { return m_currentRoom; }
    void SetCurrentRoom(SRoom room) { m_currentRoom = std::move(room); }

    // The query of the next room search; null before one was made.
    CLobbyParameterAndQuery* GetGameParameterQuery() const { return m_gameParameterQuery.get(); }
    // Replaces (and deletes) the query.
    void SetGameParameterQuery(std::unique_ptr<CLobbyParameterAndQuery> query) {
        m_gameParameterQuery = std::move(query);
    }

    int32_t GetTournamentId() const { return m_tournamentId; }
    void SetTournamentId(int32_t id) { m_tournamentId = id; }

private:
    int32_t m_lobbyState = 0;
    int32_t m_lobbySubState = 0;
    int32_t m_errorId = 0;
    SRoom m_currentRoom;
    std::unique_ptr<CLobbyParameterAndQuery> m_gameParameterQuery;
    int32_t m_tournamentId = 0;
    std::unique_ptr<BKXPlayerMPLobby> m_mpLobby;
};

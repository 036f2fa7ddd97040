/*
 * Two helpers for lobby tests: one builds reply payloads field by field, the other is an observer
 * that turns each callback into a line of text. A test chains the LobbyBytes calls in the order in
 * which the reply reader takes the fields, uses str() as the payload, and afterwards looks through
 * the recorded events. Rooms and the game server are also kept in decoded form, for checks on
 * single fields.
 */
#pragma once

#include "BKXPlayer/src/Online/BKXPlayerMPObserver.h"
#include "BKXPlayer/src/Online/DataPacket.h"
#include "BKXPlayer/src/Online/LobbyReplyReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace online_tests {

// Big-endian fields of a lobby payload, as the server writes them.
class LobbyBytes {
public:
    LobbyBytes& Int(int32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            // The cast to unsigned makes the shift well defined for negative values too. 4000
            // gives 00 00 0F A0, and -1 gives four FF bytes.
            m_bytes.push_back(static_cast<char>(static_cast<uint32_t>(value) >> shift));
        }
        return *this;
    }
    // Keeps the low 16 bits, high byte first: 4001 is 0F A1.
    LobbyBytes& Short(int value) {
        m_bytes.push_back(static_cast<char>(value >> 8));
        m_bytes.push_back(static_cast<char>(value));
        return *this;
    }
    LobbyBytes& Byte(int value) {
        m_bytes.push_back(static_cast<char>(value));
        return *this;
    }
    // A 16-bit byte count, then the text without a terminator: "ann" is 00 03 61 6E 6E. The text
    // must stay below 65536 bytes, or the count no longer matches what follows.
    LobbyBytes& Text(const std::string& text) {
        Short(static_cast<int>(text.size()));
        m_bytes += text;
        return *this;
    }
    // A room record of a list of that kind.
    LobbyBytes& Room(int32_t id, const std::string& name, int listKind) {
        // At most 8 players, not in game, options 1 and 2, values 10 and 20. The order has to
        // match the reader's. The number of rooms is not written here, so a list needs a
        // Short(count) before its first room.
        Int(id).Text(name).Text("master").Byte(8).Byte(0).Byte(1).Byte(2).Int(10).Int(20);
        if (listKind >= 1) {
            Text("1|2|3");
        }
        // Kind 2 has both additions, the parameter text first and the extra value after it.
        if (listKind >= 2) {
            Int(99);
        }
        return *this;
    }
    // A player record: name, second name, 32-bit status, parameters, team byte (none: 255).
    LobbyBytes& Player(const std::string& name, int status) {
        return Text(name).Text("second").Int(status).Text("7|0").Byte(255);
    }
    // The reference lives only as long as the builder, so copy the string when the chain starts
    // from a temporary.
    const std::string& str() const { return m_bytes; }

private:
    std::string m_bytes;
};

// Keeps every callback as a line ("Login", "RequestError 7", "LobbyList 0 rooms 2", ...).
class RecordingLobbyObserver : public BKXPlayerMPObserver {
public:
    void OnMPNetworkError(int code) override { Add("NetworkError " + std::to_string(code)); }
    void OnMPRequestError(const char*, int code) override { Add("RequestError " + std::to_string(code)); }
    void OnMPConnected() override { Add("Connected"); }
    void OnMPDisconnected() override { Add("Disconnected"); }
    void OnMPLogin(DataPacketLobby& response) override {
        std::string name;
        std::string second;
        // The read's result is not checked, so an unreadable reply still leaves a "Login" line;
        // compare the name as well.
        LobbyReplyReader(response).ReadLoginNames(name, second);
        Add("Login " + name);
    }
    void OnMPCreateLobby(DataPacketLobby&) override { Add("CreateLobby"); }
    void OnMPLobbyList(DataPacketLobby& response, int listKind) override {
        // Read into the member, so a test can look at the rooms after the callback has returned.
        LobbyReplyReader(response).ReadRoomList(rooms, listKind);
        Add("LobbyList " + std::to_string(listKind) + " rooms " + std::to_string(rooms.size()));
    }
    void OnMPJoinLobby(DataPacketLobby& response) override {
        std::vector<LobbyPlayer> players;
        LobbyReplyReader(response).ReadPlayerList(players);
        Add("JoinLobby players " + std::to_string(players.size()));
    }
    void OnMPLeaveLobby() override { Add("LeaveLobby"); }
    void OnMPKickOut() override { Add("KickOut"); }
    void OnMPLaunchLobbyGame(DataPacketLobby&) override { Add("LaunchLobbyGame"); }
    void OnMPRequestDone(int type) override { Add("RequestDone " + std::to_string(type)); }
    void OnMPProcessPushMessages(DataPacketLobby& response, int type) override {
        // Only push 50 carries a game server; other types leave the last one read untouched.
        if (type == 50) {
            LobbyReplyReader(response).ReadGameServer(server);
        }
        Add("Push " + std::to_string(type));
    }
    void OnMPRejoinLobby(DataPacketLobby&, int) override { Add("RejoinLobby"); }
    void OnMPLobbyInfo(DataPacketLobby&) override { Add("LobbyInfo"); }
    void OnMPAutoMatchResult(int result) override { Add("AutoMatchResult " + std::to_string(result)); }
    void OnMPCancelAutoMatch() override { Add("CancelAutoMatch"); }
    void OnMPPlayerCounter(DataPacketLobby&) override { Add("PlayerCounter"); }
    void OnMPJoinPredefinedLobby(DataPacketLobby&) override { Add("JoinPredefinedLobby"); }
    void OnMPJoinRankedGame(DataPacketLobby&) override { Add("JoinRankedGame"); }
    void OnMPCreateTeam(DataPacketLobby&) override { Add("CreateTeam"); }
    void OnMPJoinTeam(DataPacketLobby&) override { Add("JoinTeam"); }
    void OnMPLeaveTeam(DataPacketLobby&) override { Add("LeaveTeam"); }
    void OnMPStartGameAsTeam() override { Add("StartGameAsTeam"); }
    void OnMPStartGameAsSingle() override { Add("StartGameAsSingle"); }
    void OnMPTeamMemberJoined(DataPacketLobby&) override { Add("TeamMemberJoined"); }
    void OnMPTeamMemberLeft(DataPacketLobby&) override { Add("TeamMemberLeft"); }
    void OnMPTeamDisbanded(DataPacketLobby&) override { Add("TeamDisbanded"); }
    void OnMPTeamLobbyDetails(DataPacketLobby&) override { Add("TeamLobbyDetails"); }

    // Compares whole lines, so "Push 5" does not match "Push 50". It tells nothing about order or
    // repeats; compare events itself for those.
    bool Saw(const std::string& line) const {
        for (const std::string& event : events) {
            if (event == line) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> events;
    std::vector<LobbyRoom> rooms;
    LobbyGameServer server;

private:
    void Add(std::string line) { events.push_back(std::move(line)); }
};

} // namespace online_tests
